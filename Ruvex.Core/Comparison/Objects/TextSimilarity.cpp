/*
 * Scores how alike two texts are, from 0 to 1, by edit distance relative to the longer text. Of
 * strips the common prefix and suffix and hands the remaining cores to Levenshtein, cutting or
 * sampling long ones to bound the work.
 */
#include "Ruvex.Core/Comparison/Objects/TextSimilarity.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Core::Comparison {

namespace {
constexpr std::size_t kWindow = 100;
}  // namespace

// Keeps just two rows of the distance table, sized by y; x may be of any length.
int TextSimilarity::Levenshtein(std::u16string_view x, std::u16string_view y) {
  if (y.size() > MaxSecondLength)
    throw std::logic_error("Levenshtein: second text longer than " + std::to_string(MaxSecondLength) + " code units");
  std::array<int, MaxSecondLength + 1> previous;
  std::array<int, MaxSecondLength + 1> current;
  const std::size_t m = y.size();
  for (std::size_t j = 0; j <= m; ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= x.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= m; ++j) {
      const int diagonal = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
      current[j] = std::min({diagonal, previous[j] + 1, current[j - 1] + 1});
    }
    std::swap(previous, current);
  }
  return previous[m];
}

double TextSimilarity::Of(std::string_view x, std::string_view y) {
  if (x == y) return 1.0;
  return Of(std::u16string_view(Text::ToUtf16(x)), std::u16string_view(Text::ToUtf16(y)));
}

double TextSimilarity::Of(std::u16string_view x, std::u16string_view y) {
  if (x == y) return 1.0;
  // Not zero: two empty texts are equal and have already returned.
  const double maxLen = static_cast<double>(std::max(x.size(), y.size()));
  std::size_t prefix = 0;
  while (prefix < x.size() && prefix < y.size() && x[prefix] == y[prefix]) ++prefix;
  std::u16string_view cx = x.substr(prefix), cy = y.substr(prefix);
  // Counted on what the prefix left over, so no unit is stripped twice.
  std::size_t suffix = 0;
  while (suffix < cx.size() && suffix < cy.size() && cx[cx.size() - 1 - suffix] == cy[cy.size() - 1 - suffix]) ++suffix;
  cx.remove_suffix(suffix);
  cy.remove_suffix(suffix);
  const std::size_t coreX = cx.size(), coreY = cy.size();

  // Scales up the distance of the first 100 units. For cores of 300 and 200 with d = 40, the
  // estimate is max(100, 0.4 * 300) = 120.
  if (coreX > kWindow && coreY > kWindow) {
    const double d = Levenshtein(cx.substr(0, kWindow), cy.substr(0, kWindow));
    const double gap = static_cast<double>(coreX > coreY ? coreX - coreY : coreY - coreX);
    const double estimate =
        std::max(gap, d / static_cast<double>(kWindow) * static_cast<double>(std::max(coreX, coreY)));
    return std::max(0.0, 1.0 - estimate / maxLen);
  }
  const bool xLonger = coreX > coreY;
  const std::u16string_view longer = xLonger ? cx : cy;
  const std::u16string_view shorter = xLonger ? cy : cx;
  if (longer.size() <= shorter.size() + kWindow) {
    // The longer core is at most 200 units here; keep it first so the buffers hold.
    return 1.0 - Levenshtein(longer, shorter) / maxLen;
  }
  // Each unit beyond the compared part counts as one deletion: cores of 500 and 50 compare 150
  // against 50 and add 350.
  const double d = Levenshtein(longer.substr(0, shorter.size() + kWindow), shorter) +
                   static_cast<double>(longer.size() - (shorter.size() + kWindow));
  return std::max(0.0, 1.0 - d / maxLen);
}

}  // namespace Ruvex::Core::Comparison
