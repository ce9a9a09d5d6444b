#pragma once
// Three-way paint planning: the plans of the origin and of both derived
// copies by sheet name, read from a three-way book comparison. Every mark
// takes the tone of its change class (A's changes in the A tone, B's in the
// B tone, the origin's marks of changes made on both sides in a third tone);
// conflicting marks get red text. Pure: no files, no state between calls.

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayBook.h"

namespace Ruvex::Excel {

class ThreeWayPaintPlanBuilder {
 public:
  using ThreeWayClass = Core::Comparison::ThreeWay::ThreeWayClass;

  struct Plans {
    SheetPlans O, A, B;
  };
  // Which books show a mark of a class.
  struct BookTargets {
    bool O = false, A = false, B = false;
    friend bool operator==(const BookTargets&, const BookTargets&) = default;
  };
  class Work;

  // std::invalid_argument naming "book" for a null one.
  static Plans Build(const Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr& book);
  // The class that colours the unit's tabs: Conflict when any of its classes
  // (with its renaming) conflicts, else A, B or Same by who changed it; none
  // without classes.
  static std::optional<ThreeWayClass> TabClass(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit);
  static BookTargets Targets(ThreeWayClass cls);
};

// The marks of one sheet unit on each of the three books, collected change by
// change and then turned into one plan per book.
class ThreeWayPaintPlanBuilder::Work {
 public:
  using SheetComparison = Core::Comparison::ThreeWay::ThreeWaySheetComparison;
  using LineChanges = Core::Comparison::SharedList<Core::Comparison::ThreeWay::ThreeWayLineChange>;

  void Cells(const SheetComparison& c);
  void Lines(const SheetComparison& c, const LineChanges& changes, bool rows);
  void Excluded(const SheetComparison& c);
  void Objects(const SheetComparison& c);
  void Charts(const SheetComparison& c);
  // The book's comment fills, completed with the band tone of every other
  // comment in an added or deleted line.
  std::map<std::string, std::string, std::less<>> Comments(ThreeWayBook book) const;
  SheetPlanPtr Plan(ThreeWayBook book, std::optional<std::string> tab, bool hasDiff, bool redundant) const;

  // A, B, Same or Conflict by who acted; none for an empty mark.
  static std::optional<ThreeWayClass> ClassOf(const Core::Comparison::ThreeWay::ThreeWayMark& mark);
  static bool In(BookTargets targets, ThreeWayBook book);

 private:
  template <class V>
  using PerBook = std::array<V, 3>;
  template <class K, class V>
  using Map = std::map<K, V, std::less<>>;

  PerBook<Map<std::string, ClassPaint>> cellPaints_;
  PerBook<Map<int, ClassPaint>> rowPaints_;
  PerBook<Map<int, ClassPaint>> columnPaints_;
  PerBook<Map<std::string, std::string>> commentFills_;
  PerBook<Map<int, std::string>> rowBands_;
  PerBook<Map<int, std::string>> columnBands_;
  PerBook<Core::Comparison::SheetPtr> sheets_;
  PerBook<std::set<std::string>> unknown_;
  PerBook<Map<int, ClassPaint>> objectPaints_;
  PerBook<Map<int, ChartPaint>> chartPaints_;
};

}  // namespace Ruvex::Excel
