#pragma once
// Compares the VBA modules or Power Query queries of two books line by line.
// Units pair by name; each pair becomes two one-column sheets (one cell per
// non-empty line, at the line's own row) aligned by the sheet comparator with
// row gaps, and deleted and inserted lines facing each other between the same
// two aligned lines are then paired as changed lines.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Books/CodeComparison.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Matching/SameNamePairs.h"
#include "Ruvex.Core/Model/ICodeUnit.h"

namespace Ruvex::Core::Comparison {

class CodeComparator {
 public:
  template <class Unit, class Result>
  using Create = std::function<Result(const Unit*, const Unit*, SheetComparison::Ptr)>;

  // Matched and A-only entries in A order, then B-only entries in B order.
  template <class Unit, class Result>
  static std::vector<Result> Compare(std::span<const Unit> a, std::span<const Unit> b, const ComparisonOptions& options,
                                     const Create<Unit, Result>& create);

  static ComparisonOptions LineOptions(const ComparisonOptions& options);
  static SheetComparison::Ptr CompareLines(const Model::ICodeUnit& a, const Model::ICodeUnit& b,
                                           const ComparisonOptions& lineOptions);
  static SheetPtr AsSheet(const Model::ICodeUnit& unit);
  // The same comparison when nothing faces each other.
  static SheetComparison::Ptr PairChangedLines(const SheetComparison::Ptr& lines);
  static Matching::Pairing WithPairedLines(const Matching::Pairing& pairs, const std::map<int, int>& aToB);
  // The text of a line of a code sheet (cells in row order, as AsSheet makes
  // them); "" where it has no cell.
  static std::string LineText(const Model::Sheet& sheet, int line);
};

class MacroComparator {
 public:
  static std::vector<ModuleComparison> Compare(std::span<const Model::VbaModule> a, std::span<const Model::VbaModule> b,
                                               const ComparisonOptions& options);
};

class QueryComparator {
 public:
  static std::vector<QueryComparison> Compare(std::span<const Model::PowerQuery> a,
                                              std::span<const Model::PowerQuery> b, const ComparisonOptions& options);
};

template <class Unit, class Result>
std::vector<Result> CodeComparator::Compare(std::span<const Unit> a, std::span<const Unit> b,
                                            const ComparisonOptions& options, const Create<Unit, Result>& create) {
  if (!create) throw Common::ArgumentNullException("create");
  const ComparisonOptions lineOptions = LineOptions(options);
  std::vector<std::string> namesA, namesB;
  for (const Unit& u : a) namesA.push_back(u.Name());
  for (const Unit& u : b) namesB.push_back(u.Name());
  const std::vector<int> partner = Matching::SameNamePairs::Match(namesA, namesB);
  std::vector<char> paired(b.size(), 0);
  std::vector<Result> out;
  out.reserve(a.size() + b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int j = partner[i];
    if (j < 0) {
      out.push_back(create(&a[i], nullptr, nullptr));
      continue;
    }
    paired[static_cast<std::size_t>(j)] = 1;
    out.push_back(create(&a[i], &b[static_cast<std::size_t>(j)],
                         CompareLines(a[i], b[static_cast<std::size_t>(j)], lineOptions)));
  }
  for (std::size_t j = 0; j < b.size(); ++j)
    if (!paired[j]) out.push_back(create(nullptr, &b[j], nullptr));
  return out;
}

}  // namespace Ruvex::Core::Comparison
