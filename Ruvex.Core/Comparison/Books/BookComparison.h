#pragma once
// The result of a two-way book comparison: one entry per sheet of the walk,
// then what the book-level stages found (defined names, VBA modules, queries)
// or which of their items could not be read. Immutable; every stage makes a
// new record.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/CodeComparison.h"
#include "Ruvex.Core/Comparison/Books/NameDiff.h"
#include "Ruvex.Core/Comparison/Books/UnreadNote.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Model/DefinedName.h"

namespace Ruvex::Core::Comparison {

enum class BookComparisonStage { Charts = 0, Names = 1, Macros = 2, Queries = 3 };

const char* ToString(BookComparisonStage stage);

struct SheetPairComparison {
  std::optional<std::string> NameA;  // absent for a B-only entry
  std::optional<std::string> NameB;  // absent for an A-only entry
  SheetComparison::Ptr Comparison;   // present exactly for compared pairs

  bool IsMatched() const { return Comparison != nullptr; }
  bool IsOnlyA() const { return NameA && !NameB; }
  bool IsOnlyB() const { return !NameA && NameB; }

  friend bool operator==(const SheetPairComparison& x, const SheetPairComparison& y) {
    const bool same = x.Comparison == y.Comparison || (x.Comparison && y.Comparison && *x.Comparison == *y.Comparison);
    return x.NameA == y.NameA && x.NameB == y.NameB && same;
  }
};

// The items of one book-level stage of which a side could not be read; the
// list of that side is absent.
template <class T>
struct UnreadItems {
  using List = std::shared_ptr<const std::vector<T>>;
  List A;
  List B;

  bool UnreadA() const { return A == nullptr; }
  bool UnreadB() const { return B == nullptr; }

  // Nothing when neither side is unreadable; a readable side's absent list
  // becomes an empty one.
  static std::optional<UnreadItems> Of(bool unreadA, bool unreadB, const List& itemsA, const List& itemsB) {
    if (!unreadA && !unreadB) return std::nullopt;
    const auto orEmpty = [](const List& l) { return l ? l : std::make_shared<const std::vector<T>>(); };
    return UnreadItems{unreadA ? nullptr : orEmpty(itemsA), unreadB ? nullptr : orEmpty(itemsB)};
  }

  UnreadNote Note(UnreadPart part) const {
    std::string letters;
    if (UnreadA()) letters += 'A';
    if (UnreadB()) letters += 'B';
    return UnreadNote::Of(part, letters);
  }

  friend bool operator==(const UnreadItems&, const UnreadItems&) = default;
};

class BookComparison {
 public:
  using Ptr = std::shared_ptr<const BookComparison>;

  SharedList<SheetPairComparison> SheetPairs;
  std::optional<SharedList<NameDiff>> NameDiffs;  // absent when names were not compared
  std::optional<SharedList<ModuleComparison>> Modules;
  std::optional<SharedList<QueryComparison>> Queries;
  std::optional<UnreadItems<Model::DefinedName>> UnreadNames;
  std::optional<UnreadItems<Model::VbaModule>> UnreadModules;
  std::optional<UnreadItems<Model::PowerQuery>> UnreadQueries;
  std::optional<Comparison::UnreadStyles> UnreadStyles;  // set by the runners

  std::optional<int> NameDiffCount() const;
  std::optional<int> ChangedModuleCount() const;
  std::optional<int> ChangedQueryCount() const;
  std::vector<UnreadNote> UnreadNotes() const;
  bool HasDiff() const;
  bool HasCertainDiff() const;

  // A copy whose sheet comparisons hold no cells; everything else is shared.
  Ptr WithoutCells() const;

  std::string ToString() const;
  friend bool operator==(const BookComparison&, const BookComparison&) = default;
};

}  // namespace Ruvex::Core::Comparison
