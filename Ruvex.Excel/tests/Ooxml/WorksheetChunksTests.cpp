/*
 * Checks that a worksheet part cut into chunks gives what a single pass gives: the same cells,
 * strikes, data flags, uncached formulas and links, or the same failure. ReadPart sets chunk sizes
 * and processor count through scoped overrides, builds a package around the XML and gathers the
 * outcome in a ReadResult; ExpectSame compares two of these. The case table also says whether the
 * chunks must be joined or given up, which the PartsJoined counter shows. Later tests cover when a
 * part is cut, the normal texts of numbers, the sharing of long strings, and real workbooks.
 */
#include "Ruvex.Excel/Ooxml/WorksheetChunks.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Ooxml/SharedStringTable.h"
#include "Ruvex.Excel/Ooxml/WorksheetReader.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {
namespace chunked_reads {

using Core::Common::ProcessorCount;

// The middle value is the largest a 64-bit number holds, where the chunked reads pass 0, so no
// part is large enough to be cut.
constexpr WorksheetChunks::Sizes kOnePass{std::size_t{1} << 30, ~std::uint64_t{0}, 1};

// What a read of one worksheet part gave: its cells with their data flags,
// uncached formula cells and links, or the failure it ended with.
struct ReadResult {
  std::vector<Core::Model::Cell> Cells;
  // Runs parallel to Cells: the flag at i belongs to the cell at i.
  std::vector<bool> HasData;
  std::vector<std::pair<int, int>> Uncached;
  std::vector<std::string> Links;
  std::string Failure;
};

// String 0 is plain and long, 1 has a struck run and a run that follows the cell, 2 is short.
// Indexes from 3 on do not exist, which the cases asking for strings 7 and 9 rely on. Style 0 is
// plain and style 1 struck.
BookContext Book() {
  BookContext book;
  RichText plain{"shared text that is long", nullptr};
  RichText rich{"abcdef", std::make_shared<const std::vector<RichTextRun>>(
                              std::vector<RichTextRun>{{0, 2, true}, {2, 4, std::nullopt}})};
  book.SharedStrings = std::make_shared<const std::vector<RichText>>(std::vector<RichText>{plain, rich, {"x", {}}});
  book.StrikeFlags = {false, true};
  return book;
}

ReadResult ReadPart(const std::string& xml, const WorksheetChunks::Sizes& sizes, int processors) {
  // Both overrides last until this function returns, so they must be made before the read and
  // cover the whole of it.
  const WorksheetChunks::SizesOverride chunking(sizes);
  const ProcessorCount::Override cores(processors);
  // The given XML is put in as the sheet's part, so a case controls that part down to its last
  // byte.
  const auto bytes = std::make_shared<const std::string>(
      Testing::ZipBytes(Testing::MinimalPackage({{"S", ""}}, {{"xl/worksheets/sheet1.xml", xml}})));
  const auto archive = Formats::ZipArchive::FromBytes(bytes);
  ReadResult result;
  // Declared outside the try so that links found before a failure are still compared.
  std::vector<HyperlinkElement> links;
  try {
    const WorksheetCells read = WorksheetReader::ReadCells(*archive, "xl/worksheets/sheet1.xml", Book(), false, links);
    const auto entered = read.Cells.EnteredCells();
    result.Cells.assign(entered.begin(), entered.end());
    for (const auto& cell : entered) result.HasData.push_back(read.Cells.HasData(CellTable::KeyOf(cell)));
    result.Uncached = read.Uncached;
  } catch (const std::exception& e) {
    // The type name is part of the text, so an exception of another type with the same message
    // counts as a difference.
    result.Failure = std::string(typeid(e).name()) + ": " + e.what();
  }
  for (const auto& link : links)
    result.Links.push_back(link.Ref + "|" + link.RelationshipId + "|" + link.Location + "|" + link.Tooltip);
  return result;
}

void ExpectSame(const ReadResult& expected, const ReadResult& actual, const std::string& what) {
  EXPECT_EQ(actual.Failure, expected.Failure) << what;
  // The loop indexes both lists, so their sizes must match first. ASSERT leaves just this
  // function; the caller goes on with its next read.
  ASSERT_EQ(actual.Cells.size(), expected.Cells.size()) << what;
  for (std::size_t i = 0; i < expected.Cells.size(); ++i) {
    EXPECT_EQ(actual.Cells[i], expected.Cells[i]) << what << " cell " << expected.Cells[i].ToString();
    EXPECT_EQ(actual.Cells[i].Strikes(), expected.Cells[i].Strikes()) << what << " cell " << i;
  }
  EXPECT_EQ(actual.HasData, expected.HasData) << what;
  EXPECT_EQ(actual.Uncached, expected.Uncached) << what;
  EXPECT_EQ(actual.Links, expected.Links) << what;
}

std::string Sheet(const std::string& body, const std::string& tail = "") {
  // The dimension stays A1:D40 whatever the body holds, so some cases have cells outside it, such
  // as those in column E.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") +
         Testing::kMain + "\" xmlns:r=\"" + Testing::kRel + "\"><dimension ref=\"A1:D40\"/><sheetData>" + body +
         "</sheetData>" + tail + "</worksheet>";
}

// Rows of every kind of cell the reader makes: shared (plain and rich),
// inline, long and short numbers, struck, uncached formulas, legacy arrays.
std::string MixedRows(int first, int count, bool numbered = true) {
  std::string xml;
  for (int r = first; r < first + count; ++r) {
    const std::string n = std::to_string(r);
    // Without numbers just the row's r goes; the cells keep their references.
    xml += numbered ? "<row r=\"" + n + "\" spans=\"1:4\">" : "<row>";
    // String and style both hang on r: row 3 shows string 0 struck, row 4 shows string 1 plain.
    xml += "<c r=\"A" + n + "\" t=\"s\"" + (r % 3 == 0 ? " s=\"1\"" : "") + "><v>" + std::to_string(r % 3) + "</v></c>";
    // Six decimals with eight digits joined on make a long number: row 1 stores 0.14285712345678.
    // Odd rows have the struck style.
    xml += "<c r=\"B" + n + "\" s=\"" + std::to_string(r % 2) + "\"><v>" + std::to_string(r * 1.0 / 7) +
           "12345678</v></c>";
    xml += "<c r=\"C" + n + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> text &amp; " + n + " </t></is></c>";
    if (r % 5 == 0) xml += "<c r=\"D" + n + "\"><f>A" + n + "*2</f></c>";
    // In row 7 the array covers E7:F8 and so reaches into the next row, which may lie in another
    // chunk.
    if (r % 7 == 0)
      xml += "<c r=\"E" + n + "\"><f t=\"array\" ref=\"E" + n + ":F" + std::to_string(r + 1) + "\">1</f><v>1</v></c>";
    xml += "</row>\n";
  }
  return xml;
}

const std::string kLinks =
    "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId9\" tooltip=\"t\"/><hyperlink ref=\"B2\" "
    "location=\"S!A1\"/></hyperlinks>";

// Whether a part is read in chunks: a cut in the wrong place gives up on
// them; a part whose cuts all fall in one chunk may not need any.
enum class Cut { Joined, GivenUp, Either };

struct Case {
  const char* Name;
  std::string Xml;
  Cut Chunks;
};

// Cases marked GivenUp hold something a cut could misread or that needs the rows read in order:
// row tags inside comments, CDATA or instructions, repeated or unordered rows, and errors, where
// the failure must be the one a single pass reaches first. Escaped text that merely looks like a
// row tag must not stop the joining. The second sheet data case closes and reopens the element
// from within the body that Sheet wraps.
std::vector<Case> Cases() {
  return {
      {"numbered rows, links after the data", Sheet(MixedRows(1, 40), kLinks), Cut::Joined},
      {"rows and cells without numbers",
       Sheet(MixedRows(1, 12, false) + "<row r=\"20\"><c><v>5</v></c></row>" + MixedRows(21, 5, false)), Cut::Joined},
      {"cells without numbers",
       Sheet("<row r=\"3\"><c><v>1</v></c><c t=\"inlineStr\"><is><t>b</t></is></c></row>"
             "<row r=\"4\"><c><v>2</v></c><c r=\"D4\"><v>3</v></c><c><v>4</v></c></row>"),
       Cut::Joined},
      {"cell numbers that move the row",
       Sheet("<row r=\"2\"><c r=\"A9\"><v>1</v></c></row><row><c><v>2</v></c></row>"
             "<row><c><v>3</v></c></row>"),
       Cut::Joined},
      {"a comment holding rows",
       Sheet(MixedRows(1, 5) + "<!-- <row r=\"9\"><c r=\"A9\"><v>9</v></c></row> -->" + MixedRows(10, 5)),
       Cut::GivenUp},
      {"CDATA holding a row",
       Sheet(MixedRows(1, 5) +
             "<row r=\"6\"><c r=\"A6\" t=\"inlineStr\"><is><t><![CDATA[a<row "
             "r=\"7\">b]]></t></is></c></row>" +
             MixedRows(8, 5)),
       Cut::GivenUp},
      {"a processing instruction", Sheet(MixedRows(1, 5) + "<?pi <row r=\"3\"> ?>" + MixedRows(6, 5)), Cut::GivenUp},
      {"a reference in an attribute",
       Sheet(MixedRows(1, 5) + "<row r=\"6\" x=\"&amp;\"><c r=\"A6\"><v>1</v></c></row>" + MixedRows(7, 5)),
       Cut::GivenUp},
      {"character references in text",
       Sheet(MixedRows(1, 3) +
             "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>&#x41;&lt;"
             "row&gt;</t></is></c></row>" +
             MixedRows(5, 3)),
       Cut::Joined},
      {"a repeated cell", Sheet(MixedRows(1, 5) + "<row r=\"3\"><c r=\"A3\"><v>7</v></c></row>" + MixedRows(6, 3)),
       Cut::GivenUp},
      {"rows out of order", Sheet(MixedRows(10, 5) + MixedRows(1, 5)), Cut::GivenUp},
      {"a row element outside the data",
       Sheet(MixedRows(1, 5), "<extLst><ext uri=\"u\"><row r=\"50\"><c r=\"A50\"><v>1</v></c></row></ext></extLst>"),
       Cut::GivenUp},
      {"prefixed elements",
       std::string("<x:worksheet xmlns:x=\"") + Testing::kMain +
           "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v>"
           "</x:c></x:row><x:row r=\"2\"><x:c r=\"A2\"><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>",
       Cut::Either},
      {"a second sheet data", Sheet(MixedRows(1, 3) + "</sheetData><sheetData xmlns:q=\"urn:q\">" + MixedRows(4, 3)),
       Cut::Either},
      {"a missing shared string late",
       Sheet(MixedRows(1, 8) + "<row r=\"9\"><c r=\"A9\" t=\"s\"><v>7</v></c></row>" + MixedRows(10, 3)), Cut::GivenUp},
      {"two failures, the first wins",
       Sheet(MixedRows(1, 4) + "<row r=\"5\"><c r=\"A5\" s=\"x\"><v>1</v></c></row>" + MixedRows(6, 4) +
             "<row r=\"11\"><c r=\"A11\" t=\"s\"><v>9</v></c></row>"),
       Cut::GivenUp},
      {"malformed XML late", Sheet(MixedRows(1, 8) + "<row r=\"9\"><c r=\"A9\"><v>1</c></row>" + MixedRows(10, 3)),
       Cut::GivenUp},
      {"a position past the sheet", Sheet(MixedRows(1, 4) + "<row r=\"5\"><c r=\"XFE5\"><v>1</v></c></row>"),
       Cut::GivenUp},
      {"no rows", Sheet(""), Cut::Joined},
      {"garbage after the root", Sheet(MixedRows(1, 4)) + "<x/>", Cut::GivenUp},
  };
}

// The oracle: a part read in one pass against the same part cut everywhere,
// at one and at four processors.
TEST(WorksheetChunksTests, ChunkedReadsGiveWhatOnePassGives) {
  for (const Case& c : Cases()) {
    // Four processors here too: the sizes alone keep the part whole.
    const ReadResult expected = ReadPart(c.Xml, kOnePass, 4);
    // A joined case must be a good read, or two equal failures could pass for agreement.
    if (c.Chunks == Cut::Joined) {
      EXPECT_TRUE(expected.Failure.empty()) << c.Name << ": " << expected.Failure;
    }
    // Chunks of 1 and 29 bytes are shorter than a row of MixedRows, so such steps land inside tags
    // and values; 4096 is longer than some whole parts.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{29}, std::size_t{300}, std::size_t{4096}}) {
      // With these sizes a part is cut at one processor too, which the default sizes refuse.
      for (int processors : {1, 4}) {
        // The counter grows from read to read, so what counts is the change over this one.
        const std::uint64_t before = WorksheetChunks::PartsJoined();
        const ReadResult actual = ReadPart(c.Xml, {chunk, 0, 1}, processors);
        const std::string what = std::string(c.Name) + ", chunks of " + std::to_string(chunk) + " bytes at " +
                                 std::to_string(processors) + " processors";
        ExpectSame(expected, actual, what);
        if (c.Chunks != Cut::Either) {
          EXPECT_EQ(WorksheetChunks::PartsJoined() > before, c.Chunks == Cut::Joined) << what;
        }
      }
    }
  }
}

// Small parts, one processor, and the gate's defaults read in one pass.
TEST(WorksheetChunksTests, OnlyLargePartsOnSeveralProcessorsAreCut) {
  // The default threshold is 4,194,304 bytes and belongs to the large side: one byte less is read
  // in one pass.
  const WorksheetChunks::Sizes defaults;
  EXPECT_EQ(defaults.MinPartBytes, 4u << 20);
  {
    const ProcessorCount::Override cores(8);
    EXPECT_FALSE(WorksheetChunks::Applies(defaults.MinPartBytes - 1));
    EXPECT_TRUE(WorksheetChunks::Applies(defaults.MinPartBytes));
  }
  {
    const ProcessorCount::Override cores(2);
    EXPECT_TRUE(WorksheetChunks::Applies(defaults.MinPartBytes));
  }
  const ProcessorCount::Override cores(1);
  // Size does not help at one processor: even 1 GiB stays in one pass.
  EXPECT_FALSE(WorksheetChunks::Applies(std::uint64_t{1} << 30));
}

// Numbers are stored as their normal texts, in one pass and in chunks alike:
// made normal or taken as they stand, struck or not, one after another in a
// row (each made normal in the room the one before used).
TEST(WorksheetChunksTests, NumbersReadAsTheirNormalTexts) {
  struct Number {
    const char* Stored;
    const char* Text;
  };
  // The 18-digit number is rounded to 17 digits and gets an exponent, 1e15 becomes 1E+15 while
  // 1234567890123456.0 just loses its .0, and -0 loses its sign. A value that is no number, abc,
  // is kept as it stands.
  const Number numbers[] = {
      {"96247.79571249707", "96247.79571249707"},
      {"123456789012345678", "1.2345678901234568E+17"},
      {"1.50", "1.5"},
      {"-5296.595314698374", "-5296.595314698374"},
      {"1e15", "1E+15"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"-0", "0"},
      {" 7 ", "7"},
      {"2.5E-3", "0.0025"},
      {"0.000050", "5E-05"},
      {"38017.97", "38017.97"},
      {"abc", "abc"},
      {"1234567890123456.0", "1234567890123456"},
      {"820392", "820392"},
  };
  const int count = static_cast<int>(std::size(numbers));
  std::string rows;
  // Row r starts the list at entry r, so neighbours differ from row to row: A1 holds
  // 123456789012345678 and B1 holds 1.50. The style follows the same sum r + k, which makes C1,
  // with sum 3, the first struck cell.
  for (int r = 1; r <= 6; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\">";
    for (int k = 0; k < count; ++k) {
      const std::string style = (r + k) % 3 == 0 ? " s=\"1\"" : "";
      // Odd columns say outright that they hold a number, the others leave the type out; both must
      // read alike.
      const std::string type = k % 2 ? " t=\"n\"" : "";
      rows += "<c r=\"" + Core::Model::A1::ToAddress(r - 1, k) + "\"" + type + style + "><v>" +
              numbers[(r + k) % count].Stored + "</v></c>";
    }
    rows += "</row>";
  }
  const std::string xml = Sheet(rows);
  for (const auto& [sizes, processors] : {std::pair{kOnePass, 1}, std::pair{WorksheetChunks::Sizes{29, 0, 1}, 4}}) {
    const ReadResult read = ReadPart(xml, sizes, processors);
    ASSERT_TRUE(read.Failure.empty()) << read.Failure;
    ASSERT_EQ(read.Cells.size(), static_cast<std::size_t>(6 * count));
    for (const Core::Model::Cell& cell : read.Cells) {
      // Cell rows count from 0 and the written rows from 1; adding 1 gives back the sum that chose
      // the entry and the style.
      const int r = cell.Row() + 1, k = cell.Column();
      const std::string text = numbers[(r + k) % count].Text;
      EXPECT_EQ(cell.Content(), text) << cell.ToString();
      // The texts are ASCII, so their byte size is also their length in UTF-16 units.
      const std::optional<std::string> strikes = (r + k) % 3 == 0
                                                     ? Core::Model::StrikeRanges::Whole(static_cast<int>(text.size()))
                                                     : std::optional<std::string>();
      EXPECT_EQ(cell.Strikes(), strikes) << cell.ToString();
    }
  }
}

// A book's shared strings are read once, most of them short texts the cells
// copy: one cell showing a long one (a long heading) must not keep the whole
// table alive through the run. Cells showing one long string share its text,
// in one pass and in chunks; struck ones too keep their strikes.
TEST(WorksheetChunksTests, CellsKeepTheirLongSharedStringsAloneAlive) {
  std::string rows;
  for (int r = 1; r <= 40; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\">";
    // The string index shifts with the row, so each string turns up in each column, the struck
    // third one included.
    for (int k = 0; k < 3; ++k) {
      const std::string style = k == 2 ? " s=\"1\"" : "";
      rows += "<c r=\"" + Core::Model::A1::ToAddress(r - 1, k) + "\" t=\"s\"" + style + "><v>" +
              std::to_string((r + k) % 3) + "</v></c>";
    }
    rows += "</row>";
  }
  const std::string xml = Sheet(rows);
  const auto bytes = std::make_shared<const std::string>(
      Testing::ZipBytes(Testing::MinimalPackage({{"S", ""}}, {{"xl/worksheets/sheet1.xml", xml}})));
  const auto archive = Formats::ZipArchive::FromBytes(bytes);
  for (const auto& [sizes, processors] : {std::pair{kOnePass, 1}, std::pair{WorksheetChunks::Sizes{29, 0, 1}, 4}}) {
    const WorksheetChunks::SizesOverride chunking(sizes);
    const ProcessorCount::Override cores(processors);
    std::vector<Core::Model::Cell> cells;
    // Watches the table without holding it, and stands outside the block so it can be asked after
    // book and read are gone.
    std::weak_ptr<const std::vector<RichText>> table;
    {
      BookContext book = Book();
      // Takes the long texts out before the read, so that cells can hold on to one of them without
      // the table.
      book.LongStrings = SharedStringTable::LongTexts(*book.SharedStrings);
      table = book.SharedStrings;
      std::vector<HyperlinkElement> links;
      WorksheetCells read = WorksheetReader::ReadCells(*archive, "xl/worksheets/sheet1.xml", book, false, links);
      // Moved out, so the cells outlive the block while the rest of the read ends with it.
      cells = std::move(read.Cells.Cells());
    }
    EXPECT_TRUE(table.expired()) << processors;
    ASSERT_EQ(cells.size(), 120u);
    // The first long text met sets the address; the same address in later cells proves one shared
    // text and not equal copies.
    const char* first = nullptr;
    for (const Core::Model::Cell& cell : cells) {
      const int index = (cell.Row() + 1 + cell.Column()) % 3;
      EXPECT_EQ(cell.Content(), index == 0 ? "shared text that is long" : index == 1 ? "abcdef" : "x");
      const bool struck = cell.Column() == 2;
      if (index == 0) {
        EXPECT_EQ(cell.Strikes(), struck ? Core::Model::StrikeRanges::Whole(24) : std::optional<std::string>());
        if (!first) first = cell.Content().data();
        EXPECT_EQ(cell.Content().data(), first) << cell.ToString();  // one text for all
      }
      if (index == 1) {
        // A fresh Book gives the expected strikes, since the table that was read from is gone by
        // now.
        EXPECT_EQ(cell.Strikes(), (*Book().SharedStrings)[1].EffectiveStrikes(struck)) << cell.ToString();
      }
    }
  }
}

// A shared string as long as a cell holds itself is copied into each cell;
// one byte longer, the cells showing it share one text, in one pass and in
// chunks.
TEST(WorksheetChunksTests, SharedStringsAtTheInlineRoomAreCopiedOrSharedByLength) {
  // The two lengths on either side of the limit: column A shows the one that fits, column B the
  // one past it.
  const std::string fits(Core::Model::Cell::InlineCapacity, 'f');
  const std::string past(Core::Model::Cell::InlineCapacity + 1, 'p');
  std::string rows;
  for (int r = 1; r <= 30; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\">";
    for (int k = 0; k < 2; ++k)
      rows += "<c r=\"" + Core::Model::A1::ToAddress(r - 1, k) + "\" t=\"s\"><v>" + std::to_string(k) + "</v></c>";
    rows += "</row>";
  }
  const auto bytes = std::make_shared<const std::string>(
      Testing::ZipBytes(Testing::MinimalPackage({{"S", ""}}, {{"xl/worksheets/sheet1.xml", Sheet(rows)}})));
  const auto archive = Formats::ZipArchive::FromBytes(bytes);
  for (const auto& [sizes, processors] : {std::pair{kOnePass, 1}, std::pair{WorksheetChunks::Sizes{29, 0, 1}, 4}}) {
    const WorksheetChunks::SizesOverride chunking(sizes);
    const ProcessorCount::Override cores(processors);
    BookContext book;
    book.SharedStrings =
        std::make_shared<const std::vector<RichText>>(std::vector<RichText>{{fits, nullptr}, {past, nullptr}});
    book.LongStrings = SharedStringTable::LongTexts(*book.SharedStrings);
    std::vector<HyperlinkElement> links;
    WorksheetCells read = WorksheetReader::ReadCells(*archive, "xl/worksheets/sheet1.xml", book, false, links);
    const std::vector<Core::Model::Cell> cells = std::move(read.Cells.Cells());
    ASSERT_EQ(cells.size(), 60u) << processors;
    for (const Core::Model::Cell& cell : cells) {
      // A copied text lies within the cell object's own bytes; a shared one has the very address
      // of the book's long string, which is still alive here.
      const char* data = cell.Content().data();
      const auto* inside = reinterpret_cast<const char*>(&cell);
      if (cell.Column() == 0) {
        EXPECT_EQ(cell.Content(), fits);
        EXPECT_TRUE(data >= inside && data < inside + sizeof(cell)) << cell.ToString();
      } else {
        EXPECT_EQ(cell.Content(), past);
        EXPECT_EQ(data, (*book.LongStrings[1]).data()) << cell.ToString();
      }
    }
  }
}

// Real workbooks, as spreadsheet applications and openpyxl write them.
TEST(WorksheetChunksTests, FixtureBooksReadAlikeInChunks) {
  for (const char* name : {"values.xlsx", "richtext.xlsx", "formulas.xlsx", "dates1904.xlsx", "dates_iso.xlsx",
                           "strict.xlsx", "paint_pair_a.xlsx", "paint3_b.xlsx", "charts_openpyxl.xlsx"}) {
    // The overrides end with each call, so the one-pass read and the chunked ones do not affect
    // each other.
    auto read = [&](const WorksheetChunks::Sizes& sizes, int processors) {
      const WorksheetChunks::SizesOverride chunking(sizes);
      const ProcessorCount::Override cores(processors);
      BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
      bool uses1904 = false;
      return ExcelReader::ReadSheets(Testing::Fixture(name), false, std::nullopt, diagnostics, uses1904);
    };
    const auto expected = read(kOnePass, 4);
    for (int processors : {1, 4}) {
      // Chunks of 37 bytes and a least size of 0 put small parts through the cutting too.
      const auto actual = read({37, 0, 1}, processors);
      ASSERT_EQ(actual.size(), expected.size()) << name;
      for (std::size_t s = 0; s < expected.size(); ++s) {
        EXPECT_EQ(actual[s]->Cells(), expected[s]->Cells()) << name << " sheet " << s;
        EXPECT_EQ(actual[s]->UncachedFormulaCells(), expected[s]->UncachedFormulaCells()) << name << " sheet " << s;
      }
    }
  }
}

}  // namespace chunked_reads
}  // namespace
}  // namespace Ruvex::Excel
