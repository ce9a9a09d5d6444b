#pragma once
// What a front end keeps of a folder run while it goes on, so that its memory
// stays flat over thousands of pairs: the session record's entries and the
// text report are spooled pair by pair to unnamed files, and the pairs' marks
// tallied. The run itself hands the pairs over through Stream() and keeps none.

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "Ruvex.Core/Common/Platform/SpoolFile.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarkTally.h"
#include "Ruvex.UseCase/Runners/Folders/RunnerEnv.h"
#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"

namespace Ruvex::UseCase {

class FolderRunSpool {
 public:
  // Which text report the run prints: none, the full one (TwoWayCliText::
  // RenderFolder) or the name-status list (RenderFolderNameStatus).
  struct TextForm {
    enum class Kind { None, Full, NameStatus } Form = Kind::None;
    bool ShowAll = false;
    std::string RootA;
    std::string RootB;
  };

  // The spool files go to `folder`; the session record's entries are spooled
  // only with `record`. Nothing is made before the first pair comes.
  FolderRunSpool(std::string folder, bool record, TextForm text);

  // For FolderComparisonRunner::Execute. A failure to spool the text ends the
  // run; one of the record is kept by the record's spool.
  RunStream Stream();

  // The folder's mark, as TwoWayMarks::Of of all pairs would give it.
  Core::Comparison::TwoWayMark Mark() const noexcept;
  // The record's spool; null without `record`.
  SessionEntrySpool* Record() noexcept { return record_ ? &*record_ : nullptr; }
  // The text report of the whole run. Throws std::system_error when the spool
  // cannot be read.
  void WriteText(std::ostream& out);

 private:
  void Add(const Core::Comparison::BookPairComparison& pair);
  void AddText(const std::string& text);

  std::string folder_;
  TextForm text_;
  std::optional<SessionEntrySpool> record_;
  std::unique_ptr<Core::Common::Platform::SpoolFile> textSpool_;
  Core::Comparison::TwoWayMarkTally tally_;
};

}  // namespace Ruvex::UseCase
