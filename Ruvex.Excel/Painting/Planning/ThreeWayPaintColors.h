#pragma once
// The tones of three-way marks: for each set a tone for changes of A, of B,
// and of both, picked by change class and by the book being painted.

#include <array>
#include <string>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayBook.h"

namespace Ruvex::Excel {

class ThreeWayPaintColors {
 public:
  using ThreeWayClass = Core::Comparison::ThreeWay::ThreeWayClass;

  static constexpr const char* CellA = "FFFFA7A7";
  static constexpr const char* CellB = "FFA9CCF5";
  static constexpr const char* CellBoth = "FFD9C6F0";
  static constexpr const char* BandA = "FFFFE1E1";
  static constexpr const char* BandB = "FFE1EEFC";
  static constexpr const char* BandBoth = "FFF0E8FA";
  static constexpr const char* StrongA = "FFFF6060";
  static constexpr const char* StrongB = "FF6EA8F0";
  static constexpr const char* StrongBoth = "FFA98BDB";
  static constexpr const char* SeriesA = "FFC00000";
  static constexpr const char* SeriesB = "FF4472C4";
  static constexpr const char* SeriesBoth = "FF7030A0";

  // Every tone, in the order the legacy painter reserves palette entries.
  static const std::array<std::string, 12>& AllTones();

  // Book A always takes toneA and book B toneB; the origin takes the tone of
  // the side that made the change, or toneBoth.
  static std::string Pick(ThreeWayClass cls, ThreeWayBook book, const std::string& toneA, const std::string& toneB,
                          const std::string& toneBoth);
  static std::string Cell(ThreeWayClass cls, ThreeWayBook book);
  static std::string Band(ThreeWayClass cls, ThreeWayBook book);
  // Conflicts take the strong set, everything else the cell set.
  static std::string Tab(ThreeWayClass cls, ThreeWayBook book);
};

}  // namespace Ruvex::Excel
