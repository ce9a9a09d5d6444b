/*
 * Chooses the tone of a three-way mark from the change class and the book being painted. Cell,
 * Band and Tab each hand one tone set to Pick, which holds the whole rule.
 */
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintColors.h"

namespace Ruvex::Excel {

const std::array<std::string, 12>& ThreeWayPaintColors::AllTones() {
  static const std::array<std::string, 12> tones{CellA,      CellB,   CellBoth, BandA,   BandB,   BandBoth,
                                                 StrongBoth, StrongA, StrongB,  SeriesA, SeriesB, SeriesBoth};
  return tones;
}

std::string ThreeWayPaintColors::Pick(ThreeWayClass cls, ThreeWayBook book, const std::string& toneA,
                                      const std::string& toneB, const std::string& toneBoth) {
  if (book == ThreeWayBook::A) return toneA;
  if (book == ThreeWayBook::B) return toneB;
  // Reached for the origin alone. Classes that name no single side, such as Same or Conflict, fall
  // to the shared tone.
  switch (cls) {
    case ThreeWayClass::A:
    case ThreeWayClass::AUnknown:
      return toneA;
    case ThreeWayClass::B:
    case ThreeWayClass::BUnknown:
      return toneB;
    default:
      return toneBoth;
  }
}

std::string ThreeWayPaintColors::Cell(ThreeWayClass cls, ThreeWayBook book) {
  return Pick(cls, book, CellA, CellB, CellBoth);
}

std::string ThreeWayPaintColors::Band(ThreeWayClass cls, ThreeWayBook book) {
  return Pick(cls, book, BandA, BandB, BandBoth);
}

// A conflict gives StrongBoth in the origin and StrongA in book A; class A gives CellA in both.
std::string ThreeWayPaintColors::Tab(ThreeWayClass cls, ThreeWayBook book) {
  if (cls == ThreeWayClass::Conflict || cls == ThreeWayClass::ConflictUnverified) {
    return Pick(cls, book, StrongA, StrongB, StrongBoth);
  }
  return Cell(cls, book);
}

}  // namespace Ruvex::Excel
