#pragma once
// The flat result rows of a session, as every detail query reads them: the
// same rows, in the same order and with the same marks as the command-line
// text of the result. Classifies rows (overview, changed, conflict), counts
// them by kind for the comparison payloads, resolves a row path given by the
// assistant (the last segment may use the item's name on any side), and
// selects and pages rows for get_details.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ruvex.Mcp/Results/KindCount.h"
#include "Ruvex.Mcp/Results/RowsResult.h"
#include "Ruvex.Mcp/Results/TextMap.h"
#include "Ruvex.Mcp/Sessions/ComparisonSession.h"
#include "Ruvex.UseCase/Results/ComparisonRow.h"

namespace Ruvex::Mcp::Results {

class SessionRows {
 public:
  using Row = UseCase::ComparisonRow;
  using RowList = std::vector<Row>;
  using Span = std::pair<int, int>;  // first and last, inclusive

  // "folder", "book", "sheet", "macro", "query".
  static bool IsContainerKind(std::string_view kind);
  // The 15 kinds in counting order.
  static const std::vector<std::string>& KindOrder();

  // The session's rows: kept ones, else made once from its live comparison.
  // UserSideException when it has neither.
  static Sessions::ComparisonSession::Rows Of(Sessions::ComparisonSession& session);

  static bool IsOverview(const Row& row);
  static bool Changed(const Row& row);
  static bool Conflict(const Row& row);
  static bool FolderOwnConflict(const RowList& all, const Row& row);
  static bool ConflictRow(const RowList& all, const Row& row);
  // The overview rows that are conflicts, in row order.
  static std::vector<const Row*> Conflicts(const RowList& rows);
  // Kind to counts, in counting order (see KindCount).
  static TextMap<KindCount> Counts(const RowList& rows, bool withConflicts);

  struct PageRequest {
    std::optional<std::string> Target;
    std::string Filter = "changed";  // "changed", "conflict" or "all"
    std::optional<std::set<std::string>> Kinds;
    std::optional<Span> RowRange;                          // 1-based row numbers
    std::optional<std::set<std::string>> ExcludedColumns;  // column letters
    int Offset = 0;
    int Limit = 200;
    std::optional<std::string> Warning;
  };
  static RowsResult Page(Sessions::ComparisonSession& session, const PageRequest& request);
  // The path of the row the target names; UserSideException with candidates when none.
  static std::string Resolve(const RowList& rows, const std::string& target);

  static std::optional<Span> RowSpan(const UseCase::OptionalText& at);
  static std::optional<Span> ColumnSpan(const UseCase::OptionalText& at);
  static bool InRange(const Row& row, const Span& range);
  // Side A's or side B's columns all lie among the excluded column indexes.
  static bool Excluded(const Row& row, const std::set<int>& columns);
  static std::set<int> ColumnIndexes(const std::set<std::string>& letters);

  // The mark as the command-line text writes it.
  static std::string MarkText(const UseCase::StoredMark& mark);
};

}  // namespace Ruvex::Mcp::Results
