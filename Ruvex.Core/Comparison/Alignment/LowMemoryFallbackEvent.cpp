/*
 * Renders a low-memory notice as record-style text, with the stored exception turned into words.
 */
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallbackEvent.h"

#include "Ruvex.Core/Common/FailureText.h"

namespace Ruvex::Core::Comparison {

namespace {
// An absent book gives empty text, so its field shows nothing after the equals sign; a present one
// reads like "(A, old.xlsx)".
std::string BookText(const std::optional<LowMemoryFallbackEvent::BookLabel>& book) {
  return book ? "(" + book->first + ", " + book->second + ")" : std::string();
}
}  // namespace

std::string LowMemoryFallbackEvent::ToString() const {
  return "LowMemoryFallbackEvent { SheetA = " + SheetA + ", SheetB = " + SheetB +
         ", Reason = " + Comparison::ToString(Reason) + ", Cause = " + Common::FailureText(Cause) +
         ", BookA = " + BookText(BookA) + ", BookB = " + BookText(BookB) + " }";
}

}  // namespace Ruvex::Core::Comparison
