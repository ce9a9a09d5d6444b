// The three-way folder and tree report: the index of folders and files with
// their three sides, change cells, conflict marks and notes, and the book
// sheets behind them; also read back by openpyxl and converted by LibreOffice.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportBuilder.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportStream.h"
#include "Ruvex.Excel/tests/Report/ReportFixtures.h"
#include "Ruvex.Excel/tests/Report/ReportSheetReader.h"
#include "Ruvex.Excel/tests/Report/ReportTestSupport.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {
namespace {

using namespace Core::Comparison::ThreeWay;
using Testing::CellAt;
using Testing::TextAt;

// Outputs of the three sides are expected below this folder as /O, /A and /B. The tests that need
// a real folder on disk replace it in their own copy of the spec.
constexpr std::string_view kTriplesWorkDir = "/results/20260101-123400-000-b4kz";

std::string TreeTripleBook(const char* side) { return std::string(RUVEX_FIXTURES_DIR) + "/paint3_" + side + ".xlsx"; }

// Compares the real fixture books, which gives the index entries a genuine comparison to build a
// book sheet from.
ThreeWayBookComparison::Ptr CompareTreeTriple() {
  // The diagnostics and the date flag are needed for the call but dropped, as only the sheets
  // matter here.
  const auto read = [](const std::string& path) {
    BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
    bool date1904 = false;
    return ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, date1904);
  };
  const auto o = read(TreeTripleBook("o")), a = read(TreeTripleBook("a")), b = read(TreeTripleBook("b"));
  ThreeWayBooks books;
  books.O = o;
  books.A = a;
  books.B = b;
  return ThreeWayBookComparator::Compare(books, {});
}

// The slash at the end of TopB is deliberate: the root row still has to show "theirs" and not an
// empty name. Tree switches the row labels, so the root reads 【A】 in a flat report and 【A1】 in a
// tree.
ThreeWayTreeReportSpec Spec(bool tree) {
  return {.TopO = "/data/origin",
          .TopA = "/data/mine",
          .TopB = "/data/theirs/",
          .WorkDir = std::string(kTriplesWorkDir),
          .Time = Testing::kFixtureTime,
          .OutputO = std::string(kTriplesWorkDir) + "/O",
          .OutputA = std::string(kTriplesWorkDir) + "/A",
          .OutputB = std::string(kTriplesWorkDir) + "/B",
          .Tree = tree};
}

const MarkSide kChanged{MarkOp::Changed, false};

// A flat folder: a book changed only in A (with its comparison), a book that
// failed with a note, a book whose origin is unreadable, a book added in B;
// then a subfolder whose files did not change.
std::vector<ThreeWayTreeReportEntry> FolderEntries(const ThreeWayBookComparison::Ptr& detail) {
  const std::string out(kTriplesWorkDir);
  std::vector<ThreeWayTreeReportEntry> entries;
  // Row 10 of the index. It is the one entry here with a comparison, so it alone gets a book
  // sheet. B's mark is empty, which makes the change one of A only.
  entries.push_back({.Depth = 0,
                     .Kind = TreeReportEntryKind::File,
                     .FileNo = 1,
                     .NameO = "book.xlsx",
                     .NameA = "book.xlsx",
                     .NameB = "book.xlsx",
                     .Mark = ThreeWayMark::Of(kChanged, {}, MarkRelation::None, MarkRelation::None),
                     .OutputO = out + "/O/book.xlsx",
                     .OutputA = out + "/A/book.xlsx",
                     .OutputB = out + "/B/book.xlsx",
                     .Detail = detail,
                     .SrcO = TreeTripleBook("o"),
                     .SrcA = TreeTripleBook("a"),
                     .SrcB = TreeTripleBook("b")});
  // This entry has a note but no mark. The builder has to take it as undecided and show "Changed?"
  // on both sides and "Conflict?" beside them.
  entries.push_back({.Depth = 0,
                     .Kind = TreeReportEntryKind::File,
                     .FileNo = 2,
                     .NameO = "broken.xlsx",
                     .NameA = "broken.xlsx",
                     .NameB = "broken.xlsx",
                     .OutputO = out + "/O/broken.xlsx",
                     .Note = "The workbook could not be compared."});
  // The paths for O and A are set although O could not be read; the index must not turn them into
  // links.
  entries.push_back({.Depth = 0,
                     .Kind = TreeReportEntryKind::File,
                     .FileNo = 3,
                     .NameO = "locked.xlsx",
                     .NameA = "locked.xlsx",
                     .NameB = "locked.xlsx",
                     .Mark = ThreeWayMarks::Unread(ThreeWayClass::ConflictUnverified),
                     .UnreadSides = {'O'},
                     .OutputO = out + "/O/locked.xlsx",
                     .OutputA = out + "/A/locked.xlsx"});
  // Only B has a name, so the other two sides have to read as "(none)".
  entries.push_back({.Depth = 0,
                     .Kind = TreeReportEntryKind::File,
                     .FileNo = 4,
                     .NameB = "new.xlsx",
                     .Mark = ThreeWayMark::OneSide(Core::Common::Side::B, MarkOp::Added, false, false),
                     .OutputB = out + "/B/new.xlsx"});
  // B's folder could not be read. That is told by VirtualSides and not by an empty name, so the
  // cell shows the reason where "(none)" would mean that there is no such folder.
  entries.push_back({.Depth = 0,
                     .Kind = TreeReportEntryKind::Folder,
                     .DirId = "2",
                     .NameO = "sub",
                     .NameA = "sub",
                     .NameB = "sub",
                     .VirtualSides = {'B'}});
  // Depth 1 puts the file under the folder before it, and both carry DirId "2". File numbers start
  // again in each folder, so its label on A's side is 【A2-1】. It has no name in B.
  entries.push_back({.Depth = 1,
                     .Kind = TreeReportEntryKind::File,
                     .DirId = "2",
                     .FileNo = 1,
                     .NameO = "same.xlsx",
                     .NameA = "same.xlsx",
                     .Mark = ThreeWayMark{}});
  return entries;
}

class ThreeWayTreeReportTest : public ::testing::Test {
 protected:
  void SetUp() override { Localization::Loc::SetLanguage("en"); }
};

// Without entries the index still has nine rows: eight frozen ones that end with the table head,
// and the root row, which is not an entry but comes from the spec.
TEST_F(ThreeWayTreeReportTest, EmptyListGivesHeaderTableHeadAndRootRow) {
  for (const bool tree : {false, true}) {
    ReportWorkbook wb = ThreeWayTreeReportBuilder::Build({}, Spec(tree));
    ASSERT_EQ(wb.Sheets().size(), 1u);
    const ReportSheet& index = wb.Sheets()[0];
    EXPECT_EQ(index.Name, "Index");
    EXPECT_EQ(index.Rows.size(), 9u);
    EXPECT_EQ(index.FrozenRows, 8);
    EXPECT_EQ(index.Scale, 45);
    EXPECT_EQ(index.Columns->size(), 18u);
    // The filter starts at the table head in row 8 and ends at the last row, here the root row.
    EXPECT_EQ(index.AutoFilter, "B8:R9");
    EXPECT_EQ(index.MergedCells, std::vector<std::string>{"E1:F1"});
    EXPECT_EQ(TextAt(index, 4, "D"), "Original:");
    EXPECT_EQ(TextAt(index, 8, "C"), " 【A】 ");
    EXPECT_EQ(TextAt(index, 8, "G"), "A's change");
    EXPECT_EQ(TextAt(index, 8, "M"), "【B】");
    // Only the labels of the root row differ between the two kinds of report; the other checks
    // hold for both.
    const std::string id = tree ? "1" : "";
    EXPECT_EQ(TextAt(index, 9, "C"), "【A" + id + "】");
    EXPECT_EQ(TextAt(index, 9, "H"), "【O" + id + "】");
    EXPECT_EQ(TextAt(index, 9, "M"), "【B" + id + "】");
    // The top folders' different names are no renaming.
    EXPECT_EQ(TextAt(index, 9, "D"), "mine");
    // Taken from "/data/theirs/", so the slash at the end is ignored.
    EXPECT_EQ(TextAt(index, 9, "N"), "theirs");
    EXPECT_EQ(TextAt(index, 9, "G"), "<blank>");
    EXPECT_EQ(TextAt(index, 9, "Q"), "");
    // The root row links to the output folder of its side, not to the compared folder
    // /data/origin.
    EXPECT_EQ(CellAt(index, 9, "H")->ExternalTarget(), std::string(kTriplesWorkDir) + "/O");
  }
}

TEST_F(ThreeWayTreeReportTest, FileRowsShowSidesChangesConflictsNotesAndLinks) {
  const auto detail = CompareTreeTriple();
  ReportWorkbook wb = ThreeWayTreeReportBuilder::Build(FolderEntries(detail), Spec(false));
  const ReportSheet& index = wb.Sheets()[0];
  // Nine rows as in an empty report and one for each of the six entries, so entry i is on row 10 +
  // i.
  ASSERT_EQ(index.Rows.size(), 15u);

  // Changed only in A: A's word links to the book sheet, B's cell is empty and unfilled.
  EXPECT_EQ(TextAt(index, 10, "J"), "【O-1】");
  EXPECT_EQ(TextAt(index, 10, "K"), "book.xlsx");
  EXPECT_EQ(TextAt(index, 10, "G"), "Changed");
  // The sheet name is a number, so it stands in quotes in the location.
  EXPECT_EQ(CellAt(index, 10, "G")->InternalTarget(), "'1'!A1");
  EXPECT_EQ(TextAt(index, 10, "L"), "");
  EXPECT_FALSE(CellAt(index, 10, "L")->InternalTarget());
  EXPECT_EQ(CellAt(index, 10, "E")->ExternalTarget(), std::string(kTriplesWorkDir) + "/A/book.xlsx");
  // Index 9 is row 10. Files directly in the top folder are grouped one level below the root row.
  EXPECT_EQ(index.Rows[9].OutlineLevel, 1);
  // A note without unread sides: unverifiable on both sides.
  EXPECT_EQ(TextAt(index, 11, "Q"), "Conflict?");
  // The note is shown word for word in the last column, so the reader learns why the row is
  // undecided.
  EXPECT_EQ(TextAt(index, 11, "R"), "The workbook could not be compared.");
  EXPECT_EQ(TextAt(index, 11, "G"), "Changed?");
  EXPECT_EQ(TextAt(index, 11, "L"), "Changed?");
  // An unreadable origin: no file links at all.
  for (const char* column : {"E", "J", "O"}) EXPECT_FALSE(CellAt(index, 12, column)->ExternalTarget()) << column;
  // The mark made for unread books gives the same words as the failed one above, though this entry
  // has no note.
  EXPECT_EQ(TextAt(index, 12, "Q"), "Conflict?");
  // Added in B.
  EXPECT_EQ(TextAt(index, 13, "F"), "(none)");
  EXPECT_EQ(TextAt(index, 13, "L"), "Added");
  // The subfolder: B's folder unreadable, no change words from unchanged files.
  EXPECT_EQ(TextAt(index, 14, "C"), "【A2】");
  // A folder is shown with the name of its side's top folder in front, "mine/sub", while files
  // show their bare names.
  EXPECT_EQ(TextAt(index, 14, "D"), "mine/sub");
  EXPECT_EQ(TextAt(index, 14, "N"), "(folder unreadable)");
  // The file below is unchanged, so the folder gets no change word from it.
  EXPECT_EQ(TextAt(index, 14, "G"), "<blank>");
  EXPECT_EQ(TextAt(index, 15, "P"), "(none)");
  // The label joins the folder's id and the file's number in it. Files of the top folder have no
  // id in front, as 【O-1】 in row 10 shows.
  EXPECT_EQ(TextAt(index, 15, "E"), "【A2-1】");
  EXPECT_EQ(index.AutoFilter, "B8:R15");

  // The root row's mark comes from the files directly under it: conflicts there.
  EXPECT_EQ(TextAt(index, 9, "Q"), "Has conflicts");

  // The index and a sheet for the one entry that has a comparison.
  ASSERT_EQ(wb.Sheets().size(), 2u);
  const ReportSheet& book = wb.Sheets()[1];
  EXPECT_EQ(book.Name, "1");
  // Goes back to the entry's own row in the index and not to its top, so the two links form a
  // pair: G10 leads to '1'!A1 and C1 leads to A10.
  EXPECT_EQ(CellAt(book, 1, "C")->InternalTarget(), "'Index'!A10");
  // The origin's path is in row 5 and not in row 4, since the link back takes the first row.
  EXPECT_EQ(TextAt(book, 5, "D"), TreeTripleBook("o"));
  // A negative depth has no place in the tree and is refused, even when no other field is set.
  EXPECT_THROW(ThreeWayTreeReportBuilder::Build({{.Depth = -1}}, Spec(false)), std::out_of_range);
}

TEST_F(ThreeWayTreeReportTest, EntriesCompareByValueAndNameEveryField) {
  // No comparison is needed, as nothing is built here; the entries are only compared and printed.
  const auto entries = FolderEntries(nullptr);
  ThreeWayTreeReportEntry copy = entries[2];
  EXPECT_EQ(copy, entries[2]);
  // One more unread side is enough to make the copies differ, so the contents of the list take
  // part in the comparison.
  copy.UnreadSides = {'O', 'A'};
  EXPECT_NE(copy, entries[2]);
  // Fields without a value are printed with nothing behind the equals sign and empty lists as [].
  // The fixed order of the names is part of what is checked.
  const std::string text = entries[3].ToString();
  EXPECT_TRUE(text.starts_with("ThreeWayTreeReportEntry { Depth = 0, Kind = File, DirId = , FileNo = 4, NameO = , "))
      << text;
  EXPECT_NE(text.find(", UnreadSides = [], VirtualSides = [], Missing = , OutputO = , "), std::string::npos) << text;
  // A folder has no mark of its own, so the field is printed empty, and a list with one side gives
  // [B].
  EXPECT_NE(entries[4].ToString().find(", Mark = , UnreadSides = [], VirtualSides = [B], "), std::string::npos);
}

TEST_F(ThreeWayTreeReportTest, SavedReportIsReadByOpenpyxlAndConvertedByLibreOffice) {
  Testing::TempFolder folder;
  ASSERT_TRUE(Testing::HasOpenpyxl((folder.path / "probe.txt").string()))
      << "python3-openpyxl is not installed: run scripts/setup";
  ASSERT_TRUE(Testing::HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  const std::string file = folder / "tree3.xlsx";
  const auto entries = FolderEntries(CompareTreeTriple());
  // Builds and writes in one call. The tree form is used, so the root cell below reads 【O1】.
  ThreeWayTreeReportBuilder::Save(file, entries, Spec(true));

  const auto dump = Testing::OpenpyxlDump({file}, folder.path);
  ASSERT_TRUE(dump.has_value()) << Testing::ReadText((folder.path / "dump.txt").string());
  const std::string out(kTriplesWorkDir);
  // Links inside the workbook leave the outside target empty, hence the two bars in a row, while
  // links to files leave the last part empty. The book sheet freezes at A19 and merges K6:K7, one
  // row lower than a sheet that stands alone, because of its link back.
  for (const std::string& line : {
           std::string("sheet|Index"),
           std::string("sheet|1"),
           std::string("freeze|Index|A9"),
           std::string("filter|Index|B8:R15"),
           std::string("merged|Index|E1:F1"),
           std::string("outline|Index|10|1"),
           std::string("cell|Index!H9|【O1】|@|0"),
           "link|Index!H9|" + out + "/O|",
           "link|Index!J10|" + out + "/O/book.xlsx|",
           std::string("link|Index!G10||'1'!A1"),
           std::string("fill|Index!G10|FFFFDCDC"),
           std::string("fill|Index!G14|FFC6E0B4"),
           std::string("fill|Index!H9|theme9~0.6"),
           std::string("red|Index!Q11"),
           std::string("link|1!C1||'Index'!A10"),
           std::string("freeze|1|A19"),
           std::string("merged|1|K6:K7"),
       }) {
    EXPECT_NE(dump->find(line + "\n"), std::string::npos) << line << " in\n" << *dump;
  }
  // No link leads to the unreadable origin's copies.
  EXPECT_EQ(dump->find("/locked.xlsx|"), std::string::npos);

  const auto rc = Testing::LibreOfficeConvert({file}, "pdf", folder.path);
  ASSERT_TRUE(rc.has_value());
  EXPECT_EQ(*rc, 0) << Testing::ReadText((folder.path / "convert-pdf.log").string());
  EXPECT_TRUE(std::filesystem::exists(folder.path / "tree3.pdf"));
}

// Binary mode and stream iterators take every byte as it is, white space included, so two archives
// can be compared exactly.
std::string ThreeWayReportBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Written while a run goes on, a row and a book sheet at a time, the report
// is the very file the builder gives for the same entries: flat and tree, a
// folder's note known only after its contents, book sheets on two levels.
TEST_F(ThreeWayTreeReportTest, StreamedReportIsTheBuildersFile) {
  const auto detail = CompareTreeTriple();
  auto entries = FolderEntries(detail);
  // The folder's note and unread side are set in the entries for the builder; the stream gets the
  // note only at the end, as a run would find it out.
  entries[4].Note = "Could not read B: The folder cannot be accessed";
  entries[4].UnreadSides = {'B'};
  // Copies the first entry with its comparison into the subfolder. This gives a second book sheet
  // on another level, and number 2 follows the unchanged file already there.
  auto deeper = entries[0];
  deeper.Depth = 1;
  deeper.DirId = "2";
  deeper.FileNo = 2;
  entries.push_back(deeper);
  for (const bool tree : {false, true}) {
    Testing::TempFolder folder;
    auto spec = Spec(tree);
    // Both ways of writing use this same folder, since its path appears in the report and would
    // make the files differ. It is created first so that the files can be written into it, and its
    // name keeps the form of a run folder.
    spec.WorkDir = (folder.path / "20260101-123400-000-b4kz").string();
    std::filesystem::create_directories(spec.WorkDir);
    ThreeWayTreeReportBuilder::Save(spec.WorkDir + "/built.xlsx", entries, spec);

    ThreeWayTreeReportStream stream(spec);
    // Remembers the index of the folder row so that its note can be added later.
    std::optional<std::size_t> open;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      auto entry = entries[i];
      const bool folderRow = entry.Kind == TreeReportEntryKind::Folder;
      // The note is withheld from the folder row here and handed over after the files below it
      // have been added.
      if (folderRow) entry.Note.reset();
      // The result of Add is the entry's position, counted from 0, and is what OpenFolder takes
      // later.
      EXPECT_EQ(stream.Add(entry), i);
      if (folderRow) open = i;
    }
    ASSERT_TRUE(open);
    // This works after the last entry because that entry lies inside the folder, at depth 1, so
    // the folder has not been closed yet.
    stream.OpenFolder(*open).Note = entries[*open].Note;
    stream.OpenFolder(*open).UnreadSides = entries[*open].UnreadSides;
    // The time is passed again on saving, as a run may only know it at the end. It has to be the
    // one in the spec, or the header would differ from the builder's.
    stream.Save(spec.WorkDir + "/streamed.xlsx", spec.Time);

    const std::string built = ThreeWayReportBytes(spec.WorkDir + "/built.xlsx");
    // Two files that could not be read would both be empty and therefore equal; the lower bound
    // rules that out.
    ASSERT_GT(built.size(), 1000u);
    // Compared as one truth value, so a failure names the kind of report and does not print two
    // whole archives.
    EXPECT_TRUE(built == ThreeWayReportBytes(spec.WorkDir + "/streamed.xlsx")) << (tree ? "tree" : "folder");
  }
}

TEST_F(ThreeWayTreeReportTest, StreamRefusesEntriesOutOfOrderAndClosedFolders) {
  Testing::TempFolder folder;
  auto spec = Spec(true);
  spec.WorkDir = (folder.path / "20260101-123400-000-b4kz").string();
  std::filesystem::create_directories(spec.WorkDir);
  ThreeWayTreeReportStream stream(spec);
  const auto entries = FolderEntries(nullptr);
  // The entry is at depth 1 while no folder has been added, so it has no parent to hang on.
  EXPECT_THROW(stream.Add(entries[5]), std::out_of_range);  // a file below no folder
  const auto at = stream.Add(entries[4]);
  stream.Add(entries[5]);
  // A file at depth 0 ends the subfolder. From here its row can no longer be changed, and asking
  // for it is a mistake in the caller's order of calls.
  stream.Add(entries[0]);
  EXPECT_THROW(stream.OpenFolder(at), std::logic_error);
}

}  // namespace
}  // namespace Ruvex::Excel::Report
