/*
 * Classifies a session by its kind and guards its lazily built data. The live comparison, rows,
 * row facts, sheets and container share one mutex, and the Once methods build a missing value
 * while holding it, so concurrent callers get one result instead of building twice. The Cached
 * methods only look and return null when nothing is stored.
 */
#include "Ruvex.Mcp/Sessions/ComparisonSession.h"

#include "Ruvex.Core/Common/ComparisonId.h"

namespace Ruvex::Mcp::Sessions {

using UseCase::ComparisonKind;

ComparisonSession::ComparisonSession() : Id(Core::Common::ComparisonId::New()) {}

ComparisonSession::ComparisonSession(std::string id) : Id(std::move(id)) {}

// True only for workbooks and sheets; three-way folder kinds answer false here and have their own
// test.
bool ComparisonSession::IsThreeWay() const noexcept {
  return Kind == ComparisonKind::Workbook3 || Kind == ComparisonKind::Sheet3;
}

bool ComparisonSession::IsThreeWayFolder() const noexcept {
  return Kind == ComparisonKind::Folder3 || Kind == ComparisonKind::Tree3;
}

bool ComparisonSession::IsFolderKind() const noexcept {
  return Kind == ComparisonKind::Folder || Kind == ComparisonKind::Tree || IsThreeWayFolder();
}

bool ComparisonSession::Recursive() const noexcept {
  return Kind == ComparisonKind::Tree || Kind == ComparisonKind::Tree3;
}

ComparisonSession::LiveComparison ComparisonSession::Comparison() const {
  std::lock_guard lock(lazy_);
  return comparison_;
}

bool ComparisonSession::HasComparison() const {
  std::lock_guard lock(lazy_);
  return !std::holds_alternative<std::monostate>(comparison_);
}

void ComparisonSession::SetComparison(LiveComparison comparison) {
  std::lock_guard lock(lazy_);
  comparison_ = std::move(comparison);
}

void ComparisonSession::DropComparison() {
  // Declared before the lock, so it is destroyed after the lock is released: freeing a large
  // comparison does not hold up other threads. Rows, sheets and container already cached remain.
  LiveComparison dropped;
  std::lock_guard lock(lazy_);
  dropped.swap(comparison_);
}

ComparisonSession::Rows ComparisonSession::CachedRows() const {
  std::lock_guard lock(lazy_);
  return rows_;
}

void ComparisonSession::SetRows(Rows rows) {
  std::lock_guard lock(lazy_);
  rows_ = std::move(rows);
}

ComparisonSession::Rows ComparisonSession::RowsOnce(
    const std::function<std::vector<UseCase::ComparisonRow>(const LiveComparison&)>& build) {
  std::lock_guard lock(lazy_);
  // The builder receives the comparison as an argument because it runs with the mutex held, and
  // calling Comparison() from inside would lock it again. It may be given an empty variant if
  // nothing is set. If it throws, nothing is stored and the next call tries again.
  if (!rows_) rows_ = std::make_shared<const std::vector<UseCase::ComparisonRow>>(build(comparison_));
  return rows_;
}

ComparisonSession::RowFacts ComparisonSession::FactsOnce(
    const Rows& rows,
    const std::function<std::vector<std::uint8_t>(const std::vector<UseCase::ComparisonRow>&)>& build) {
  std::lock_guard lock(lazy_);
  // Facts belong to one particular rows object, compared by pointer and not by content. After
  // SetRows, passing the new rows therefore rebuilds them. The rows must not be null when a build
  // is needed.
  if (!facts_ || factsFor_ != rows) {
    facts_ = std::make_shared<const std::vector<std::uint8_t>>(build(*rows));
    factsFor_ = rows;
  }
  return facts_;
}

ComparisonSession::Snapshots ComparisonSession::CachedSheets() const {
  std::lock_guard lock(lazy_);
  return sheets_;
}

void ComparisonSession::SetSheets(Snapshots sheets) {
  std::lock_guard lock(lazy_);
  sheets_ = std::move(sheets);
}

ComparisonSession::Snapshots ComparisonSession::SheetsOnce(
    const std::function<std::vector<UseCase::SheetSnapshot>(const LiveComparison&)>& build) {
  std::lock_guard lock(lazy_);
  if (!sheets_) sheets_ = std::make_shared<const std::vector<UseCase::SheetSnapshot>>(build(comparison_));
  return sheets_;
}

ComparisonSession::Container ComparisonSession::CachedContainer() const {
  std::lock_guard lock(lazy_);
  return container_;
}

void ComparisonSession::SetContainer(Container container) {
  std::lock_guard lock(lazy_);
  container_ = std::move(container);
}

ComparisonSession::Container ComparisonSession::ContainerOnce(
    const std::function<UseCase::ContainerSnapshot(const LiveComparison&)>& build) {
  std::lock_guard lock(lazy_);
  // As with rows and sheets, a container stored earlier through SetContainer wins and the builder
  // is not called.
  if (!container_) container_ = std::make_shared<const UseCase::ContainerSnapshot>(build(comparison_));
  return container_;
}

}  // namespace Ruvex::Mcp::Sessions
