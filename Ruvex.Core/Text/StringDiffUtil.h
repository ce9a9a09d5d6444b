#pragma once
// How far apart two short texts are, in the unit a user sees as a character:
// the insert/delete edit distance over Unicode code points. The fuzzy name
// matchers turn it into the cost of pairing two sheet or file names.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace Ruvex::Core::Text {

class StringDiffUtil {
 public:
  // Least number of single-code-point insertions and deletions turning str1
  // into str2 (a changed character costs 2).
  static std::int32_t IndelDistance(std::string_view str1, std::string_view str2);
  static std::int32_t CodePointLength(std::string_view s);
  static std::vector<std::int32_t> ToCodePoints(std::string_view s);

  // Indel distance of two sequences of equal-comparable elements: common prefix
  // and suffix skipped, then one row of the LCS-style table over the shorter rest.
  template <class T>
  static std::int32_t Distance(std::span<const T> a, std::span<const T> b);
};

template <class T>
std::int32_t StringDiffUtil::Distance(std::span<const T> a, std::span<const T> b) {
  std::size_t start = 0;
  while (start < a.size() && start < b.size() && a[start] == b[start]) ++start;
  std::size_t endA = a.size(), endB = b.size();
  while (endA > start && endB > start && a[endA - 1] == b[endB - 1]) --endA, --endB;
  const auto restA = a.subspan(start, endA - start);
  const auto restB = b.subspan(start, endB - start);
  if (restA.empty()) return static_cast<std::int32_t>(restB.size());
  if (restB.empty()) return static_cast<std::int32_t>(restA.size());

  const bool aIsOuter = restA.size() >= restB.size();
  const auto outer = aIsOuter ? restA : restB;
  const auto inner = aIsOuter ? restB : restA;
  const std::size_t m = inner.size();

  constexpr std::size_t StackRow = 512;
  std::int32_t stackRow[StackRow];
  std::unique_ptr<std::int32_t[]> heapRow;
  std::int32_t* row = stackRow;
  if (m >= StackRow) {
    heapRow = std::make_unique<std::int32_t[]>(m + 1);
    row = heapRow.get();
  }
  for (std::size_t k = 0; k <= m; ++k) row[k] = static_cast<std::int32_t>(k);
  for (std::size_t i = 1; i <= outer.size(); ++i) {
    std::int32_t diagonal = row[0];
    row[0] = static_cast<std::int32_t>(i);
    const T& x = outer[i - 1];
    for (std::size_t j = 1; j <= m; ++j) {
      const std::int32_t up = row[j];
      row[j] = x == inner[j - 1] ? diagonal : std::min(up + 1, row[j - 1] + 1);
      diagonal = up;
    }
  }
  return row[m];
}

}  // namespace Ruvex::Core::Text
