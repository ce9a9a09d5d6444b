/*
 * Checks that formula token bytes become the text a user would type, and that malformed ones
 * throw. Small helpers build the bytes in postfix order, operands before their operator; these are
 * decoded and then rendered against a link table that resolves sheets, another book and external
 * names. Cell-relative tokens need a shift to their cell between those two steps, and array
 * constants bring their values in a second byte string.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/Xls/Formula/XlsFormulaRenderer.h"
#include "Ruvex.Excel/Xls/Records/BiffRecordReader.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"

namespace Ruvex::Excel::Xls {
namespace {

using namespace Testing;

// A link table with sheets Sheet1 and "My Sheet", another book C:\dir\Book.xls
// with sheet Sheet1 and the name Rate, and the add-in function _xlfn.IFS.
XlsLinkTable Book() {
  XlsLinkTable t;
  auto add = [&](const std::string& record) {
    BiffRecordReader reader(record);
    BiffRecord r;
    if (reader.Next(r)) t.Add(r);
  };
  add(BoundSheet("Sheet1"));
  add(BoundSheet("My Sheet"));
  // Order matters from here on: a name record belongs to the book record before it, and the
  // triples of the last record (book, first sheet, last sheet) count the books from 0 in the order
  // added.
  add(Rec(0x01AE, U16(2) + U16(0x0401)));
  // The literal is split because a hex escape swallows any hex digits after it: "\x01C" would be
  // the single byte 0x1C.
  const std::string path = std::string(
      "\x01\x01"
      "C"
      "\x03"
      "dir"
      "\x03"
      "Book.xls");
  add(Rec(0x01AE, U16(1) + U16(static_cast<std::uint16_t>(path.size())) + std::string(1, '\0') + path + U16(6) +
                      std::string(1, '\0') + "Sheet1"));
  add(Rec(0x0023, U16(0) + U32(0) + std::string(1, '\x04') + std::string(1, '\0') + "Rate"));
  add(Rec(0x01AE, U16(1) + U16(0x3A01)));
  add(Rec(0x0023, U16(0) + U32(0) + std::string(1, '\x09') + std::string(1, '\0') + "_xlfn.IFS"));
  // 0: Sheet1, 1: Sheet1:My Sheet, 2: the other book's Sheet1, 3: the other book itself, 4: the add-in.
  add(Rec(0x0017, U16(5) + U16(0) + U16(0) + U16(0) + U16(0) + U16(0) + U16(1) + U16(1) + U16(0) + U16(0) + U16(1) +
                      U16(0xFFFE) + U16(0xFFFE) + U16(2) + U16(0xFFFE) + U16(0xFFFE)));
  return t;
}

std::string Render(const std::string& tokens) {
  return XlsFormulaRenderer::ToFormulaString(Book(), PtgDecoder::Decode(tokens));
}

std::string Func(std::uint16_t index) { return std::string(1, '\x41') + U16(index); }
// Unlike Func, whose token leaves the argument count to the function index, this one carries it.
// For index 255 the count includes the function's name, pushed first: 3 gives IFS with two
// arguments.
std::string FuncVar(std::uint8_t args, std::uint16_t index) {
  return std::string(1, '\x42') + std::string(1, static_cast<char>(args)) + U16(index);
}
// Rows and columns are zero-based. In a column, bit 15 makes the row relative and bit 14 the
// column, so 0xC000 is A without dollar signs and 0 is $A.
std::string Area3d(std::uint16_t ixti, int r1, int r2, std::uint16_t c1, std::uint16_t c2) {
  return std::string(1, '\x3B') + U16(ixti) + U16(static_cast<std::uint16_t>(r1)) +
         U16(static_cast<std::uint16_t>(r2)) + U16(c1) + U16(c2);
}

// Rows 0 to 65535 collapse to whole columns and columns 0 to 255 to whole rows, but a range in
// another book keeps its row numbers. A space token before a function's operands is held until its
// parenthesis is written.
TEST(XlsFormulaRendererTests, RendersAsTyped) {
  const std::string a1 = PtgRef(0, 0), b1 = PtgRef(0, 1);
  const std::string sum = std::string{'\x19', '\x10', '\0', '\0'};
  struct Case {
    std::string tokens;
    std::string text;
  } cases[] = {
      {a1 + PtgAttrSpace(0, 1) + b1 + PtgAttrSpace(0, 1) + std::string(1, '\x03'), "A1 + B1"},
      {a1 + sum, "SUM(A1)"},
      {PtgAttrSpace(2, 1) + a1 + b1 + FuncVar(2, 4), "SUM (A1,B1)"},
      {a1 + b1 + PtgAttrSpace(4, 1) + FuncVar(2, 4), "SUM(A1,B1 )"},
      {a1 + PtgAttrSpace(1, 1) + b1 + std::string(1, '\x03'), "A1+\nB1"},
      {PtgAttrSpace(6, 2) + a1, "  A1"},
      {PtgArea(0, 65535, 0xC000, 0xC002), "A:C"},
      {PtgArea(0, 65535, 0, 2), "$A:$C"},
      {PtgArea(0, 2, 0xC000, 0xC0FF), "1:3"},
      {Area3d(0, 0, 65535, 0xC000, 0xC000), "Sheet1!A:A"},
      {Area3d(2, 0, 65535, 0, 0), "'C:\\dir\\[Book.xls]Sheet1'!$A$1:$A$65536"},
      {Area3d(1, 0, 1, 0, 1), "'Sheet1:My Sheet'!$A$1:$B$2"},
      {std::string(1, '\x39') + U16(3) + U16(1) + U16(0), "'C:\\dir\\Book.xls'!Rate"},
      {a1 + std::string(1, '\x16') + b1 + FuncVar(3, 1), "IF(A1,,B1)"},
      {std::string(1, '\x39') + U16(4) + U16(1) + U16(0) + a1 + b1 + FuncVar(3, 255), "IFS(A1,B1)"},
      {std::string{'\x17', '\x03', '\0'} + "a\"b" + a1 + std::string(1, '\x08'), "\"a\"\"b\"&A1"},
      {std::string{'\x1E', '\x05', '\0'} + std::string(1, '\x13') + std::string(1, '\x14'), "-5%"},
      {std::string(1, '\x1F') + F64(0.1) + std::string{'\x1D', '\x01'} + std::string(1, '\x0B'), "0.1=TRUE"},
      {a1 + Func(24) + std::string(1, '\x15'), "(ABS(A1))"},
      {std::string{'\x1C', '\x07'}, "#DIV/0!"},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.tokens), c.text) << c.text;
}

TEST(XlsFormulaRendererTests, BrokenStacksFailWithTheirCount) {
  const std::string a1 = PtgRef(0, 0);
  try {
    Render(a1 + a1);
    FAIL();
  } catch (const XlsFormulaException& e) {
    EXPECT_STREQ(e.what(), "数式のトークン列の組み立てで項が 2 個残った");
  }
  try {
    Render(a1 + std::string(1, '\x03'));
    FAIL();
  } catch (const XlsFormulaException& e) {
    EXPECT_STREQ(e.what(), "数式のトークン列の項が足りない（2 個要るが 1 個）");
  }
  EXPECT_THROW(Render(std::string(1, '\x15')), XlsFormulaException);
  EXPECT_THROW(Render(std::string{'\x19', '\x20', '\0', '\0'}), XlsFormulaException);
  EXPECT_THROW(Render(std::string(1, '\x24') + "\x01"), XlsFormulaException);  // truncated token
  // The link table has five sheet entries, so index 9 resolves to nothing; the next case asks for
  // a defined name where the book has none.
  EXPECT_THROW(Render(std::string(1, '\x39') + U16(9) + U16(1) + U16(0)), XlsFormulaException);
  EXPECT_THROW(Render(std::string(1, '\x23') + U16(7) + U16(0)), XlsFormulaException);
  EXPECT_THROW(Render(std::string(1, '\xFF')), XlsFormulaException);
}

TEST(XlsFormulaRendererTests, SharedTokensShiftToTheirCell) {
  // ptgRefN one row up and one column left; ptgAreaN with absolute rows.
  const std::string refN = std::string(1, '\x2C') + U16(0xFFFF) + U16(0xC0FF);
  const std::string areaN = std::string(1, '\x2D') + U16(0) + U16(2) + U16(0x4000) + U16(0x4001);
  // From zero-based row 5, column 3, the offsets of -1 (0xFFFF and 0xFF) lead to row 4, column 2,
  // which is C5. The area's columns 0 and 1 move to D and E while its rows stay.
  const auto tokens = PtgDecoder::ForCell(PtgDecoder::Decode(refN + areaN + FuncVar(2, 4)), 5, 3);
  EXPECT_EQ(XlsFormulaRenderer::ToFormulaString(Book(), tokens), "SUM(C5,D$1:E$3)");
}

TEST(XlsFormulaRendererTests, ArrayConstantsAndChooseTables) {
  // The token only reserves seven bytes. The values follow in the extra data, row by row, after
  // the column and row counts, each stored less one.
  const std::string array = std::string(1, '\x60') + std::string(7, '\0');
  // Two columns, two rows: {1,"hi";TRUE,#N/A}.
  const std::string extra = std::string(1, '\x01') + U16(1) + std::string(1, '\x01') + F64(1) + std::string(1, '\x02') +
                            U16(2) + std::string(1, '\0') + "hi" + std::string{'\x04', '\x01'} + std::string(7, '\0') +
                            std::string{'\x10', '\x2A'} + std::string(7, '\0');
  EXPECT_EQ(XlsFormulaRenderer::ToFormulaString(Book(), PtgDecoder::Decode(array, extra)), "{1,\"hi\";TRUE,#N/A}");
  // A count of 2 is followed by three offsets, one more than the choices. The decoder has to step
  // over them to reach B1.
  const std::string choose = std::string{'\x19', '\x04'} + U16(2) + U16(0) + U16(0) + U16(0);
  EXPECT_EQ(Render(PtgRef(0, 0) + choose + PtgRef(0, 1) + PtgRef(0, 2) + FuncVar(3, 100)), "CHOOSE(A1,B1,C1)");
}

}  // namespace
}  // namespace Ruvex::Excel::Xls
