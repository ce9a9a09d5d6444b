/*
 * Checks the text steps between a formula as the file stores it and as it is shown: A1 to R1C1,
 * dropping function prefixes, expanding external book numbers, quoting sheet names, shortening
 * table references and writing data tables. Each step is called on its own with tables of inputs
 * and expected texts, so no test depends on another. Many rows hold text that must come back
 * unchanged, such as string literals and names that only resemble references.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/Formula/DataTableFormula.h"
#include "Ruvex.Excel/Formula/ExternalBookRefExpander.h"
#include "Ruvex.Excel/Formula/FormulaPrefixes.h"
#include "Ruvex.Excel/Formula/R1C1Normalizer.h"
#include "Ruvex.Excel/Formula/SheetNameFormatter.h"
#include "Ruvex.Excel/Formula/StructuredReferences.h"

namespace Ruvex::Excel {
namespace {

// Row and column are the zero-based place of the cell holding the formula. Relative parts become
// offsets from it, and a zero offset is written without brackets: 3:3 seen from row 2 is plain R.
struct NormalizeCase {
  const char* a1;
  int row, column;
  const char* r1c1;
};

TEST(FormulaTextTests, NormalizeToR1C1) {
  // Column letters are read in base 26: ABC is 1*676 + 2*26 + 3 = 731, so index 730. The last
  // column, XFD, is index 16383. One past it, XFE1 still converts, while the whole column XFE:XFE
  // and the row 1048577 stay as they are.
  const NormalizeCase cases[] = {
      {"A1", 0, 0, "RC"},
      {"B3", 0, 0, "R[2]C[1]"},
      {"$A$1", 0, 0, "R1C1"},
      {"A$1", 0, 0, "R1C"},
      {"$A1", 0, 0, "RC1"},
      {"A1:B2", 0, 0, "RC:R[1]C[1]"},
      {"A1", 4, 2, "R[-4]C[-2]"},
      {"A:A", 0, 0, "C"},
      {"A:C", 0, 1, "C[-1]:C[1]"},
      {"$A:$A", 0, 0, "C1"},
      {"1:1", 0, 0, "R"},
      {"$2:$5", 0, 0, "R2:R5"},
      {"SUM(B:B)+SUM(3:3)", 2, 0, "SUM(C[1])+SUM(R)"},
      {"Sheet1!A1", 0, 0, "Sheet1!RC"},
      {"'My Sheet'!A1", 0, 0, "'My Sheet'!RC"},
      {"[1]Sheet1!A1", 0, 0, "[1]Sheet1!RC"},
      {"\"A1\"&A1", 0, 0, "\"A1\"&RC"},
      {"\"say \"\"A1\"\"\"&A1", 0, 0, "\"say \"\"A1\"\"\"&RC"},
      {"LOG10(A1)", 0, 0, "LOG10(RC)"},
      {"SUM(A1)", 0, 0, "SUM(RC)"},
      {"ABCD1+Sheet1", 0, 0, "ABCD1+Sheet1"},
      {"ABC123", 0, 0, "R[122]C[730]"},
      {"XFE1", 0, 0, "RC[16384]"},  // three letters and digits are always a reference
      {"Table1[Col]", 0, 0, "Table1[Col]"},
      {"Table1[[#This Row],[Col]]", 0, 0, "Table1[[#This Row],[Col]]"},
      {"1E+5+0.5+TRUE", 0, 0, "1E+5+0.5+TRUE"},
      {"A:B!A1", 0, 0, "A:B!RC"},
      {"a1", 0, 0, "RC"},
      {"XFD:XFD", 0, 0, "C[16383]"},
      {"XFE:XFE", 0, 0, "XFE:XFE"},
      {"1048577:1048577", 0, 0, "1048577:1048577"},
      {"A1:A2.5", 0, 0, "RC:R[1]C.5"},
      {"\xC3\xA9"
       "A1+A1",
       0, 0,
       "\xC3\xA9"
       "A1+RC"},  // a letter before A1 makes one name
      {"", 0, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(R1C1Normalizer::Normalize(c.a1, c.row, c.column), c.r1c1) << c.a1;
  }
}

TEST(FormulaTextTests, StripPrefixesAndOperators) {
  // Prefixes match in any case, but only where a name starts and outside quotes. Two functions
  // become operators: SINGLE(...) a leading @, ANCHORARRAY(...) a trailing #. That needs the
  // closing parenthesis; without it only the prefix goes.
  const std::pair<const char*, const char*> cases[] = {
      {"_xlfn.XLOOKUP(A1,B:B,C:C)", "XLOOKUP(A1,B:B,C:C)"},
      {"_xlfn._xlws.SORT(A1:A5)", "SORT(A1:A5)"},
      {"_xlfn.LAMBDA(_xlpm.x,_xlpm.x+1)", "LAMBDA(x,x+1)"},
      {"_XLFN.CONCAT(A1)", "CONCAT(A1)"},
      {"_xlfn.SINGLE(A1)", "@A1"},
      {"_xlfn.SINGLE(A1:A3)", "@A1:A3"},
      {"SUM(_xlfn.ANCHORARRAY(A1))", "SUM(A1#)"},
      {"_xlfn.SINGLE(_xlfn.ANCHORARRAY(A1))", "@A1#"},
      {"_xlfn.SINGLE(A1", "SINGLE(A1"},
      {"\"_xlfn.X\"&'_xlfn.S'!A1", "\"_xlfn.X\"&'_xlfn.S'!A1"},
      {"my_xlfn.x+a._xlfn.b", "my_xlfn.x+a._xlfn.b"},
      {"_xludf.F(1)+_xleta.G", "F(1)+G"},
      {"SUM(A1)", "SUM(A1)"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FormulaPrefixes::Strip(in), out) << in;
}

TEST(FormulaTextTests, ExpandExternalBooks) {
  // The bracketed number counts from one, so [1] takes the first path. Numbers with no path,
  // whether 0, past the end or an empty entry like the second one here, leave the reference
  // untouched.
  const ExternalBookRefExpander::BookPaths paths = {std::string("C:\\dir\\Book.xlsx")};
  const ExternalBookRefExpander::BookPaths plain = {std::string("Book2.xlsx"), std::nullopt};
  struct Case {
    const char* in;
    const ExternalBookRefExpander::BookPaths* paths;
    const char* out;
  } cases[] = {
      {"[1]Sheet1!A1", &paths, "'C:\\dir\\[Book.xlsx]Sheet1'!A1"},
      {"'[1]My Sheet'!A1", &paths, "'C:\\dir\\[Book.xlsx]My Sheet'!A1"},
      {"'[1]It''s'!A1", &paths, "'C:\\dir\\[Book.xlsx]It''s'!A1"},
      {"[1]!Rate", &paths, "'C:\\dir\\Book.xlsx'!Rate"},
      {"SUM([1]Sheet1!A1:B2)", &paths, "SUM('C:\\dir\\[Book.xlsx]Sheet1'!A1:B2)"},
      {"[1]Sheet1!A1", &plain, "[Book2.xlsx]Sheet1!A1"},
      {"[1]!Rate", &plain, "Book2.xlsx!Rate"},
      {"[2]Sheet1!A1", &plain, "[2]Sheet1!A1"},
      {"[0]!Rate", &paths, "[0]!Rate"},
      {"[5]Sheet1!A1", &paths, "[5]Sheet1!A1"},
      {"[1]Sheet1:Sheet3!A1", &paths, "[1]Sheet1:Sheet3!A1"},
      {"Table1[Col]", &paths, "Table1[Col]"},
      {"\"[1]Sheet1!A1\"", &paths, "\"[1]Sheet1!A1\""},
      {"'unclosed [1]x!A1", &paths, "'unclosed [1]x!A1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExternalBookRefExpander::Expand(c.in, *c.paths), c.out) << c.in;
  EXPECT_EQ(ExternalBookRefExpander::Expand("[1]Sheet1!A1", {}), "[1]Sheet1!A1");

  // The opening bracket moves from before the folder to before the file name, and the given
  // separator becomes a backslash. With no folder nothing changes. With no sheet after the
  // bracket, the brackets and the unneeded quotes go.
  EXPECT_EQ(ExternalBookRefExpander::ToExcelStyle("'[C:/dir/Book.xls]Sheet1'!A1", '/'),
            "'C:\\dir\\[Book.xls]Sheet1'!A1");
  EXPECT_EQ(ExternalBookRefExpander::ToExcelStyle("[Book.xls]Sheet1!A1", '/'), "[Book.xls]Sheet1!A1");
  EXPECT_EQ(ExternalBookRefExpander::ToExcelStyle("Sheet1!A1", '/'), "Sheet1!A1");
  EXPECT_EQ(ExternalBookRefExpander::ToExcelStyle("'[x]'!A1", '/'), "x!A1");
}

TEST(FormulaTextTests, SheetNameQuoting) {
  // A name that reads as a cell needs quotes, judged by a sheet of 256 columns and 65536 rows:
  // IV65536 is its last cell, so IW1 and A65537 need none.
  const std::pair<const char*, bool> cases[] = {
      {"Sheet1", false},       {"AB12", true},     {"IV65536", true},   {"IW1", false},    {"A65537", false},
      {"1st", true},           {"My Sheet", true}, {"true", true},      {"Falsey", false}, {"a.b_c", false},
      {"\xE8\xA1\xA8", false}, {"x-y", true},      {"tab\there", true},
  };
  for (const auto& [name, quoted] : cases) EXPECT_EQ(SheetNameFormatter::NeedsQuoting(name), quoted) << name;
  EXPECT_EQ(SheetNameFormatter::Format("It's"), "'It''s'");
}

TEST(FormulaTextTests, StructuredReferencesInsideAndOutsideTheTable) {
  // Position 2, 1 on this part lies inside the table. Row 20 lies past its bounds, and the same
  // position on another sheet's part also counts as outside.
  const std::vector<TableRange> tables = {{"Table1", "xl/worksheets/sheet1.xml", 0, 10, 0, 3}};
  const std::string part = "xl/worksheets/sheet1.xml";
  // Inside the table its own name is dropped, matched in any case, and the row marker becomes @.
  // After @, a column such as Unit Price or my_col keeps its own brackets. The name stays for a
  // bare @, a column range, #All, #Headers or a sheet prefix.
  const std::pair<const char*, const char*> inside[] = {
      {"Table1[[#This Row],[Qty]]", "[@Qty]"},
      {"Table1[[#This Row],[Unit Price]]", "[@[Unit Price]]"},
      {"Table1[#This Row]", "Table1[@]"},
      {"Table1[]", "Table1"},
      {"Table1[[#This Row],[A]:[B]]", "Table1[@[A]:[B]]"},
      {"Table1[[Qty]]", "[[Qty]]"},
      {"Table1[my_col]", "[my_col]"},
      {"Table1[[#This Row],[my_col]]", "[@[my_col]]"},
      {"TABLE1[Qty]", "[Qty]"},
      {"Table1[#All]", "Table1[#All]"},
      {"Table1[[#All]]", "Table1[[#All]]"},
      {"Table1[[#Headers],[Price]]", "Table1[[#Headers],[Price]]"},
      {"Sheet1!Table1[Qty]", "Sheet1!Table1[Qty]"},
      {"SUM(Table1[Qty])*2", "SUM([Qty])*2"},
      {"\"Table1[Qty]\"", "\"Table1[Qty]\""},
      {"Table1[Col'[x]", "[Col'[x]"},
  };
  for (const auto& [in, out] : inside) EXPECT_EQ(StructuredReferences::ToDisplay(in, tables, part, 2, 1), out) << in;
  // Outside, the table name has to stay to say which table is meant, yet the row marker still
  // shortens to @.
  const std::pair<const char*, const char*> outside[] = {
      {"Table1[[#This Row],[Qty]]", "Table1[@Qty]"},
      {"Table1[Qty]", "Table1[Qty]"},
      {"Table1[[Qty]]", "Table1[[Qty]]"},
  };
  for (const auto& [in, out] : outside) {
    EXPECT_EQ(StructuredReferences::ToDisplay(in, tables, part, 20, 1), out) << in;
    EXPECT_EQ(StructuredReferences::ToDisplay(in, tables, "xl/worksheets/sheet2.xml", 2, 1), out) << in;
  }
}

TEST(FormulaTextTests, DataTableText) {
  // With the first flag set both references are written. Otherwise the second flag picks the slot
  // for the single one, before the comma when true and after it when false, and the other slot
  // stays empty.
  EXPECT_EQ(DataTableFormula::Text("A1", "B1", true, false), "TABLE(A1,B1)");
  EXPECT_EQ(DataTableFormula::Text("A1", std::nullopt, false, true), "TABLE(A1,)");
  EXPECT_EQ(DataTableFormula::Text("A1", std::nullopt, false, false), "TABLE(,A1)");
  EXPECT_EQ(DataTableFormula::Text("#REF!", std::nullopt, false, true), "TABLE(#REF!,)");
}

}  // namespace
}  // namespace Ruvex::Excel
