#pragma once
// What a front end keeps of a three-way folder or tree run while it goes on,
// so that its memory stays flat over thousands of file triples: the session
// record's rows and output paths and the text report are spooled to unnamed
// files as the triples come. Only a folder level's own triples wait (spooled
// as well) for the level's folder line, which shows before them and sums them
// up. The run hands the triples and levels over through Stream() and keeps
// none.

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Platform/SpoolFile.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarkTally.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayRunStream.h"
#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"

namespace Ruvex::UseCase {

class ThreeWayTreeRunSpool {
 public:
  // Which text report the run prints: none, the full one (ThreeWayCliText::
  // RenderFolder, or RenderTree for a tree) or the name-status list
  // (RenderTreeNameStatus). The roots are the three top folders as typed.
  struct TextForm {
    enum class Kind { None, Full, NameStatus } Form = Kind::None;
    bool ShowAll = false;
    bool Tree = false;
    std::string RootO;
    std::string RootA;
    std::string RootB;
  };

  // The spool files go to `folder`; the session record's rows are spooled
  // only with `record`. Nothing is made before the first triple comes.
  ThreeWayTreeRunSpool(std::string folder, bool record, TextForm text);

  // For ThreeWayFolderComparisonRunner::Run. A failure to spool the text ends
  // the run; one of the record is kept by the record's spool.
  ThreeWayRunStream Stream();

  // The record's spool; null without `record`.
  SessionEntrySpool* Record() noexcept { return record_ ? &*record_ : nullptr; }
  // The text report of the whole run, headed by the tree's mark. Throws
  // std::system_error when the spool cannot be read.
  void WriteText(std::ostream& out, const Core::Comparison::ThreeWay::ThreeWayMark& mark);

 private:
  using OptText = std::optional<std::string>;
  using Roots = std::array<OptText, 3>;
  using Dir = Core::Comparison::ThreeWay::ThreeWayDirComparison;
  struct Level {
    std::optional<Dir> Folder;  // none for the top
    Roots Rel;                  // the folders as the full text and the rows show them
    Roots Display;              // and as the name-status lines show them
    Core::Comparison::ThreeWay::ThreeWayMarkTally Files;
    bool Apart = false;  // a triple shows lines below it
  };
  using File = Core::Comparison::ThreeWay::ThreeWayFileComparison;

  void Begin(const Dir* dir);
  void Add(const File& file);
  void EndFiles();
  void AppendText(std::string_view text);
  static void Reset(std::unique_ptr<Core::Common::Platform::SpoolFile>& file, const std::string& folder);

  std::string folder_;
  TextForm text_;
  ThreeWayCliText::Sides separators_;
  std::optional<SessionEntrySpool> record_;
  std::vector<Level> levels_;
  std::unique_ptr<Core::Common::Platform::SpoolFile> textSpool_;
  bool anyShown_ = false;
  // A tree level's triple blocks as they show in a level kept apart and in a compact one.
  std::unique_ptr<Core::Common::Platform::SpoolFile> apart_;
  std::unique_ptr<Core::Common::Platform::SpoolFile> compact_;
};

}  // namespace Ruvex::UseCase
