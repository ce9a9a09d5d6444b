#include <filesystem>
#include <memory>
#include <system_error>

#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Mcp/Results/ThreeWayResultBuilder.h"
#include "Ruvex.Mcp/Sessions/LowMemoryCollector.h"
#include "Ruvex.Mcp/Sessions/SessionExecutor.h"
#include "Ruvex.Mcp/Tools/ThreeWayFolderTools.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayFolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace Ruvex::Mcp::Tools {

Results::ThreeWayFolderCompareResult ThreeWayFolderTools::Run(Sessions::SessionStore& store, const Request& request,
                                                              TreePtr* tree) {
  const auto session = ThreeWayTools::NewSession(store, request);
  UseCase::UnfinishedResultFolder unfinished(session->ResultDir);
  Sessions::LowMemoryCollector collector;
  const auto paint = Sessions::SessionExecutor::LoadPaintSwitches();
  const Sessions::SessionStore::PasswordMap passwords = store.Passwords();
  auto run = UseCase::ThreeWayFolderComparisonRunner::Run({.O = request.PathO,
                                                           .A = request.PathA,
                                                           .B = request.PathB,
                                                           .Options = request.Options,
                                                           .OutputDir = session->ResultDir},
                                                          {.Recursive = request.Kind == UseCase::ComparisonKind::Tree3,
                                                           .Passwords = &passwords,
                                                           .ResetPaintedViews = paint.ResetPaintedViews,
                                                           .ShowLegend = paint.ShowLegend});
  if (tree) *tree = run.Comparison;
  session->SetComparison(run.Comparison);
  session->Painted = run.Roots;
  // The output roots that were made, O, A, B: what open_in_excel opens.
  for (const auto* root : {&run.Roots.O, &run.Roots.A, &run.Roots.B}) {
    std::error_code error;
    if (*root && std::filesystem::is_directory(**root, error)) session->OutputPaths.push_back(**root);
  }
  session->ReportPath = std::move(run.ReportPath);
  session->ReadDiagnostics = std::move(run.ReadDiagnostics);
  session->LowMemoryPairs = collector.Pairs();
  collector.Dispose();
  // A call withdrawn before its payload is made keeps no session, nor its folder.
  Core::Common::RunCancellation::ThrowIfRequested();
  Results::ThreeWayFolderCompareResult result;
  try {
    store.Add(session);
    Core::Common::RunCancellation::ThrowIfRequested();
    result = Results::ThreeWayResultBuilder::ForFolder(*session, *run.Comparison);
    Core::Common::RunCancellation::ThrowIfRequested();
  } catch (...) {
    if (!Core::Common::RunCancellation::IsRequested()) throw;
    store.Forget(session->Id, session);
    throw Core::Common::OperationCancelled();
  }
  unfinished.Finished();
  session->DropComparison();
  return result;
}

}  // namespace Ruvex::Mcp::Tools
