/*
 * Checks that reports written piecemeal, with rows and book sheets spooled to disk, equal those
 * built in memory. The stream tests feed the same entries to TreeReportBuilder::Save and to
 * TreeReportStream, then compare the two files byte by byte. The spool tests go one layer down and
 * compare sheet XML, link relations and registered styles. Entries have to reach the stream in
 * depth-first order, and a folder can be changed only while it is still open. Several tests also
 * check which files are left in the temporary folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Excel/Report/BookSheetSpool.h"
#include "Ruvex.Excel/Report/ReportRowSpool.h"
#include "Ruvex.Excel/Report/ReportWorkbook.h"
#include "Ruvex.Excel/Report/TreeReportBuilder.h"
#include "Ruvex.Excel/Report/TreeReportStream.h"
#include "Ruvex.Excel/tests/Report/TreeReportEntries.h"
#include "Ruvex.Excel/tests/TempFolder.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {
namespace {

using namespace std::chrono;
using namespace Core::Comparison;
using Testing::DifferingBook;
using Testing::FileEntry;
using Testing::FolderEntry;
using Testing::OptText;

const LocalDateTime kStreamTime = local_days{2026y / 3 / 4} + 9h + 30min;
// Puts the marks after the long text across the first 64 KiB piece.
constexpr std::size_t kBookSheetPad = 64480;

// Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
// cannot be opened gives an empty string.
std::string StreamFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tree with every kind of row: files that differ (with book sheets), are
// equal, failed or one-sided; nested, one-sided and unreadable folders; a
// folder whose files differ only below a subfolder; names that differ.
std::vector<TreeReportEntry> StreamTreeEntries() {
  std::vector<TreeReportEntry> e;
  e.push_back(FileEntry(0, "top.xlsx", "top.xlsx", TreeReportDiff::Same, "1", 1));
  e.push_back(FileEntry(0, "only.xlsx", std::nullopt, TreeReportDiff::OnlyA, "1", 2));
  e.push_back(FolderEntry(0, "x", "x", "2"));
  e.push_back(FileEntry(1, "x.xlsx", "x.xlsx", TreeReportDiff::Different, "2", 1, DifferingBook("S1")));
  // The folder's names differ between the sides, yet FolderEntry gives it the result Same, so the
  // difference is one of naming alone.
  e.push_back(FolderEntry(1, "x1", "x1b", "3"));
  e.push_back(FileEntry(2, "deep.xlsx", "deep2.xlsx", TreeReportDiff::Same, "3", 1));
  e.push_back(FileEntry(2, "bad.xlsx", "bad.xlsx", TreeReportDiff::Failed, "3", 2, nullptr, "Could not read A"));
  // Back at depth 1 after the files of x1, so this one belongs to x again. Its row comes after the
  // rows of a deeper folder, and so does its effect on the result of x.
  e.push_back(FileEntry(1, "after.xlsx", "after.xlsx", TreeReportDiff::Same, "2", 2));
  // The one folder with an error text. The file below it shares the unreadable side B.
  e.push_back(FolderEntry(0, "y", "y", "4", "Could not read B: The folder cannot be accessed"));
  e.back().VirtualSides = {'B'};
  auto virtualFile = FileEntry(1, "v.xlsx", "v.xlsx", TreeReportDiff::Failed, "4", 1, nullptr, "unreadable");
  virtualFile.VirtualSides = {'B'};
  e.push_back(virtualFile);
  e.push_back(FolderEntry(0, std::nullopt, "onlyB", "5"));
  e.push_back(FileEntry(1, std::nullopt, "b.xlsx", TreeReportDiff::OnlyB, "5", 1));
  e.push_back(FolderEntry(1, std::nullopt, "inner", "6"));
  e.push_back(FileEntry(2, std::nullopt, "b2.xlsx", TreeReportDiff::OnlyB, "6", 1));
  // A top-level file after several folders: the top folder's result depends on an entry that comes
  // last in the list.
  e.push_back(FileEntry(0, "z.xlsx", "z.xlsx", TreeReportDiff::Different, "1", 3, DifferingBook("S2")));
  return e;
}

// The parameter is the tree flag, so the same entries are written once as a plain folder report
// and once as a tree report.
class TreeReportStreamTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Localization::Loc::SetLanguage("en"); }
  Excel::Testing::TempFolder temp_;
};

TEST_P(TreeReportStreamTest, GivesTheFileTheBuilderGives) {
  const bool tree = GetParam();
  const std::string work = temp_ / "20260304-093000-000-k2mx";
  std::filesystem::create_directories(work);
  const auto entries = StreamTreeEntries();
  TreeReportBuilder::Save(
      work + "/built.xlsx", entries,
      {.TopA = "/data/A", .TopB = "/data/B/", .WorkDir = work, .Time = kStreamTime, .OutputA = "/out/A", .Tree = tree});

  // Gets the same settings as the builder. The time is missing here because the stream takes it in
  // Save.
  TreeReportStream stream("/data/A", "/data/B/", work, tree, OptText("/out/A"), std::nullopt);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TreeReportEntry entry = entries[i];
    // Runners learn a folder's error only after the entries below it.
    if (entry.Kind == TreeReportEntryKind::Folder) entry.Error.reset();
    // Add returns the entry's position in the list, which is also the handle OpenFolder expects.
    EXPECT_EQ(stream.Add(entry), i);
    if (entries[i].Kind == TreeReportEntryKind::Folder && entries[i].Error) {
      const std::size_t at = i;
      // Just the folder y comes here. It has been added without its error and is still open, so
      // the error can be put in afterwards and must show in the file as if it had been there from
      // the start.
      stream.OpenFolder(at).Error = entries[i].Error;
    }
  }
  stream.Save(work + "/streamed.xlsx", kStreamTime);

  const std::string built = StreamFileBytes(work + "/built.xlsx");
  // Two files that could not be read would compare equal as empty strings; the minimum size rules
  // that out.
  ASSERT_GT(built.size(), 1000u);
  // Comparing inside EXPECT_TRUE keeps a failure message short, where EXPECT_EQ would print both
  // binary files.
  EXPECT_TRUE(built == StreamFileBytes(work + "/streamed.xlsx"));
  // Only the two reports remain: the row file had no name.
  std::vector<std::string> names = temp_.Names();
  // The one name is the work folder. The stream object still exists at this point, so its row file
  // must be without a name even while in use, not just after cleanup.
  EXPECT_EQ(names.size(), 1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work), std::filesystem::directory_iterator()), 2);
}

INSTANTIATE_TEST_SUITE_P(FolderAndTree, TreeReportStreamTest, ::testing::Bool());

// Saves without a single Add. The top path "/" has no last folder name to show in the top folder
// row, so that case is compared as well.
TEST(TreeReportStream, EmptyRunGivesTheBuildersFile) {
  Localization::Loc::SetLanguage("en");
  Excel::Testing::TempFolder temp;
  const std::string work = temp / "20260304-093000-000-k2mx";
  std::filesystem::create_directories(work);
  TreeReportBuilder::Save(work + "/built.xlsx", {},
                          {.TopA = "/", .TopB = "/data/B", .WorkDir = work, .Time = kStreamTime});
  TreeReportStream(std::string("/"), "/data/B", work, false, std::nullopt, std::nullopt)
      .Save(work + "/streamed.xlsx", kStreamTime);
  EXPECT_TRUE(StreamFileBytes(work + "/built.xlsx") == StreamFileBytes(work + "/streamed.xlsx"));
}

TEST(TreeReportStream, RefusesWhatTheBuilderRefusesAndClosedFolders) {
  Excel::Testing::TempFolder temp;
  const std::string work = temp / "20260304-093000-000-k2mx";
  std::filesystem::create_directories(work);
  TreeReportStream stream("/a", "/b", work, true, std::nullopt, std::nullopt);
  // Three depths that fit nowhere: a negative one, a file at depth 1 with no folder open, and a
  // folder at depth 2. The calls after them succeed, so a refused entry leaves the stream usable.
  EXPECT_THROW(stream.Add(FileEntry(-1, "a", "a", TreeReportDiff::Same, "1", 1)), std::out_of_range);
  EXPECT_THROW(stream.Add(FileEntry(1, "a", "a", TreeReportDiff::Same, "1", 1)), std::out_of_range);
  EXPECT_THROW(stream.Add(FolderEntry(2, "x", "x", "2")), std::out_of_range);
  const std::size_t x = stream.Add(FolderEntry(0, "x", "x", "2"));
  stream.Add(FileEntry(1, "a", "a", TreeReportDiff::Same, "2", 1));
  // x already has a file below it but is still the open folder at depth 0, so it can be changed.
  EXPECT_NO_THROW(stream.OpenFolder(x).Error = "late");
  // A second folder at depth 0 ends x. From here on its handle is refused.
  stream.Add(FolderEntry(0, "y", "y", "3"));
  EXPECT_THROW(stream.OpenFolder(x), std::logic_error);
  // The folder "gone" was not created, so the constructor itself fails instead of a later Add or
  // Save.
  EXPECT_THROW(TreeReportStream("/a", "/b", temp / "gone/20260304-093000-000-k2mx", true, std::nullopt, std::nullopt),
               std::system_error);
}

// A differing book of `cells` changed cells, numbers and texts, so that its
// sheet has many formats and number cells besides the time.
BookComparison::Ptr ManyCellBook(const std::string& sheet, int cells) {
  auto sc = std::make_shared<SheetComparison>();
  const auto empty = std::make_shared<const std::vector<Core::Model::SheetObject>>();
  sc->Sheets = {std::make_shared<Core::Model::Sheet>(sheet, std::vector<Core::Model::Cell>{}, empty),
                std::make_shared<Core::Model::Sheet>(sheet, std::vector<Core::Model::Cell>{}, empty)};
  std::vector<CellPair> pairs;
  for (int i = 0; i < cells; ++i) {
    // Every third value is the text of a number, such as "4.500000" for i = 3; the others read
    // like "text 7".
    const std::string a = i % 3 == 0 ? std::to_string(i * 1.5) : "text " + std::to_string(i);
    // The suffix makes side B differ from side A in each pair. The second index runs from 0 to 4
    // and starts over, so the changes spread over five columns.
    pairs.push_back({Core::Model::Cell(i, i % 5, a), Core::Model::Cell(i, i % 5, a + "_x")});
  }
  sc->DiffCells = SharedList<CellPair>(std::move(pairs));
  auto book = std::make_shared<BookComparison>();
  book->SheetPairs = SharedList<SheetPairComparison>({{sheet, sheet, sc}});
  return book;
}

// Enough book sheets that their file is read back in many pieces, cutting
// texts and marks at arbitrary places; identical pairs, failed and
// one-sided files in between.
TEST(TreeReportStream, ManyBookSheetsGiveTheBuildersFile) {
  Localization::Loc::SetLanguage("en");
  Excel::Testing::TempFolder temp;
  const std::string work = temp / "20260304-093000-000-k2mx";
  std::filesystem::create_directories(work);
  std::vector<TreeReportEntry> entries;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "f" + std::to_string(i) + ".xlsx";
    // Remainder 3 has no case and adds just the differing file below. The 60 rounds give 45 other
    // files and 60 differing ones.
    switch (i % 4) {
      case 0:
        entries.push_back(FileEntry(0, name, name, TreeReportDiff::Same, "1", i + 1));
        break;
      case 1:
        entries.push_back(FileEntry(0, name, std::nullopt, TreeReportDiff::OnlyA, "1", i + 1));
        break;
      case 2:
        entries.push_back(FileEntry(0, name, name, TreeReportDiff::Failed, "1", i + 1, nullptr, "Could not read B"));
        break;
    }
    // Shares its number with the file added before it in the same round, but the numbers of the
    // differing files are distinct among themselves. The cell count runs from 5 to 41 and starts
    // again at i = 37, so the sheets vary in length.
    entries.push_back(FileEntry(0, "d" + name, "d" + name, TreeReportDiff::Different, "1", i + 1,
                                ManyCellBook("Sheet" + std::to_string(i), 5 + i % 37)));
  }
  TreeReportBuilder::Save(work + "/built.xlsx", entries,
                          {.TopA = "/data/A", .TopB = "/data/B", .WorkDir = work, .Time = kStreamTime});
  TreeReportStream stream("/data/A", "/data/B", work, false, std::nullopt, std::nullopt);
  for (const auto& entry : entries) stream.Add(entry);
  stream.Save(work + "/streamed.xlsx", kStreamTime);
  const std::string built = StreamFileBytes(work + "/built.xlsx");
  // A larger minimum than in the small tree: it makes sure the many sheets are really in the file
  // being compared.
  ASSERT_GT(built.size(), 20000u);
  EXPECT_TRUE(built == StreamFileBytes(work + "/streamed.xlsx"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work), std::filesystem::directory_iterator()), 2);
}

TEST(TreeReportStream, BookSheetSpoolFailureIsThrown) {
  Localization::Loc::SetLanguage("en");
  Excel::Testing::TempFolder temp;
  const std::string work = temp / "20260304-093000-000-k2mx";
  std::filesystem::create_directories(work);
  TreeReportStream stream("/a", "/b", work, false, std::nullopt, std::nullopt);
  // An identical pair needs no book sheet, so this call succeeds and leaves the sheet file unmade.
  stream.Add(FileEntry(0, "a.xlsx", "a.xlsx", TreeReportDiff::Same, "1", 1));
  // The sheet file is made with the first differing pair: the folder is gone by then.
  std::filesystem::remove_all(work);
  EXPECT_THROW(stream.Add(FileEntry(0, "b.xlsx", "b.xlsx", TreeReportDiff::Different, "1", 2, DifferingBook("S"))),
               std::system_error);
}

// A long text before the marks moves them across the places where the
// file is read back in pieces.
TEST(BookSheetSpool, GivesTheTextTheSheetIsWrittenAs) {
  Excel::Testing::TempFolder temp;
  const CellFormat bold = CellFormat::Parse("bold");
  const CellFormat red = CellFormat::Parse("color=FF0000 numFmt=@");
  const LocalDateTime time = kStreamTime;
  // Twelve lengths in a row, 64480 to 64491, move what follows the pad by one byte each time.
  for (std::size_t pad = kBookSheetPad; pad < kBookSheetPad + 12; ++pad) {
    // Makes the same sheet twice, differing just in the one number that stands for the time.
    auto sheetWith = [&](double timeValue) {
      ReportSheet sheet("S");
      // Texts are clipped to a cell's limit: the pad takes several.
      for (std::size_t left = pad; left > 0; left -= std::min<std::size_t>(left, 16000))
        sheet.Rows.emplace_back(0).Text(0, std::string(std::min<std::size_t>(left, 16000), 'a'), CellFormat());
      sheet.Rows.emplace_back(1).Text(1, "x", red).Number(2, timeValue, bold).Number(3, 2.5, red);
      sheet.Rows.emplace_back(0).Link(1, "file", "/x/y.xlsx", bold).LinkInternal(2, "back", "'I'!A9", red);
      return sheet;
    };
    const ReportSheet expected = sheetWith(ReportRow::ToOaSerial(time));
    // Holds 0 where the time belongs, as the time is not known until WriteAll.
    const ReportSheet spooled = sheetWith(0);
    BookSheetSpool spool(temp.path.string());
    // Points at the second cell of the second last row, the bold number in column 2. The spool has
    // to put the time there when it writes.
    spool.Add(spooled, &spooled.Rows[spooled.Rows.size() - 2].Cells()[1]);
    // Without a time cell the 0 must stay, so the second sheet is compared with the spooled one
    // itself and not with expected.
    spool.Add(spooled, nullptr);
    ASSERT_EQ(spool.Count(), 2u);

    // Both registries start from the same arguments and the same first format; otherwise the style
    // indexes in the two XML texts could not match.
    ReportStyleRegistry stylesA(1, 2, 1, 1, 176), stylesB(1, 2, 1, 1, 176);
    stylesA.Index(red);  // formats an earlier sheet registered keep their indexes
    stylesB.Index(red);
    std::vector<std::string> want;
    // Collects sheet XML and then relations for each sheet, the same order in which the spool is
    // expected to begin its parts.
    for (const ReportSheet* sheet : {&expected, &spooled}) {
      want.push_back(sheet->BuildSheetXml(stylesA, false));
      std::string rels;
      ReportWorkbook::WriteLinkRelsXml([&](const auto& visit) { sheet->ForEachExternalTarget(visit); },
                                       [&](std::string_view chunk) { rels += chunk; });
      want.push_back(rels);
    }
    std::vector<std::string> got;
    std::vector<std::pair<std::size_t, bool>> begun;
    // Beginning a part opens a new string and the chunks are appended to the last one, so a chunk
    // sent before any part had begun would have no string to go to.
    ReportWorkbook::SheetParts parts{[&](std::size_t i, bool rels) {
                                       begun.emplace_back(i, rels);
                                       got.emplace_back();
                                     },
                                     [&](std::string_view chunk) { got.back() += chunk; }, [] {}};
    spool.WriteAll(stylesB, time, parts);
    EXPECT_EQ(begun, (std::vector<std::pair<std::size_t, bool>>{{0, false}, {0, true}, {1, false}, {1, true}}));
    EXPECT_EQ(got, want);
    // Formats must also be registered in the same order, since the sheets refer to them by index.
    EXPECT_EQ(stylesA.CellFormats(), stylesB.CellFormats());
  }
  EXPECT_TRUE(temp.Names().empty());
}

TEST(ReportRowSpool, SheetWithSpooledRowsWritesAsInMemory) {
  Excel::Testing::TempFolder temp;
  const CellFormat bold = CellFormat::Parse("bold");
  const CellFormat red = CellFormat::Parse("color=FF0000 numFmt=@");
  std::vector<ReportRow> rows;
  rows.emplace_back(0).Text(0, "head", bold);
  // The cells are added out of column order, 2, 3 and then 1, and the row has a height of its own,
  // so the spool must bring back both.
  rows.emplace_back(1).Text(2, "struck", red, OptText("0-2")).Number(3, 2.5, bold).Blank(1, red);
  rows.back().Height = 30;
  rows.emplace_back(2).Link(0, "file", "/x/y.xlsx", bold).LinkInternal(4, "back", "'S'!A1", red);
  // A text cell without a text, which must not turn into something else on its way through the
  // file.
  rows.emplace_back(0).Text(1, OptText{}, CellFormat());
  // The target contains an &, which has to be escaped in XML.
  rows.emplace_back(1).Link(1, "page", "https://example.com/a?b=1&c", red);

  ReportSheet inMemory("S");
  for (const auto& row : rows) inMemory.Rows.push_back(row);
  ReportSheet spooled("S");
  // One row stays in memory and the rest go to the spool, so the sheet has to write its own rows
  // first and the spooled ones after them.
  spooled.Rows.push_back(rows[0]);
  spooled.Spool = std::make_shared<ReportRowSpool>(temp.path.string());
  spooled.Spool->Append(rows[1]);
  // Reserves the place of rows[2], whose content comes later, while the rows after it are already
  // appended.
  const std::size_t slot = spooled.Spool->AppendPlaceholder();
  for (std::size_t i = 3; i < rows.size(); ++i) spooled.Spool->Append(rows[i]);
  // Reading is refused as long as a placeholder is unfilled; otherwise a row would be missing
  // without notice.
  EXPECT_THROW(spooled.Spool->ForEach([](const ReportRow&) {}), std::logic_error);
  spooled.Spool->Fill(slot, rows[2]);
  // Counts both places: one row in memory and four in the spool.
  EXPECT_EQ(spooled.RowCount(), rows.size());
  // Level 2 occurs just in the row filled in late, so Fill must update the maximum as Append does.
  EXPECT_EQ(spooled.Spool->MaxOutlineLevel(), 2);

  ReportStyleRegistry stylesA(1, 2, 1, 1, 176), stylesB(1, 2, 1, 1, 176);
  const std::string expected = inMemory.BuildSheetXml(stylesA, true);
  std::string streamed;
  // The returned 2 matches the two external links, the file and the page. The internal link back
  // is not counted.
  EXPECT_EQ(spooled.WriteSheetXml(stylesB, true, [&](std::string_view chunk) { streamed += chunk; }), 2u);
  EXPECT_EQ(streamed, expected);
  EXPECT_EQ(stylesA.CellFormats(), stylesB.CellFormats());
  auto relsOf = [](const ReportSheet& sheet) {
    std::string rels;
    ReportWorkbook::WriteLinkRelsXml([&](const auto& visit) { sheet.ForEachExternalTarget(visit); },
                                     [&](std::string_view chunk) { rels += chunk; });
    return rels;
  };
  // Goes through the spooled sheet again after it has been written, so its rows must be readable
  // more than once.
  EXPECT_EQ(relsOf(spooled), relsOf(inMemory));
  // The spool is still held by the sheet here, so its file must have no name while it is in use.
  EXPECT_TRUE(temp.Names().empty());
}

}  // namespace
}  // namespace Ruvex::Excel::Report
