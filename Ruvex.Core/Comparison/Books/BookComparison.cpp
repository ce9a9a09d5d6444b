/*
 * Answers questions about a finished book comparison from its stored lists; nothing is cached, so
 * each call counts again. A count stays empty when its stage has no list, which keeps "not
 * compared" apart from "no differences", while the two verdicts take both as no difference.
 * HasDiff also turns true for anything unread; HasCertainDiff leaves unread items out.
 */
#include "Ruvex.Core/Comparison/Books/BookComparison.h"

#include <algorithm>

namespace Ruvex::Core::Comparison {

const char* ToString(BookComparisonStage stage) {
  switch (stage) {
    case BookComparisonStage::Charts:
      return "Charts";
    case BookComparisonStage::Names:
      return "Names";
    case BookComparisonStage::Macros:
      return "Macros";
    case BookComparisonStage::Queries:
      return "Queries";
  }
  return "?";
}

namespace {
// A unit found on one side only counts as changed, since it has no line comparison; a pair counts
// once even when both its lines and its names differ.
template <class List>
std::optional<int> ChangedCount(const std::optional<List>& units) {
  if (!units) return std::nullopt;
  return static_cast<int>(
      std::count_if(units->begin(), units->end(), [](const auto& u) { return u.HasDiff() || u.NameDiffers(); }));
}
bool Positive(const std::optional<int>& n) { return n && *n > 0; }
}  // namespace

std::optional<int> BookComparison::NameDiffCount() const {
  if (!NameDiffs) return std::nullopt;
  return static_cast<int>(NameDiffs->size());
}
std::optional<int> BookComparison::ChangedModuleCount() const { return ChangedCount(Modules); }
std::optional<int> BookComparison::ChangedQueryCount() const { return ChangedCount(Queries); }

std::vector<UnreadNote> BookComparison::UnreadNotes() const {
  std::vector<UnreadNote> notes;
  if (UnreadNames) notes.push_back(UnreadNames->Note(UnreadPart::Names));
  if (UnreadModules) notes.push_back(UnreadModules->Note(UnreadPart::Macros));
  if (UnreadQueries) notes.push_back(UnreadQueries->Note(UnreadPart::Queries));
  if (UnreadStyles) notes.push_back(UnreadStyles->Note());
  return notes;
}

// An entry without a comparison settles the answer at once. The Unread fields are tested for
// presence alone, whatever they hold.
bool BookComparison::HasDiff() const {
  for (const auto& p : SheetPairs)
    if (!p.Comparison || p.Comparison->HasDiff()) return true;
  return Positive(NameDiffCount()) || Positive(ChangedModuleCount()) || Positive(ChangedQueryCount()) || UnreadNames ||
         UnreadModules || UnreadQueries || UnreadStyles;
}

bool BookComparison::HasCertainDiff() const {
  for (const auto& p : SheetPairs)
    if (!p.Comparison || p.Comparison->HasCertainDiff()) return true;
  // An entry of kind Unknown still counts when its NameDiffers is true, so the kind alone does not
  // decide.
  if (NameDiffs)
    for (const auto& d : *NameDiffs)
      if (d.Kind != NameDiffKind::Unknown || d.NameDiffers()) return true;
  return Positive(ChangedModuleCount()) || Positive(ChangedQueryCount());
}

BookComparison::Ptr BookComparison::WithoutCells() const {
  std::vector<SheetPairComparison> pairs;
  pairs.reserve(SheetPairs.size());
  for (const auto& p : SheetPairs)
    pairs.push_back(p.Comparison ? SheetPairComparison{p.NameA, p.NameB, p.Comparison->WithoutCells()} : p);
  // The copy starts with every field of this object and then has only its sheet list replaced, so
  // the line comparisons of modules and queries keep their cells.
  auto copy = std::make_shared<BookComparison>(*this);
  copy->SheetPairs = SharedList<SheetPairComparison>(std::move(pairs));
  return copy;
}

std::string BookComparison::ToString() const {
  // An absent count prints as nothing, not as 0, so uncompared names show as "NameDiffCount = ,".
  const auto count = [](const std::optional<int>& n) { return n ? std::to_string(*n) : std::string(); };
  return "BookComparison { SheetPairs = " + std::to_string(SheetPairs.size()) +
         ", NameDiffCount = " + count(NameDiffCount()) + ", ChangedModuleCount = " + count(ChangedModuleCount()) +
         ", ChangedQueryCount = " + count(ChangedQueryCount()) + ", UnreadNames = " + (UnreadNames ? "True" : "") +
         ", UnreadModules = " + (UnreadModules ? "True" : "") + ", UnreadQueries = " + (UnreadQueries ? "True" : "") +
         ", UnreadStyles = " + (UnreadStyles ? "True" : "") + ", HasDiff = " + (HasDiff() ? "True" : "False") +
         ", HasCertainDiff = " + (HasCertainDiff() ? "True" : "False") + " }";
}

}  // namespace Ruvex::Core::Comparison
