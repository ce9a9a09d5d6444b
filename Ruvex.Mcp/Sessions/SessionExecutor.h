#pragma once
// Runs the comparison of a two-way session, the one run step that the
// comparing tools and adjust share, and derives a child session that re-runs
// an earlier comparison under new options into a new result folder.
//
// A run takes its settings afresh (the painted-output switches of the
// settings file, the default colours), the passwords from the store (this
// call's over the remembered ones) and reports nothing while it runs. It
// fills the session with the live result, outputs, diagnostics and pairing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Mcp/Results/CompareResult.h"
#include "Ruvex.Mcp/Sessions/ComparisonSession.h"
#include "Ruvex.Mcp/Sessions/SessionStore.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace Ruvex::Mcp::Sessions {

class SessionExecutor {
 public:
  // Called once the workbooks of the run were read: with no paths after a
  // sheet or workbook run (every password of the call was used), with the
  // read workbooks after a folder or tree run.
  using ReadDone = std::function<void(const std::optional<std::vector<std::string>>& readPaths)>;

  // The painted-output switches of the settings file, read anew for every run.
  struct PaintSwitches {
    bool ResetPaintedViews = false;
    bool ShowLegend = false;
  };
  static PaintSwitches LoadPaintSwitches();

  // Runs the session's two-way kind into its ResultDir (set it first) with
  // its Options. std::invalid_argument for a three-way kind.
  static void Run(SessionStore& store, ComparisonSession& session, const ReadDone& readDone = {});

  // A new session under `id` of the parent's kind, sources and sheet names,
  // with these options and the parent as ParentId; no result folder yet.
  static std::shared_ptr<ComparisonSession> NewChild(const ComparisonSession& parent,
                                                     const Core::Comparison::ComparisonOptions& options,
                                                     std::string id);
  // Checks the parent's sources, runs the child with the remembered passwords
  // into a new result folder, adds it to the store and answers its payload.
  // The parent stays as it was. std::out_of_range naming "parent" for a
  // three-way parent.
  static Results::CompareResult ForkRecompute(SessionStore& store, const ComparisonSession& parent,
                                              const Core::Comparison::ComparisonOptions& options);
  // Adds a finished run's session to the store and answers its payload; the
  // live result is let go once rows and snapshots are kept. A call withdrawn
  // before its payload is made keeps nothing: OperationCancelled, the session
  // forgotten, and `unfinished` (the run's result folder) goes with it.
  static Results::CompareResult Finish(SessionStore& store, const std::shared_ptr<ComparisonSession>& session,
                                       UseCase::UnfinishedResultFolder& unfinished);
};

}  // namespace Ruvex::Mcp::Sessions
