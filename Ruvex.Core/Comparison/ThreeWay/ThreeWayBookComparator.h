#pragma once
// Compares an origin workbook with two workbooks derived from it: two two-way
// book comparisons, origin against A on progress 0 to 0.5 and origin against B
// on 0.5 to 1, composed into one unit per sheet (reported as soon as its
// origin-to-B pair is done), the defined-name changes and the module and query
// units. Also the variants for a derived book that is missing and for a book
// added on both sides. In memory only; callbacks run on the calling thread.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Matching/IMatcher.h"
#include "Ruvex.Core/Model/BookExtras.h"

namespace Ruvex::Core::Comparison::ThreeWay {

// The three books of a comparison.
struct ThreeWayBooks {
  std::span<const SheetPtr> O{}, A{}, B{};  // in book order
  // Names, modules and queries are compared only when all three are given.
  const Model::BookExtras* ExtrasO = nullptr;
  const Model::BookExtras* ExtrasA = nullptr;
  const Model::BookExtras* ExtrasB = nullptr;
  UnknownStrikes Strikes{};  // the books whose cells' strike styles are unknown
};

// The order the callers rely on: every origin sheet's unit in the order of
// the origin-to-B pairing (without charts yet), then the sheets added in A
// and/or B, then each stage that runs (Charts when either side has a chart)
// with a partial result at its end.
struct ThreeWayBookCallbacks {
  std::function<void(const ThreeWayUnitComparison&)> OnSheet{};
  std::function<void(BookComparisonStage)> OnStageStart{};
  std::function<void(BookComparisonStage, const ThreeWayBookComparison::Ptr&)> OnStageDone{};
};

// A book triple whose derived book on one side is absent.
struct ThreeWayMissingBook {
  Common::Side Missing = Common::Side::B;  // the derived book that is absent
  bool Unknown = false;                    // it exists but could not be read
  std::span<const SheetPtr> O{}, Kept{};
  const Model::BookExtras* ExtrasO = nullptr;
  const Model::BookExtras* ExtrasKept = nullptr;
};

class ThreeWayBookComparator {
 public:
  using Books = ThreeWayBooks;
  using Callbacks = ThreeWayBookCallbacks;
  using MissingBook = ThreeWayMissingBook;

  // Throws ArgumentNullException naming "o", "a" or "b" for a null sheet; the
  // failures of the two-way comparisons propagate.
  static ThreeWayBookComparison::Ptr Compare(const Books& books, const ComparisonOptions& options,
                                             Common::IProgress* progress = nullptr, const Callbacks& callbacks = {},
                                             Matching::IMatcher<std::string>* matcher = nullptr);
  static ThreeWayBookComparison::Ptr CompareWithMissing(const MissingBook& books, const ComparisonOptions& options,
                                                        Common::IProgress* progress = nullptr,
                                                        Matching::IMatcher<std::string>* matcher = nullptr);
  // Same, Conflict or ConflictUnverified for a book added in A and in B.
  static ThreeWayClass SameAdded(std::span<const SheetPtr> a, std::span<const SheetPtr> b,
                                 const ComparisonOptions& options, const Model::BookExtras* extrasA,
                                 const Model::BookExtras* extrasB);

  // The result from the two halves (x: origin against A, y: origin against B)
  // and the units so far, as far as `stage`: names from the Names stage on,
  // modules from Macros, queries from Queries.
  static ThreeWayBookComparison::Ptr Assemble(const BookComparison::Ptr& x, const BookComparison::Ptr& y,
                                              const std::vector<ThreeWayUnitComparison>& units,
                                              BookComparisonStage stage);
  // Carries the chart differences that the halves' charts stage added into a
  // sheet unit composed before it.
  static ThreeWayUnitComparison WithCharts(const ThreeWayUnitComparison& unit, const BookComparison& x,
                                           const BookComparison& y);
  // The units of two books pair by name and have identical lines.
  template <class Unit>
  static bool SameCode(const std::vector<Unit>& a, const std::vector<Unit>& b);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
