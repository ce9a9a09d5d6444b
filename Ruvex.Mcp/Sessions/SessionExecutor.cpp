#include "Ruvex.Mcp/Sessions/SessionExecutor.h"

#include <stdexcept>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Mcp/Results/ResultBuilder.h"
#include "Ruvex.Mcp/Sessions/LowMemoryCollector.h"
#include "Ruvex.Mcp/Sessions/ReadBooks.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/Runners/SheetComparisonRunner.h"
#include "Ruvex.UseCase/Settings/PaintedOutputSettings.h"

namespace Ruvex::Mcp::Sessions {

namespace {

using UseCase::ComparisonKind;

using PaintSwitches = SessionExecutor::PaintSwitches;

void Announce(const SessionExecutor::ReadDone& readDone, const std::optional<std::vector<std::string>>& paths) {
  if (readDone) readDone(paths);
}

void RunSheet(SessionStore& store, ComparisonSession& session, const PaintSwitches& paint,
              const SessionExecutor::ReadDone& readDone) {
  auto result = UseCase::SheetComparisonRunner::Run({.SrcA = session.SrcA.value(),
                                                     .SheetA = session.SheetA.value(),
                                                     .SrcB = session.SrcB.value(),
                                                     .SheetB = session.SheetB.value(),
                                                     .Options = session.Options.value(),
                                                     .OutputDir = session.ResultDir,
                                                     .Colors = Excel::PaintColors::Default(),
                                                     .Settings = {.PasswordA = store.Password(session.SrcA),
                                                                  .PasswordB = store.Password(session.SrcB),
                                                                  .ResetPaintedViews = paint.ResetPaintedViews,
                                                                  .ShowLegend = paint.ShowLegend}});
  Announce(readDone, std::nullopt);
  session.SetComparison(result.Comparison);
  session.TakeOutputs(result);
}

void RunWorkbook(SessionStore& store, ComparisonSession& session, const PaintSwitches& paint,
                 const SessionExecutor::ReadDone& readDone) {
  const auto context =
      UseCase::BookComparisonRunner::Prepare(session.SrcA.value(), session.SrcB.value(), session.Options.value(),
                                             store.Password(session.SrcA), store.Password(session.SrcB));
  Announce(readDone, std::nullopt);
  auto result = UseCase::BookComparisonRunner::Execute(context, context.AutoPairing, session.ResultDir,
                                                       Excel::PaintColors::Default(),
                                                       {.WriteReport = true,
                                                        .ResetPaintedViews = paint.ResetPaintedViews,
                                                        .WriteOutputs = true,
                                                        .ShowLegend = paint.ShowLegend});
  // The prepared context (both books) is not kept: nothing reads it later.
  session.Pairing = context.AutoPairing;
  session.SetComparison(result.Comparison);
  session.TakeOutputs(result);
}

void RunFolder(SessionStore& store, ComparisonSession& session, const PaintSwitches& paint,
               const SessionExecutor::ReadDone& readDone) {
  const std::string& folderA = session.SrcA.value();
  const std::string& folderB = session.SrcB.value();
  const auto context = UseCase::FolderComparisonRunner::Prepare(folderA, folderB, session.Options.value());
  const SessionStore::PasswordMap passwords = store.Passwords();
  auto result = UseCase::FolderComparisonRunner::Execute(context.get(), &context->AutoPairing, session.ResultDir,
                                                         {.Colors = &Excel::PaintColors::Default(),
                                                          .Passwords = &passwords,
                                                          .ResetPaintedViews = paint.ResetPaintedViews,
                                                          .WriteOutputs = true,
                                                          .ShowLegend = paint.ShowLegend});
  Announce(readDone, ReadBooks::Pairs(result.Comparison.BookPairs, folderA, folderB));
  session.Pairing = context->AutoPairing;
  session.SetComparison(std::make_shared<const Core::Comparison::FolderComparison>(std::move(result.Comparison)));
  session.TakeOutputs(result);
}

void RunTree(SessionStore& store, ComparisonSession& session, const PaintSwitches& paint,
             const SessionExecutor::ReadDone& readDone) {
  const std::string& folderA = session.SrcA.value();
  const std::string& folderB = session.SrcB.value();
  const auto context = UseCase::TreeComparisonRunner::Prepare(folderA, folderB, session.Options.value());
  const SessionStore::PasswordMap passwords = store.Passwords();
  auto result = UseCase::TreeComparisonRunner::Execute(context.get(), session.ResultDir,
                                                       {.Colors = &Excel::PaintColors::Default(),
                                                        .Passwords = &passwords,
                                                        .ResetPaintedViews = paint.ResetPaintedViews,
                                                        .WriteOutputs = true,
                                                        .ShowLegend = paint.ShowLegend});
  Announce(readDone, ReadBooks::Of(result.Comparison, folderA, folderB));
  session.SetComparison(std::make_shared<const Core::Comparison::TreeComparison>(std::move(result.Comparison)));
  session.TakeOutputs(result);
}

}  // namespace

// Each switch from its own load.
SessionExecutor::PaintSwitches SessionExecutor::LoadPaintSwitches() {
  return {UseCase::Settings::PaintedOutputSettings::Load().TidyPaintedBooks,
          UseCase::Settings::PaintedOutputSettings::Load().ShowLegend};
}

void SessionExecutor::Run(SessionStore& store, ComparisonSession& session, const ReadDone& readDone) {
  const PaintSwitches paint = LoadPaintSwitches();
  switch (session.Kind) {
    case ComparisonKind::Sheet:
      return RunSheet(store, session, paint, readDone);
    case ComparisonKind::Workbook:
      return RunWorkbook(store, session, paint, readDone);
    case ComparisonKind::Folder:
      return RunFolder(store, session, paint, readDone);
    case ComparisonKind::Tree:
      return RunTree(store, session, paint, readDone);
    default:
      throw std::invalid_argument("session: not a two-way comparison");
  }
}

std::shared_ptr<ComparisonSession> SessionExecutor::NewChild(const ComparisonSession& parent,
                                                             const Core::Comparison::ComparisonOptions& options,
                                                             std::string id) {
  auto child = std::make_shared<ComparisonSession>(std::move(id));
  child->ParentId = parent.Id;
  child->Kind = parent.Kind;
  child->ResultDir.clear();
  child->Options = options;
  child->SrcA = parent.SrcA;
  child->SrcB = parent.SrcB;
  child->SheetA = parent.SheetA;
  child->SheetB = parent.SheetB;
  return child;
}

Results::CompareResult SessionExecutor::Finish(SessionStore& store, const std::shared_ptr<ComparisonSession>& session,
                                               UseCase::UnfinishedResultFolder& unfinished) {
  Core::Common::RunCancellation::ThrowIfRequested();
  store.Add(session);
  Results::CompareResult result;
  try {
    Core::Common::RunCancellation::ThrowIfRequested();
    result = Results::ResultBuilder::For(*session);
    Core::Common::RunCancellation::ThrowIfRequested();
  } catch (...) {
    if (!Core::Common::RunCancellation::IsRequested()) throw;
    store.Forget(session->Id, session);
    throw Core::Common::OperationCancelled();
  }
  unfinished.Finished();
  // What later calls read (rows, snapshots) is kept; the live result would only hold memory.
  session->DropComparison();
  return result;
}

Results::CompareResult SessionExecutor::ForkRecompute(SessionStore& store, const ComparisonSession& parent,
                                                      const Core::Comparison::ComparisonOptions& options) {
  if (parent.IsThreeWay() || parent.IsThreeWayFolder())
    throw Core::Common::ArgumentOutOfRangeException("parent", "a three-way comparison is re-run by adjust itself");
  parent.RequireSources();
  const auto child = NewChild(parent, options, store.NewId());
  child->ResultDir = store.Repository().NewResultDir(child->Id);
  UseCase::UnfinishedResultFolder unfinished(child->ResultDir);
  LowMemoryCollector collector;
  Run(store, *child);
  child->LowMemoryPairs = collector.Pairs();
  return Finish(store, child, unfinished);
}

}  // namespace Ruvex::Mcp::Sessions
