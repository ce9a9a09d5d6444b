#pragma once
// What a front end keeps of a tree run while it goes on, so that its memory
// stays flat over thousands of pairs: the session record's parts and the text
// report are spooled to unnamed files as the pairs come, and their marks
// tallied. Only a folder level's own pairs wait (spooled as well) for the
// level's folder line, which shows before them and sums them up. The run
// hands the pairs and levels over through Stream() and keeps none.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Platform/SpoolFile.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarkTally.h"
#include "Ruvex.UseCase/Runners/Folders/RunnerEnv.h"
#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"

namespace Ruvex::UseCase {

class TreeRunSpool {
 public:
  // Which text report the run prints: none, the full one (TwoWayCliText::
  // RenderTree with `ListEveryBook` and `Note`) or the name-status list
  // (RenderTreeNameStatus with `RelativeRoots`). The roots are the two top
  // folders as typed; the record's rows take their separators from them too.
  struct TextForm {
    enum class Kind { None, Full, NameStatus } Form = Kind::None;
    bool ShowAll = false;
    bool ListEveryBook = false;
    bool RelativeRoots = false;
    std::string RootA;
    std::string RootB;
    std::optional<std::string> Note;
  };

  // The spool files go to `folder`; the session record's parts are spooled
  // only with `record`. Nothing is made before the first level comes.
  TreeRunSpool(std::string folder, bool record, TextForm text);

  // For TreeComparisonRunner::Execute. A failure to spool the text ends the
  // run; one of the record is kept by the record's spool.
  RunStream Stream();

  // The tree's mark, as TwoWayMarks::Of of the whole tree would give it.
  Core::Comparison::TwoWayMark Mark() const noexcept;
  // The record's spool; null without `record`.
  SessionEntrySpool* Record() noexcept { return record_ ? &*record_ : nullptr; }
  // The text report of the whole run. Throws std::system_error when the spool
  // cannot be read.
  void WriteText(std::ostream& out);

 private:
  using OptText = std::optional<std::string>;
  struct Level {
    std::optional<Core::Comparison::DirPairComparison> Dir;  // none for the top
    OptText RelA, RelB;                                      // the folder as the full text and the rows show it
    OptText DisplayA, DisplayB;                              // and as the name-status lines show it
    Core::Comparison::TwoWayMarkTally Files;
    bool AnyPair = false;
    bool Apart = false;  // a pair shows lines below it
  };
  struct TextBuffer {
    std::unique_ptr<Core::Common::Platform::SpoolFile> File;
    void Reset(const std::string& folder);
  };

  void Begin(const Core::Comparison::DirPairComparison* dir);
  void Add(const Core::Comparison::BookPairComparison& pair);
  void EndPairs();
  void AppendText(std::string_view text);

  std::string folder_;
  TextForm text_;
  std::string sepA_, sepB_;
  std::optional<SessionEntrySpool> record_;
  std::vector<Level> levels_;
  Core::Comparison::TwoWayMarkTally tree_;
  std::unique_ptr<Core::Common::Platform::SpoolFile> textSpool_;
  bool anyLevelShown_ = false;
  // A level's pair blocks as they show in a level kept apart and in a compact one.
  TextBuffer apart_;
  TextBuffer compact_;
};

}  // namespace Ruvex::UseCase
