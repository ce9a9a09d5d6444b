#include <memory>

#include "Ruvex.Mcp/Arguments/McpOptions.h"
#include "Ruvex.Mcp/Sessions/LowMemoryCollector.h"
#include "Ruvex.Mcp/Sessions/SessionExecutor.h"
#include "Ruvex.Mcp/Tools/ComparisonTools.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace Ruvex::Mcp::Tools {

Results::CompareResult ComparisonTools::Compare(Sessions::SessionStore& store, const NewComparison& comparison) {
  // Both end on every path out of here, the collector first.
  Sessions::SessionStore::PasswordTrial trial = store.TryPasswords(comparison.Passwords);
  const Core::Comparison::ComparisonOptions options = McpOptions::FromJson(comparison.Settings).ToOptions();
  auto session = std::make_shared<Sessions::ComparisonSession>(store.NewId());
  Sessions::LowMemoryCollector collector;
  session->ResultDir = store.Repository().NewResultDir(session->Id);
  UseCase::UnfinishedResultFolder unfinished(session->ResultDir);
  session->Kind = comparison.Kind;
  session->Options = options;
  session->SrcA = comparison.PathA;
  session->SrcB = comparison.PathB;
  session->SheetA = comparison.SheetA;
  session->SheetB = comparison.SheetB;
  Sessions::SessionExecutor::Run(store, *session, [&trial](const std::optional<std::vector<std::string>>& readPaths) {
    if (readPaths)
      trial.Remember(*readPaths);
    else
      trial.Remember();
  });
  session->LowMemoryPairs = collector.Pairs();
  collector.Dispose();
  return Sessions::SessionExecutor::Finish(store, session, unfinished);
}

}  // namespace Ruvex::Mcp::Tools
