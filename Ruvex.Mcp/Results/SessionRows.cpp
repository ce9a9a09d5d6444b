/*
 * Turns a session's comparison into flat rows and answers questions about them: which changed or
 * conflict, how many there are of a kind, which one a target means and which belong on a page.
 * Page ties these together: it gets the rows through Of, reads a byte of facts per row, resolves
 * the target and then filters, counts and collects in one pass. The fact bytes are matched to rows
 * by index, so they hold only for the row list they were made from. KindOrder underlies the
 * counts, the fact bytes and the kind mask alike. An unknown target or filter ends in a
 * UserSideException.
 */
#include "Ruvex.Mcp/Results/SessionRows.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <unordered_set>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Mcp/Results/StoredMarkFacts.h"
#include "Ruvex.UseCase/Results/ThreeWayMarkText.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Sessions/ComparisonRows.h"

namespace Ruvex::Mcp::Results {

namespace {

using Row = SessionRows::Row;
using RowList = SessionRows::RowList;
using Span = SessionRows::Span;
// Caps the candidates in Resolve's error message, which would otherwise grow with the number of
// container rows.
constexpr std::size_t kMaxCandidates = 20;

// Looks at the kind alone; the caller tests for the conflict itself.
bool RowIsConflictKind(const Row& row, std::string_view kind) { return row.kind == kind; }

// The folder of a row: its path up to and including the last "/", or "".
std::string_view ParentPrefix(std::string_view path) {
  // The result is a view into `path`, which must outlive it: "a/b/c" gives "a/b/" and "c" gives
  // "".
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// The prefixes ("a/b/", "" for the top) of the folders that hold a book row
// that is itself a conflict, directly inside.
std::unordered_set<std::string> FoldersWithConflictingBook(const RowList& all) {
  std::unordered_set<std::string> folders;
  for (const Row& row : all)
    if (RowIsConflictKind(row, "book") && SessionRows::Conflict(row)) folders.emplace(ParentPrefix(row.path));
  return folders;
}

// True when a three-way mark is flagged and no conflicting book sits directly inside. Only the
// direct level counts: a conflicting book "a/b/x" puts "a/b/" in the set, which silences folder
// "a/b" but not folder "a". The row's kind is left to the caller.
bool OwnConflict(const Row& row, const std::unordered_set<std::string>& foldersWithBook) {
  if (!row.mark || !row.mark->IsThreeWay()) return false;
  const auto& mark = *row.mark;
  // IsConflict is asked only of marks that are not containers; a container's mark is flagged
  // through HasConflicts.
  const bool flagged =
      StoredMarkFacts::HasConflicts(mark) || (!StoredMarkFacts::IsContainer(mark) && StoredMarkFacts::IsConflict(mark));
  if (!flagged) return false;
  // Must have the same form as ParentPrefix gives, with the closing "/", or the lookup would miss.
  // An empty path stays "", the top level.
  const std::string prefix = row.path.empty() ? std::string() : row.path + "/";
  return !foldersWithBook.contains(prefix);
}

// The set must come from the same row list as `row`. Only folders get the second test, so other
// containers do not count through it.
bool IsConflictRow(const Row& row, const std::unordered_set<std::string>& foldersWithBook) {
  return SessionRows::Conflict(row) || (row.kind == "folder" && OwnConflict(row, foldersWithBook));
}

// Decodes one UTF-8 character at `pos` and leaves `next` behind it whatever the answer is, so the
// caller moves on only when it is true. RowSpan checks `pos` against the size before each call.
bool IsLetterAt(std::string_view text, std::size_t pos, std::size_t& next) {
  next = pos;
  const char32_t c = Core::Text::DecodeNext(text, next);
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  // Letters of other scripts: anything that is no punctuation or digit of the
  // ASCII range and no space or symbol block of the common ranges.
  return c >= 0xC0 && !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F) && !(c >= 0xFF00 && c <= 0xFF20);
}

// Keeps empty pieces, so there is one piece more than there are dashes: "A1-" gives "A1" and "",
// and an empty text gives one empty piece. The pieces are views into `text`.
std::vector<std::string_view> SplitDash(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const auto dash = text.find('-', start);
    pieces.push_back(text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) return pieces;
    start = dash + 1;
  }
}

// Takes the numbers in the order found, without sorting; a single number becomes both ends.
std::optional<Span> FirstAndLast(const std::vector<int>& numbers) {
  if (numbers.empty()) return std::nullopt;
  return Span{numbers.front(), numbers.back()};
}

// Both spans are inclusive, so one shared number is enough: 3-5 overlaps 5-9 because 3 <= 9 and 5
// >= 5. A missing span overlaps nothing.
bool Overlaps(const std::optional<Span>& span, const Span& range) {
  return span && span->first <= range.second && span->second >= range.first;
}

// One column outside the set saves the whole span: for 1 to 3 with 1 and 3 excluded, the loop
// stops at 2 with false. A missing span is not excluded.
bool AllExcluded(const std::optional<Span>& span, const std::set<int>& columns) {
  if (!span) return false;
  for (int column = span->first; column <= span->second; ++column)
    if (!columns.contains(column)) return false;
  return true;
}

// Brings a typed path to the form of the row paths: "/a\b/" becomes "a/b". Text that is empty or
// all slashes gives "".
std::string NormalizedTarget(const std::string& target) {
  std::string text = target;
  std::replace(text.begin(), text.end(), '\\', '/');
  const auto first = text.find_first_not_of('/');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of('/');
  return text.substr(first, last - first + 1);
}

}  // namespace

bool SessionRows::IsContainerKind(std::string_view kind) {
  return kind == "folder" || kind == "book" || kind == "sheet" || kind == "macro" || kind == "query";
}

// A kind's place in this list is packed into four bits of a fact byte, and 15 there means unknown.
// The 15 kinds use places 0 to 14, so one more kind needs a wider field and a wider kind mask.
const std::vector<std::string>& SessionRows::KindOrder() {
  static const std::vector<std::string> order{"folder",     "book",  "sheet",        "name",     "macro",
                                              "query",      "row",   "column",       "cell",     "cellComment",
                                              "objectText", "chart", "chartElement", "codeLine", "styles"};
  return order;
}

Sessions::ComparisonSession::Rows SessionRows::Of(Sessions::ComparisonSession& session) {
  if (auto rows = session.CachedRows()) return rows;
  return session.RowsOnce([&](const Sessions::ComparisonSession::LiveComparison& live) {
    // An empty variant leaves nothing to make rows from. The message asks the user to run the
    // comparison again.
    if (std::holds_alternative<std::monostate>(live))
      throw Core::Common::UserSideException(
          "comparisonId '" + session.Id +
          "' の記録には比較結果の行がありません。もう一度 compare_* を実行してください（新しい comparisonId "
          "になります）。");
    return UseCase::Sessions::ComparisonRows::For(session.Kind, live, session.SrcO, session.SrcA, session.SrcB);
  });
}

// Must depend on the kind alone, because FactsOf works the answer out once per kind from a row
// that has nothing else set.
bool SessionRows::IsOverview(const Row& row) {
  return IsContainerKind(row.kind) || row.kind == "name" || row.kind == "styles";
}

// A row without a mark counts as unchanged.
bool SessionRows::Changed(const Row& row) { return row.mark && StoredMarkFacts::Any(*row.mark); }

// Two-way marks and container marks give false here; a folder's own conflict is judged by
// OwnConflict.
bool SessionRows::Conflict(const Row& row) {
  if (!row.mark || !row.mark->IsThreeWay()) return false;
  return !StoredMarkFacts::IsContainer(*row.mark) && StoredMarkFacts::IsConflict(*row.mark);
}

bool SessionRows::FolderOwnConflict(const RowList& all, const Row& row) {
  return OwnConflict(row, FoldersWithConflictingBook(all));
}

// Walks the whole row list on each call to gather the folders. A loop over many rows should gather
// them once and use IsConflictRow, as Conflicts and Page do.
bool SessionRows::ConflictRow(const RowList& all, const Row& row) {
  return IsConflictRow(row, FoldersWithConflictingBook(all));
}

// The pointers lead into `rows`, so they hold only while that list lives unchanged.
std::vector<const Row*> SessionRows::Conflicts(const RowList& rows) {
  const auto foldersWithBook = FoldersWithConflictingBook(rows);
  std::vector<const Row*> conflicts;
  for (const Row& row : rows)
    if (IsOverview(row) && IsConflictRow(row, foldersWithBook)) conflicts.push_back(&row);
  return conflicts;
}

// Tallies by place in KindOrder, then writes the entries in that order. A container kind appears
// as soon as it has rows, other kinds only when something changed: 3 unchanged sheets give
// compared 3 and changed 0, while 40 unchanged cells give no entry.
TextMap<KindCount> SessionRows::Counts(const RowList& rows, bool withConflicts) {
  struct Tally {
    int rows = 0, changed = 0, conflict = 0, unreadable = 0;
  };
  const auto& order = KindOrder();
  std::vector<Tally> tallies(order.size());
  for (const Row& row : rows) {
    const auto kind = std::find(order.begin(), order.end(), row.kind);
    // A kind outside the list has no tally and stays out of the counts.
    if (kind == order.end()) continue;
    Tally& tally = tallies[static_cast<std::size_t>(kind - order.begin())];
    ++tally.rows;
    if (Changed(row)) ++tally.changed;
    if (withConflicts && Conflict(row)) ++tally.conflict;
    // Tallied for each listed kind, but only the "book" entry reports it below, and only when it
    // is above zero.
    if (row.error) ++tally.unreadable;
  }
  TextMap<KindCount> counts;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Tally& tally = tallies[i];
    const bool container = IsContainerKind(order[i]);
    if (tally.changed == 0 && !(container && tally.rows > 0)) continue;
    KindCount count;
    if (container) count.compared = tally.rows;
    count.changed = tally.changed;
    if (withConflicts) count.conflict = tally.conflict;
    if (order[i] == "book" && tally.unreadable > 0) count.unreadable = tally.unreadable;
    counts.emplace_back(order[i], count);
  }
  return counts;
}

// Exact paths are tried over all rows first, so a row's name cannot hide another row's real path.
// After that a container row matches when its parent folder starts the target and the rest is its
// name on some side, or that name as a path segment. If row "a/new" is named "old" on one side,
// "a/old" resolves to "a/new".
std::string SessionRows::Resolve(const RowList& rows, const std::string& target) {
  const std::string wanted = NormalizedTarget(target);
  for (const Row& row : rows)
    if (row.path == wanted) return row.path;
  for (const Row& row : rows) {
    if (!IsContainerKind(row.kind)) continue;
    const std::string_view prefix = ParentPrefix(row.path);
    for (const auto* side : {&row.o, &row.a, &row.b}) {
      if (!*side || !(*side)->name) continue;
      const std::string& name = *(*side)->name;
      // The prefix belongs to the row and not to the side, so one mismatch rules out its other
      // sides too.
      if (wanted.size() < prefix.size() || std::string_view(wanted).substr(0, prefix.size()) != prefix) break;
      const std::string_view rest = std::string_view(wanted).substr(prefix.size());
      if (rest == name || rest == Row::Segment(row.kind, name)) return row.path;
    }
  }
  // Reached only when nothing matched. Container paths are offered in row order, each once.
  std::vector<std::string> candidates;
  for (const Row& row : rows) {
    if (candidates.size() == kMaxCandidates) break;
    if (!IsContainerKind(row.kind) || row.path.empty()) continue;
    if (std::find(candidates.begin(), candidates.end(), row.path) == candidates.end()) candidates.push_back(row.path);
  }
  std::string list;
  for (const std::string& path : candidates) list += (list.empty() ? "" : ", ") + path;
  throw Core::Common::UserSideException("target '" + target + "' が見つかりません。候補: " + list);
}

namespace {

// A row's byte of facts: its kind's place in the counting order (kUnknownKind
// when it has none), whether it is an overview row and whether it changed.
constexpr std::uint8_t kKindBits = 0x0f;
// Equals the full kind mask and lies one above the last place, 14, so it cannot clash with a
// listed kind.
constexpr std::uint8_t kUnknownKind = 0x0f;
// The flags sit above the four kind bits: a changed sheet, at place 2, is 0x02 | 0x10 | 0x20 =
// 0x32.
constexpr std::uint8_t kOverview = 0x10;
constexpr std::uint8_t kChanged = 0x20;

std::uint8_t KindPlace(const std::string& kind) {
  const auto& order = SessionRows::KindOrder();
  const auto found = std::find(order.begin(), order.end(), kind);
  return found == order.end() ? kUnknownKind : static_cast<std::uint8_t>(found - order.begin());
}

std::vector<std::uint8_t> FactsOf(const std::vector<SessionRows::Row>& rows) {
  // Whether a row is an overview row follows from its kind alone.
  const auto& order = SessionRows::KindOrder();
  std::vector<std::uint8_t> kindFacts(order.size());
  for (std::size_t place = 0; place < order.size(); ++place)
    kindFacts[place] = static_cast<std::uint8_t>(
        place | (SessionRows::IsOverview(SessionRows::Row{.kind = order[place]}) ? kOverview : 0));
  std::vector<std::uint8_t> facts;
  facts.reserve(rows.size());
  for (const auto& row : rows) {
    // Listed kinds take their byte from the table; for the rest the overview flag is asked row by
    // row.
    const std::uint8_t place = KindPlace(row.kind);
    std::uint8_t fact = place == kUnknownKind
                            ? static_cast<std::uint8_t>(kUnknownKind | (SessionRows::IsOverview(row) ? kOverview : 0))
                            : kindFacts[place];
    // Change depends on the row's mark, so it cannot come from the table by kind.
    if (SessionRows::Changed(row)) fact |= kChanged;
    facts.push_back(fact);
  }
  return facts;
}

}  // namespace

// Runs through all rows even when the page is full, because the total covers each row that passes
// the filters.
RowsResult SessionRows::Page(Sessions::ComparisonSession& session, const PageRequest& request) {
  const auto rows = Of(session);
  const RowList& all = *rows;
  // Kind, overview and change are read from a byte per row kept with the
  // session, so a deep page of a million-row session scans bytes, not rows.
  const auto facts = session.FactsOnce(rows, FactsOf);
  // `below` ends in "/" so that target "a/b" takes in "a/b/c" but not "a/bc".
  std::optional<std::string> resolved, below;
  if (request.Target) {
    resolved = Resolve(all, *request.Target);
    below = *resolved + "/";
  }
  if (request.Filter != "changed" && request.Filter != "conflict" && request.Filter != "all")
    throw Core::Common::UserSideException("filter '" + request.Filter + "' は未知です（changed・conflict・all）。");
  // One bit per listed kind: "book" at place 1 and "cell" at place 8 give 0x0102. Unlisted kinds
  // get no bit and are compared by name in `keep`.
  std::uint16_t kindMask = 0;
  if (request.Kinds)
    for (const auto& kind : *request.Kinds)
      if (const auto place = KindPlace(kind); place != kUnknownKind)
        kindMask |= static_cast<std::uint16_t>(1u << place);
  // Gathered only for the conflict filter, since it costs a pass over the rows; `keep` does not
  // read it otherwise.
  std::unordered_set<std::string> foldersWithBook;
  if (request.Filter == "conflict") foldersWithBook = FoldersWithConflictingBook(all);
  std::set<int> excludedColumns;
  if (request.ExcludedColumns) excludedColumns = ColumnIndexes(*request.ExcludedColumns);
  const bool changedOnly = request.Filter == "changed", conflictsOnly = request.Filter == "conflict";
  const auto keep = [&](std::size_t index) {
    const std::uint8_t fact = (*facts)[index];
    // Without a target or kinds the request gets overview rows only; naming either one opens the
    // detail rows.
    if (!resolved && !request.Kinds && !(fact & kOverview)) return false;
    if (changedOnly && !(fact & kChanged)) return false;
    if (request.Kinds) {
      const std::uint8_t place = fact & kKindBits;
      // The shift binds tighter than the `&`, so this tests bit `place` of the mask. Unlisted
      // kinds share one place, so only their names tell them apart.
      if (place == kUnknownKind ? !request.Kinds->contains(all[index].kind) : !(kindMask >> place & 1u)) return false;
    }
    const Row& row = all[index];
    if (resolved && row.path != *resolved && !row.path.starts_with(*below)) return false;
    if (request.RowRange) {
      // Only these kinds are held to the row range; a sheet or chart row passes whatever the range
      // is.
      const bool lined = row.kind == "cell" || row.kind == "cellComment" || row.kind == "row";
      if (lined && !InRange(row, *request.RowRange)) return false;
    }
    if (request.ExcludedColumns) {
      const bool lined = row.kind == "cell" || row.kind == "cellComment" || row.kind == "column";
      if (lined && Excluded(row, excludedColumns)) return false;
    }
    return !conflictsOnly || IsConflictRow(row, foldersWithBook);
  };

  // Negative values count as 0. A limit of 0 returns no rows but still gives the total.
  const int offset = std::max(request.Offset, 0);
  const int limit = std::max(request.Limit, 0);
  RowsResult result;
  result.comparisonId = session.Id;
  result.target = request.Target;
  result.filter = request.Filter;
  int total = 0;
  for (std::size_t index = 0; index < all.size(); ++index) {
    if (!keep(index)) continue;
    // `total` is the number of matches before this row. Offset 10 and limit 5 take matches 10 to
    // 14; the subtraction avoids the overflow that offset + limit could cause.
    if (total >= offset && total - offset < limit) {
      const Row& row = all[index];
      result.rows.push_back(RowView::From(row, row.mark ? MarkText(*row.mark) : std::string()));
    }
    ++total;
  }
  const int returned = static_cast<int>(result.rows.size());
  // The last value tells whether matches remain after this page: offset 10 with 5 returned of 20
  // gives 15 < 20. The sum is widened so a huge offset cannot overflow.
  result.page = {offset, limit, returned, total, static_cast<long long>(offset) + returned < total};
  result.warning = request.Warning;
  return result;
}

// Skips the leading letters of each piece and reads the digits behind them: "B3-D7" gives 3 to 7,
// "5" gives 5 to 5, and "A-C" has no span.
std::optional<Span> SessionRows::RowSpan(const UseCase::OptionalText& at) {
  if (!at) return std::nullopt;
  std::vector<int> numbers;
  for (const std::string_view piece : SplitDash(*at)) {
    std::size_t pos = 0;
    std::size_t next = 0;
    while (pos < piece.size() && IsLetterAt(piece, pos, next)) pos = next;
    std::size_t end = pos;
    while (end < piece.size() && piece[end] >= '0' && piece[end] <= '9') ++end;
    if (end == pos) continue;
    int number = 0;
    const auto [stop, error] = std::from_chars(piece.data() + pos, piece.data() + end, number);
    // A number too large for int is passed over like a piece without digits.
    if (error != std::errc() || stop != piece.data() + end) continue;
    numbers.push_back(number);
  }
  return FirstAndLast(numbers);
}

// Reads the leading ASCII letters of each piece and ignores what follows, so "B3-D7" spans the
// columns B to D and "3-7" has no span.
std::optional<Span> SessionRows::ColumnSpan(const UseCase::OptionalText& at) {
  if (!at) return std::nullopt;
  std::vector<int> columns;
  for (const std::string_view piece : SplitDash(*at)) {
    std::size_t end = 0;
    while (end < piece.size() && ((piece[end] >= 'A' && piece[end] <= 'Z') || (piece[end] >= 'a' && piece[end] <= 'z')))
      ++end;
    if (end == 0) continue;
    try {
      columns.push_back(Core::Model::A1::ColumnFromLetters(piece.substr(0, end)));
    } catch (const std::exception&) {
      // Too many letters for a column: not a column position.
    }
  }
  return FirstAndLast(columns);
}

// One side inside the range is enough, so a line whose number differs between the sides is found
// by either number.
bool SessionRows::InRange(const Row& row, const Span& range) {
  for (const auto* side : {&row.o, &row.a, &row.b})
    if (*side && Overlaps(RowSpan((*side)->at), range)) return true;
  return false;
}

// One side is enough, and `o` is not asked: a cell at C5 on one side and D5 on the other goes when
// only C is excluded.
bool SessionRows::Excluded(const Row& row, const std::set<int>& columns) {
  for (const auto* side : {&row.a, &row.b})
    if (*side && AllExcluded(ColumnSpan((*side)->at), columns)) return true;
  return false;
}

// Nothing is caught here, unlike in ColumnSpan, so an exception from the letters ends the whole
// request.
std::set<int> SessionRows::ColumnIndexes(const std::set<std::string>& letters) {
  std::set<int> columns;
  for (const std::string& text : letters) columns.insert(Core::Model::A1::ColumnFromLetters(text));
  return columns;
}

// The conversion and the formatter must be chosen together, by the number of ways the mark has.
std::string SessionRows::MarkText(const UseCase::StoredMark& mark) {
  if (!mark.IsThreeWay()) return UseCase::TwoWayCliText::Format(mark.ToTwoWay());
  return UseCase::ThreeWayMarkText::Format(mark.ToThreeWay());
}

}  // namespace Ruvex::Mcp::Results
