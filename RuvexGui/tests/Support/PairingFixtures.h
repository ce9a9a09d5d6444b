#pragma once
// Shorthands of the pairing editor tests: pairing entries and the plain
// two-sheet workbook of the fixtures.

#include <string>

#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Gui::Testing {

inline Core::Matching::Correspondence M(int a, int b) { return Core::Matching::Correspondence::Matched(a, b); }
inline Core::Matching::Correspondence OA(int a) { return Core::Matching::Correspondence::OnlyA(a); }
inline Core::Matching::Correspondence OB(int b) { return Core::Matching::Correspondence::OnlyB(b); }

// Sheets "Budget" (A1 "total") and "Notes" (A1 "none").
inline std::string PlainBook() { return std::string(RUVEX_GUI_TEST_DIR) + "/fixtures/plain.xlsx"; }

}  // namespace Ruvex::Gui::Testing
