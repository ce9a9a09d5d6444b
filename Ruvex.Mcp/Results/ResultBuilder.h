#pragma once
// Builds the payload of a two-way comparison from its session: counts of the
// result rows by kind, the text report (rendered only when something differs,
// cut to 4000 UTF-16 units), the guidance note, the notices of the run and
// the effective settings. Also lends its cap, its notices and the short
// summary that the session record keeps.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Mcp/Results/CompareResult.h"
#include "Ruvex.Mcp/Sessions/ComparisonSession.h"

namespace Ruvex::Mcp::Results {

class ResultBuilder {
 public:
  static constexpr std::size_t TextLimit = 4000;  // UTF-16 code units
  static constexpr std::string_view Continuation = "…（以下省略。全体は get_details の行で取得）";

  using TextProducer = std::function<std::string()>;

  // By the session's kind and live result. ArgumentOutOfRangeException naming
  // "session" for a three-way kind; std::bad_variant_access for a result of
  // another type than the kind's.
  static CompareResult For(Sessions::ComparisonSession& session);
  static CompareResult ForSheet(Sessions::ComparisonSession& session,
                                const Core::Comparison::SheetComparison& comparison);
  static CompareResult ForWorkbook(Sessions::ComparisonSession& session,
                                   const Core::Comparison::BookComparison& comparison);
  static CompareResult ForFolder(Sessions::ComparisonSession& session,
                                 const Core::Comparison::FolderComparison& comparison);
  static CompareResult ForTree(Sessions::ComparisonSession& session,
                               const Core::Comparison::TreeComparison& comparison);
  // `text` is called only when the mark shows a difference.
  static CompareResult Build(Sessions::ComparisonSession& session, std::string kind,
                             const Core::Comparison::TwoWayMark& mark, const TextProducer& text,
                             std::optional<SheetScoresView> scores);

  // At most 4000 UTF-16 units stay whole; a longer text is cut after its last
  // line feed within them, or else at 4000 units (never inside a code point)
  // followed by a line break, and the continuation note is added.
  static std::string Cap(std::string_view text);
  static std::string Note(const Sessions::ComparisonSession& session);
  // Read, date-system, low-memory and ignored-pin notices; none when there are none.
  static std::optional<std::vector<std::string>> Notices(const Sessions::ComparisonSession& session);
  // The mark word of the live result; "" without one.
  static std::string ShortSummary(const Sessions::ComparisonSession& session);
};

}  // namespace Ruvex::Mcp::Results
