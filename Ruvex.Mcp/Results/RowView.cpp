/*
 * Copies one comparison row into the view the assistant reads, with the mark's display text
 * supplied by the caller.
 */
#include "Ruvex.Mcp/Results/RowView.h"

#include <stdexcept>

namespace Ruvex::Mcp::Results {

RowView RowView::From(const UseCase::ComparisonRow& row, std::string markText) {
  // The mark is dereferenced below, so this check must come first.
  if (!row.mark) throw std::invalid_argument("row");
  return {.kind = row.kind,
          .path = row.path,
          .o = row.o,
          .a = row.a,
          .b = row.b,
          .mark = MarkView::From(*row.mark),
          .markText = std::move(markText),
          .unreadable = row.unreadable,
          .error = row.error.ToOptional()};
}

}  // namespace Ruvex::Mcp::Results
