#include <memory>

#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Mcp/Results/ThreeWayResultBuilder.h"
#include "Ruvex.Mcp/Sessions/LowMemoryCollector.h"
#include "Ruvex.Mcp/Sessions/SessionExecutor.h"
#include "Ruvex.Mcp/Tools/ThreeWayTools.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayBookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWaySheetComparisonRunner.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace Ruvex::Mcp::Tools {

namespace {

using Sessions::ComparisonSession;
using UseCase::ComparisonKind;
namespace ThreeWay = Core::Comparison::ThreeWay;

// Runs the session's kind and keeps what came out; the three-way book comparison.
ThreeWay::ThreeWayBookComparison::Ptr RunInto(Sessions::SessionStore& store, ComparisonSession& session) {
  const auto paint = Sessions::SessionExecutor::LoadPaintSwitches();
  const UseCase::ThreeWayRunSettings settings{.PasswordO = store.Password(session.SrcO),
                                              .PasswordA = store.Password(session.SrcA),
                                              .PasswordB = store.Password(session.SrcB),
                                              .ResetPaintedViews = paint.ResetPaintedViews,
                                              .ShowLegend = paint.ShowLegend};
  if (session.Kind == ComparisonKind::Sheet3) {
    auto result = UseCase::ThreeWaySheetComparisonRunner::Run({.SrcO = session.SrcO.value(),
                                                               .SheetO = session.SheetO.value(),
                                                               .SrcA = session.SrcA.value(),
                                                               .SheetA = session.SheetA.value(),
                                                               .SrcB = session.SrcB.value(),
                                                               .SheetB = session.SheetB.value()},
                                                              session.Options.value(), session.ResultDir, settings);
    session.TakeOutputs(result);
    session.Painted = std::move(result.Painted);
    return result.Book;
  }
  auto result = UseCase::ThreeWayBookComparisonRunner::Run({.O = session.SrcO.value(),
                                                            .A = session.SrcA.value(),
                                                            .B = session.SrcB.value(),
                                                            .Options = session.Options.value(),
                                                            .OutputDir = session.ResultDir},
                                                           settings);
  session.TakeOutputs(result);
  session.Painted = std::move(result.Painted);
  return result.Comparison;
}

// One two-way half: O as its side A, the half's side as its B.
std::string RegisterHalf(Sessions::SessionStore& store, const ComparisonSession& session, const std::string& suffix,
                         const std::optional<std::string>& path, const std::optional<std::string>& sheet,
                         const Core::Comparison::BookComparison::Ptr& half) {
  auto sub = std::make_shared<ComparisonSession>(session.Id + "-" + suffix);
  const bool sheetRun = session.Kind == ComparisonKind::Sheet3;
  sub->Kind = sheetRun ? ComparisonKind::Sheet : ComparisonKind::Workbook;
  sub->ResultDir = session.ResultDir;
  sub->Options = session.Options;
  sub->SrcA = session.SrcO;
  sub->SrcB = path;
  if (sheetRun) {
    sub->SheetA = session.SheetO;
    sub->SheetB = sheet;
    if (half && !half->SheetPairs.empty()) sub->SetComparison(half->SheetPairs.begin()->Comparison);
  } else {
    sub->SetComparison(half);
  }
  store.Add(sub);
  // Its rows and snapshots are kept by the save; the live result would only hold memory.
  sub->DropComparison();
  return sub->Id;
}

}  // namespace

UseCase::TwoWayIds ThreeWayTools::RegisterTwoWay(Sessions::SessionStore& store, const ComparisonSession& session,
                                                 const ThreeWay::ThreeWayBookComparison& book) {
  UseCase::TwoWayIds ids;
  ids.oa = RegisterHalf(store, session, "oa", session.SrcA, session.SheetA, book.OA);
  ids.ob = RegisterHalf(store, session, "ob", session.SrcB, session.SheetB, book.OB);
  return ids;
}

std::shared_ptr<ComparisonSession> ThreeWayTools::NewSession(Sessions::SessionStore& store, const Request& request) {
  auto session = std::make_shared<ComparisonSession>(store.NewId());
  session->ParentId = request.ParentId;
  session->Kind = request.Kind;
  session->Options = request.Options;
  session->SrcO = request.PathO;
  session->SrcA = request.PathA;
  session->SrcB = request.PathB;
  session->SheetO = request.SheetO;
  session->SheetA = request.SheetA;
  session->SheetB = request.SheetB;
  session->ResultDir = store.Repository().NewResultDir(session->Id);
  return session;
}

Results::ThreeWayCompareResult ThreeWayTools::Run(Sessions::SessionStore& store, const Request& request) {
  const auto session = NewSession(store, request);
  UseCase::UnfinishedResultFolder unfinished(session->ResultDir);
  Sessions::LowMemoryCollector collector;
  const auto book = RunInto(store, *session);
  session->SetComparison(book);
  session->LowMemoryPairs = collector.Pairs();
  collector.Dispose();
  // A call withdrawn before its payload is made keeps neither its halves nor
  // itself, nor their folder.
  Core::Common::RunCancellation::ThrowIfRequested();
  Results::ThreeWayCompareResult result;
  try {
    session->TwoWay = RegisterTwoWay(store, *session, *book);
    store.Add(session);
    Core::Common::RunCancellation::ThrowIfRequested();
    result = Results::ThreeWayResultBuilder::For(*session, *book);
    Core::Common::RunCancellation::ThrowIfRequested();
  } catch (...) {
    if (!Core::Common::RunCancellation::IsRequested()) throw;
    for (const char* half : {"-oa", "-ob"}) store.Forget(session->Id + half);
    store.Forget(session->Id, session);
    throw Core::Common::OperationCancelled();
  }
  unfinished.Finished();
  session->DropComparison();
  return result;
}

Results::ThreeWayCompareResult ThreeWayTools::Compare(Sessions::SessionStore& store, const Request& request,
                                                      const std::optional<std::string>& passwordO,
                                                      const std::optional<std::string>& passwordA,
                                                      const std::optional<std::string>& passwordB) {
  auto trial = store.TryPasswords({{request.PathO, passwordO}, {request.PathA, passwordA}, {request.PathB, passwordB}});
  auto result = Run(store, request);
  trial.Remember();
  return result;
}

}  // namespace Ruvex::Mcp::Tools
