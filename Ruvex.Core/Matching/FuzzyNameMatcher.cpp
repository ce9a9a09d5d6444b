/*
 * Supplies the costs by which similar names are paired. Both gap costs are name lengths and Diff
 * is the pair cost, so the assignment weighs a pairing against the two lengths added together.
 * StripParenSuffix only decides whether Diff may lower its result.
 */
#include "Ruvex.Core/Matching/FuzzyNameMatcher.h"

#include <algorithm>

#include "Ruvex.Core/Matching/MinimumCostAssignmentMatcher.h"
#include "Ruvex.Core/Text/StringDiffUtil.h"

namespace Ruvex::Core::Matching {

namespace {
using Text::StringDiffUtil;

constexpr std::string_view IdeographicSpace = "\u3000";
constexpr std::string_view FullWidthOpen = "\uFF08";
constexpr std::string_view FullWidthClose = "\uFF09";

// The ideographic space takes several bytes, so it is removed by its own size; dropping one byte
// would cut a character in half.
std::string_view TrimTrailingSpaces(std::string_view s) {
  for (;;) {
    if (s.ends_with(' '))
      s.remove_suffix(1);
    else if (s.ends_with(IdeographicSpace))
      s.remove_suffix(IdeographicSpace.size());
    else
      return s;
  }
}
}  // namespace

FuzzyNameMatcher::FuzzyNameMatcher()
    : matcher_(std::make_shared<ExactFirstStringMatcher>(std::make_shared<MinimumCostAssignmentMatcher<std::string>>(
          [](const std::string& name) { return StringDiffUtil::CodePointLength(name); },
          [](const std::string& name) { return StringDiffUtil::CodePointLength(name); },
          [](const std::string& s, const std::string& t) { return Diff(s, t); }))) {}

Pairing FuzzyNameMatcher::MakePairs(std::span<const std::string> namesA, std::span<const std::string> namesB) {
  return matcher_->MakePairs(namesA, namesB);
}

std::int32_t FuzzyNameMatcher::Diff(std::string_view s, std::string_view t) {
  if (s == t) return 0;
  const std::int32_t r = 2 * StringDiffUtil::IndelDistance(s, t);
  // The cap keeps such a pair one below the cost of leaving both unpaired. For "A(123)" and
  // "A(456)" the distance is 6, so r is 12, equal to the lengths 6 + 6; the cap makes it 11.
  if (StripParenSuffix(s) == StripParenSuffix(t))
    return std::min(r, StringDiffUtil::CodePointLength(s) + StringDiffUtil::CodePointLength(t) - 1);
  return r;
}

std::string FuzzyNameMatcher::StripParenSuffix(std::string_view name) {
  std::string_view r = TrimTrailingSpaces(name);
  while (!r.empty()) {
    std::string_view opener;
    if (r.ends_with(')'))
      opener = "(";
    else if (r.ends_with(FullWidthClose))
      opener = FullWidthOpen;
    else
      break;
    const std::size_t at = r.rfind(opener);
    // A bracket that opens the name is no suffix, so "(2)" stays whole. The opener must also have
    // the same width as the closer.
    if (at == std::string_view::npos || at == 0) break;
    r = TrimTrailingSpaces(r.substr(0, at));
  }
  return r.empty() ? std::string(name) : std::string(r);
}

}  // namespace Ruvex::Core::Matching
