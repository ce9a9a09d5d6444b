#include "Ruvex.Core/Matching/FileNameFuzzyMatcher.h"

#include <algorithm>

#include "Ruvex.Core/Matching/FuzzyNameMatcher.h"
#include "Ruvex.Core/Matching/MinimumCostAssignmentMatcher.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/StringDiffUtil.h"

namespace Ruvex::Core::Matching {

namespace {

// The name after the folder part; its extension runs from the last dot, and a
// dot that ends the name makes no extension. Path libraries differ from this
// for names that start with a dot (".xlsx" would be a stem of 5) or end with
// one ("Book." would have the extension ".").
std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view Stem(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string_view Extension(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot + 1 == name.size() ? std::string_view() : name.substr(dot);
}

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
