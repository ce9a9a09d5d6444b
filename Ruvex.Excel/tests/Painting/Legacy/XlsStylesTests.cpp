/*
 * Builds small BIFF workbooks in memory and checks how XlsStyles adds, shares and merges their XF
 * records. A book is assembled record by record, read back through the compound file reader and
 * wrapped in an XlsStyleTable, which the XlsStyles under test extends. A tag byte in the XFs tells
 * whether a derived style still carries its source's formatting. The merge test works on the book
 * itself and builds its table only afterwards, so that the count reflects the renumbered records.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Legacy/XlsStyles.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"

namespace Ruvex::Excel {
namespace {

using namespace Xls::Testing;
using Xls::XlsBook;
using Xls::XlsStyleTable;
using Xls::XlsXf;

// An XF whose bytes differ by `tag` (kept in the alignment byte), with its parent.
std::string TaggedXf(std::uint8_t tag, bool style = false) {
  // Byte 7 holds the tag and byte 4 the flags, where 0x04 marks a style XF. Two XFs of the same
  // kind with equal tags are byte for byte equal, which is what the merge test relies on.
  std::string body = XlsXf::Default();
  body[7] = static_cast<char>(tag);
  if (style) body[4] = '\x04';
  return Rec(0x00E0, body);
}

// A book of `xfs` XFs (0..14 style XFs, the rest cell XFs tagged by `tags`)
// and one sheet whose cells (row k, column 0) use `cellXfs`.
XlsBook Book(std::size_t xfs, const std::vector<std::uint16_t>& cellXfs,
             const std::map<std::size_t, std::uint8_t>& tags = {}) {
  // Records are order dependent: fonts come before the XFs that refer to them, and the sheet
  // stream follows the Eof of the globals.
  std::string globals = Bof(0x0005);
  for (int i = 0; i < 4; ++i) globals += Font(false);
  for (std::size_t k = 0; k < xfs; ++k) {
    auto it = tags.find(k);
    // Without an entry in `tags` the index itself is the tag, cut to one byte, so XF 300 gets 44
    // and large books do contain equal XFs.
    globals += TaggedXf(it != tags.end() ? it->second : static_cast<std::uint8_t>(k & 0xFF), k < 15);
  }
  globals += Rec(0x0293, U16(0x8000) + std::string{'\0', '\xFF'});  // STYLE of XF 0
  globals += BoundSheet("S") + Eof();
  std::string sheet = Bof(0x0010);
  for (std::size_t k = 0; k < cellXfs.size(); ++k) sheet += Number(static_cast<int>(k), 0, 1.0, cellXfs[k]);
  sheet += Eof();
  return XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(globals + sheet)));
}

TEST(XlsStylesTests, VariantsAreSharedByStyleColourAndFont) {
  XlsBook book = Book(21, {});
  XlsStyleTable table(book);
  XlsStyles styles(table, "a.xls");
  const std::uint16_t a = styles.Filled(16, 13, false);
  EXPECT_EQ(styles.Filled(16, 13, false), a);
  EXPECT_NE(styles.Filled(16, 13, true), a);
  EXPECT_NE(styles.Filled(std::nullopt, 13, false), a);
  EXPECT_NE(styles.Dotted(16, 13), a);
  // 21 XFs plus four variants: filled, filled with red font, filled without a source, dotted. The
  // repeated call at the start added none.
  EXPECT_EQ(table.XfCount(), 25u);
  const std::string& xf = table.Xf(a);
  EXPECT_EQ(XlsXf::FillPattern(xf), 1);
  EXPECT_EQ(XlsXf::FillFore(xf), 13);
  EXPECT_EQ(XlsXf::FillBack(xf), 64);
  EXPECT_EQ(xf[7], table.Xf(16)[7]);  // the cell's own formatting is kept
  const std::string& dotted = table.Xf(styles.Dotted(16, 13));
  EXPECT_EQ(XlsXf::FillPattern(dotted), 0x11);
  EXPECT_EQ(XlsXf::FillFore(dotted), 8);
  EXPECT_EQ(XlsXf::FillBack(dotted), 13);
  const std::string& red = table.Xf(styles.Filled(16, 13, true));
  // Offset 4 of a FONT record is its colour index. The red variant therefore needs a font of its
  // own, which its XF points to.
  EXPECT_EQ(Formats::LoadU16(table.Font(XlsXf::Font(red)), 4), 10);
  EXPECT_FALSE(styles.StylesReduced());
}

TEST(XlsStylesTests, CrowdedBooksGetPlainStylesAndFullOnesAreRefused) {
  XlsBook book = Book(XlsStyles::CrowdedXfCount, {});
  XlsStyleTable table(book);
  XlsStyles styles(table, "a.xls");
  const std::uint16_t plain = styles.Filled(16, 13, false);
  EXPECT_EQ(styles.Filled(17, 13, false), plain);  // the source style is not kept
  // XF 16 was built with tag 16, so a zero here shows that its alignment byte was not copied.
  EXPECT_EQ(table.Xf(plain)[7], 0);
  EXPECT_TRUE(styles.StylesReduced());

  // At the full count even one new style is refused, and the exception carries the path given to
  // the constructor.
  XlsBook full = Book(XlsStyles::FullXfCount, {});
  XlsStyleTable fullTable(full);
  XlsStyles fullStyles(fullTable, "full.xls");
  try {
    fullStyles.Dotted(16, 13);
    FAIL();
  } catch (const WorkbookNotPaintedException& e) {
    EXPECT_EQ(e.Reason(), NotPaintedReason::TooManyStyles);
    EXPECT_EQ(e.Path(), "full.xls");
  }
}

std::vector<std::uint16_t> CellXfs(XlsBook& book, std::size_t rows) {
  std::vector<std::uint16_t> out;
  for (std::size_t r = 0; r < rows; ++r) out.push_back(book.Cells(0).CellXf(static_cast<std::uint16_t>(r), 0).value());
  return out;
}

TEST(XlsStylesTests, MergeDuplicatesRenumbersEveryReference) {
  // XFs 21..44 all used except 25; 40 equals 30; 42 equals 15; 10 unused.
  std::vector<std::uint16_t> cells;
  // Leaving 25 out makes it the one unused XF of this range. Those below 21 are unused as well,
  // yet the expected count keeps them.
  for (std::uint16_t k = 21; k < 45; ++k)
    if (k != 25) cells.push_back(k);
  XlsBook book = Book(45, cells, {{40, 30}, {42, 15}});
  XlsStyles::MergeDuplicates(book);
  XlsStyleTable table(book);
  EXPECT_EQ(table.XfCount(), 42u);  // 25, 40 and 42 gone
  std::vector<std::uint16_t> expected;
  for (std::uint16_t k : cells) {
    const std::uint16_t to = k == 40 ? 30 : k == 42 ? 15 : k;
    // An index drops by one for each removed XF below it: 44 becomes 41, 41 becomes 39, 40 first
    // maps to 30 and then becomes 29, and 42 becomes 15.
    expected.push_back(static_cast<std::uint16_t>(to - (to > 25) - (to > 40) - (to > 42)));
  }
  EXPECT_EQ(CellXfs(book, cells.size()), expected);

  // With 21 XFs there is nothing to merge, and the stream has to come out byte for byte the same.
  XlsBook small = Book(21, {20});
  const std::string before = small.WriteStream();
  XlsStyles::MergeDuplicates(small);
  EXPECT_EQ(small.WriteStream(), before);
}

}  // namespace
}  // namespace Ruvex::Excel
