/*
 * Turns a line-kind key into the word stored in a result row by searching a fixed table from the
 * top, and throws for a key outside it.
 */
#include "Ruvex.UseCase/Results/RowKinds.h"

#include <utility>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::UseCase {

std::string RowKinds::Of(std::string_view kindKey) {
  static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {"Line.Row", "row"},       {"Line.Code", "codeLine"},       {"Line.Cell", "cell"},
      {"Line.Name", "name"},     {"Line.Book", "book"},           {"Line.Chart", "chart"},
      {"Line.Macro", "macro"},   {"Line.Query", "query"},         {"Line.Sheet", "sheet"},
      {"Line.Column", "column"}, {"Line.Folder", "folder"},       {"Line.Object", "objectText"},
      {"Line.Styles", "styles"}, {"Line.Comment", "cellComment"}, {"Line.ChartItem", "chartElement"},
  };
  // The match is exact and case-sensitive: "Line.Code" gives "codeLine", while "line.code" runs
  // off the table and reaches the throw.
  for (const auto& [key, kind] : kKinds)
    if (key == kindKey) return std::string(kind);
  throw Core::Common::ArgumentOutOfRangeException("kindKey", "未知の行の種類");
}

}  // namespace Ruvex::UseCase
