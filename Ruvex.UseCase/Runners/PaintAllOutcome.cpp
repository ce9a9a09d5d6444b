/*
 * Labels painting leftovers with side letters by matching book paths, then merges them into
 * diagnostics, from which the painting notices for the log are drawn.
 */
#include "Ruvex.UseCase/Runners/PaintAllOutcome.h"

#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.UseCase/RunLog/ReadNotices.h"

namespace Ruvex::UseCase {

std::vector<Excel::DiagnosticItem> PaintAllOutcome::Sided(std::vector<Excel::DiagnosticItem> items,
                                                          const Sides& sides) {
  const bool ignoreCase = Core::Common::PathIdentity::IgnoreCase();
  for (auto& item : items) {
    // Any earlier label is dropped, so an item whose path matches no book ends with an empty side.
    // When A and B share one path, the first entry wins.
    item.Side.clear();
    for (const auto& [letter, path] : sides) {
      const bool same = ignoreCase ? Core::Text::EqualsOrdinalIgnoreCase(item.Path, path) : item.Path == path;
      if (same) {
        item.Side = letter;
        break;
      }
    }
  }
  return items;
}

Excel::BookReadDiagnostics PaintAllOutcome::AddTo(const Excel::BookReadDiagnostics& diagnostics,
                                                  const Sides& sides) const {
  return diagnostics.WithUnpaintedItems(Sided(Unpainted, sides))
      .WithUnpaintedBooks(UnpaintedBooks)
      .WithStylesReducedBooks(Sided(StylesReduced, sides));
}

void PaintAllOutcome::Log(const LogSink& log, bool threeWay, const Sides& sides) const {
  if (!log) return;
  // Starting from empty diagnostics keeps whatever reading found out of these notices.
  for (const auto& notice : ReadNotices::OfPainting(AddTo(Excel::BookReadDiagnostics::Empty(), sides), threeWay))
    log(LogEntry{notice});
}

}  // namespace Ruvex::UseCase
