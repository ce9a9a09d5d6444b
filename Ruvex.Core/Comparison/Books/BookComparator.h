#pragma once
// Compares two workbooks held in memory: walks a sheet pairing, compares every
// paired sheet, then runs the book-level stages (charts, defined names, VBA
// modules, queries) and collects everything in one BookComparison. Also the
// automatic sheet pairing that every book, folder and tree comparison starts from.

#include <functional>
#include <span>
#include <string>
#include <utility>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Matching/IMatcher.h"
#include "Ruvex.Core/Model/BookExtras.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Core::Comparison {

class BookComparator {
 public:
  using PairStart = std::function<void(const std::string& nameA, const std::string& nameB)>;
  using PairDone = std::function<void(const SheetPairComparison&)>;
  using StageStart = std::function<void(BookComparisonStage)>;
  using StageDone = std::function<void(BookComparisonStage, const BookComparison::Ptr&)>;

  struct Callbacks {
    PairStart OnPairStart;
    PairDone OnPairDone;
    StageStart OnStageStart;
    StageDone OnStageDone;
  };

  // (distinct occupied rows, distinct occupied columns) of the sheet's cells.
  static std::pair<int, int> Extent(const Model::Sheet& sheet);
  static double SheetWeight(const Model::Sheet& a, const Model::Sheet& b);

  // Pairs by name within sheet kinds; a null matcher picks the fuzzy or the
  // exact name matcher from the options.
  static Matching::Pairing AutoPairSheets(std::span<const SheetPtr> a, std::span<const SheetPtr> b,
                                          const ComparisonOptions& options,
                                          Matching::IMatcher<std::string>* matcher = nullptr);

  // Two books' sheets under a sheet pairing, and what the comparison reports
  // to; extras are compared only when both are given.
  struct CompareRequest {
    std::span<const SheetPtr> A;
    std::span<const SheetPtr> B;
    std::span<const Matching::Correspondence> Pairing;
    const ComparisonOptions& Options;
    Common::IProgress* Progress = nullptr;
    BookComparator::Callbacks Callbacks = {};
    const Model::BookExtras* ExtrasA = nullptr;
    const Model::BookExtras* ExtrasB = nullptr;
  };

  // The stages that run call back before and after their work with the
  // result so far.
  static BookComparison::Ptr Compare(const CompareRequest& request);
};

}  // namespace Ruvex::Core::Comparison
