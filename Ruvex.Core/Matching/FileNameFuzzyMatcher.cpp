#include "Ruvex.Core/Matching/FileNameFuzzyMatcher.h"

#include <algorithm>
#include <filesystem>

#include "Ruvex.Core/Matching/FuzzyNameMatcher.h"
#include "Ruvex.Core/Matching/MinimumCostAssignmentMatcher.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/StringDiffUtil.h"

namespace Ruvex::Core::Matching {

namespace {
std::string Stem(std::string_view fileName) { return std::filesystem::path(fileName).stem().string(); }
std::string Extension(std::string_view fileName) { return std::filesystem::path(fileName).extension().string(); }
}  // namespace

FileNameFuzzyMatcher::FileNameFuzzyMatcher()
    : matcher_(std::make_shared<ExactFirstStringMatcher>(std::make_shared<MinimumCostAssignmentMatcher<std::string>>(
          [](const std::string& name) { return GapCost(name); }, [](const std::string& name) { return GapCost(name); },
          [](const std::string& s, const std::string& t) { return Diff(s, t); }))) {}

Pairing FileNameFuzzyMatcher::MakePairs(std::span<const std::string> namesA, std::span<const std::string> namesB) {
  return matcher_->MakePairs(namesA, namesB);
}

std::int32_t FileNameFuzzyMatcher::GapCost(std::string_view fileName) {
  return std::max(1, Text::StringDiffUtil::CodePointLength(Stem(fileName)));
}

std::int32_t FileNameFuzzyMatcher::Diff(std::string_view s, std::string_view t) {
  if (s == t) return 0;
  const std::int32_t stems = FuzzyNameMatcher::Diff(Stem(s), Stem(t));
  return stems + (Text::EqualsOrdinalIgnoreCase(Extension(s), Extension(t)) ? 0 : 1);
}

}  // namespace Ruvex::Core::Matching
