/*
 * Makes a session's snapshots on demand. Both builders return what the session already keeps, and
 * otherwise pass it a lambda that chooses the snapshot function by the session's kind and the type
 * its live comparison holds. Where the two do not fit, the result is an empty snapshot and not an
 * error.
 */
#include "Ruvex.Mcp/Results/SessionSnapshots.h"

#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"

namespace Ruvex::Mcp::Results {

namespace {

using Live = Sessions::ComparisonSession::LiveComparison;
using UseCase::ComparisonKind;
using UseCase::SnapshotBuilder;
namespace Comparison = Core::Comparison;

template <class T>
const T* LiveOf(const Live& live) {
  // Gives null when the variant holds another type, which the callers test for. The returned
  // pointer is borrowed: `live` keeps the ownership, so it must not be kept beyond the lambda.
  const auto* held = std::get_if<std::shared_ptr<const T>>(&live);
  return held ? held->get() : nullptr;
}

}  // namespace

Sessions::ComparisonSession::Snapshots SessionSnapshots::Build(Sessions::ComparisonSession& session) {
  if (auto sheets = session.CachedSheets()) return sheets;
  return session.SheetsOnce([&](const Live& live) -> std::vector<UseCase::SheetSnapshot> {
    if (session.Kind == ComparisonKind::Sheet)
      if (const auto* sheet = LiveOf<Comparison::SheetComparison>(live))
        return SnapshotBuilder::BuildSheet(*sheet, session.SheetA, session.SheetB);
    if (session.Kind == ComparisonKind::Workbook)
      if (const auto* book = LiveOf<Comparison::BookComparison>(live)) return SnapshotBuilder::BuildBook(*book);
    return {};
  });
}

Sessions::ComparisonSession::Container SessionSnapshots::BuildContainer(Sessions::ComparisonSession& session) {
  if (auto container = session.CachedContainer()) return container;
  return session.ContainerOnce([&](const Live& live) -> UseCase::ContainerSnapshot {
    if (session.Kind == ComparisonKind::Folder)
      if (const auto* folder = LiveOf<Comparison::FolderComparison>(live)) return SnapshotBuilder::BuildFolder(*folder);
    if (session.Kind == ComparisonKind::Tree)
      if (const auto* tree = LiveOf<Comparison::TreeComparison>(live)) return SnapshotBuilder::BuildTree(*tree);
    return {};
  });
}

}  // namespace Ruvex::Mcp::Results
