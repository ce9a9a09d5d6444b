// Hostile workbooks end in a workbook error naming the file and the part,
// with bounded work: zip bombs and crowded start tags; parts of millions of
// tiny items stop at the read's memory budget, refused as soon as their size
// projects past it.

#include <gtest/gtest.h>

#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/Common/Platform/MemoryProbe.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/tests/HostileInputs.h"
#include "Ruvex.Excel/tests/PeakMemory.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Localization::Loc;
using Testing::TempFolder;

class HostileInputTests : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Loc::Language();
    Loc::SetLanguage("en");
  }
  void TearDown() override { Loc::SetLanguage(saved_); }

  // The reason of the workbook error that reading `bytes` as a file raises.
  std::string Refusal(const std::string& bytes) {
    const std::string path = dir_.File("book" + std::to_string(++n_) + ".xlsx", bytes);
    try {
      BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
      bool uses1904 = false;
      ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904);
    } catch (const WorkbookFileException& e) {
      EXPECT_EQ(e.Path(), path);
      return e.Reason();
    }
    ADD_FAILURE() << "read without a failure";
    return {};
  }

  std::string saved_;
  TempFolder dir_;
  int n_ = 0;
};

const std::string kSheetPart = "xl/worksheets/sheet1.xml";

TEST_F(HostileInputTests, ZipBombsAreCorruptParts) {
  const std::string corrupt = Loc::Format("Excel.CorruptPartXml", kSheetPart);
  // Declaring its true size, over the limit; declaring 4096 bytes; declaring
  // its true size, far tighter packed than any real part.
  EXPECT_EQ(Refusal(Testing::PackageWithDeflatedSheet(Testing::BlankWorksheet(4 << 20), 5ull << 30)), corrupt);
  EXPECT_EQ(Refusal(Testing::PackageWithDeflatedSheet(Testing::BlankWorksheet(64 << 20), 4096)), corrupt);
  EXPECT_EQ(Refusal(Testing::PackageWithDeflatedSheet(Testing::BlankWorksheet(300 << 20))), corrupt);
}

TEST_F(HostileInputTests, CrowdedStartTagsAreCorruptParts) {
  const std::string corrupt = Loc::Format("Excel.CorruptPartXml", kSheetPart);
  for (const bool declarations : {true, false}) {
    const auto parts =
        Testing::MinimalPackage({{"Sheet1", ""}}, {{kSheetPart, Testing::CrowdedTagWorksheet(100000, declarations)}});
    EXPECT_EQ(Refusal(Testing::ZipBytes(parts)), corrupt) << declarations;
  }
}

TEST_F(HostileInputTests, MemoryBombsStopAtTheReadBudget) {
  const std::uint64_t limit = 16u << 20;
  const Formats::ReadBudget::LimitOverride small(limit);
  const auto sharedStrings = [] {
    auto parts = Testing::MinimalPackage({{"Sheet1", ""}});
    return Testing::PackageWithDeflatedPart(parts, "xl/sharedStrings.xml", Testing::TinySharedStrings(1u << 20));
  }();
  const std::string wideRows = Testing::PackageWithDeflatedSheet(Testing::WideRowsWorksheet(128));
  for (const std::string* bytes : {&sharedStrings, &wideRows}) {
    const std::string path = dir_.File("bomb" + std::to_string(++n_) + ".xlsx", *bytes);
    BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
    bool uses1904 = false;
    try {
      ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904);
      ADD_FAILURE() << "read without a failure";
    } catch (const Core::Common::InsufficientMemoryException& e) {
      // Refused at the budget: what was counted never passed it.
      EXPECT_LE(e.Available(), limit);
      EXPECT_GT(e.Requested(), e.Available());
    }
  }
  // An ordinary workbook reads under the same budget.
  const auto parts =
      Testing::MinimalPackage({{"Sheet1", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"}});
  const std::string path = dir_.File("plain.xlsx", Testing::ZipBytes(parts));
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  EXPECT_EQ(ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904).size(), 1u);
}

// What a refused memory bomb really took: the peak resident memory above
// what the process held before the read, against the budget. Each budget
// lets the items' vector last double just under it, the worst case for a
// count of the items alone, which doubling takes half as much again over.
TEST_F(HostileInputTests, MemoryBombsAreRefusedBeforeTheirMemoryPassesTheBudget) {
  struct Bomb {
    const char* name;
    std::string bytes;
    std::uint64_t budget;
  };
  const Bomb bombs[] = {
      {"shared strings",
       Testing::PackageWithDeflatedPart(Testing::MinimalPackage({{"Sheet1", ""}}), "xl/sharedStrings.xml",
                                        Testing::TinySharedStrings(8u << 20)),
       64u << 20},
      {"wide rows", Testing::PackageWithDeflatedSheet(Testing::WideRowsWorksheet(400)), 60u << 20},
  };
  for (const Bomb& bomb : bombs) {
    const Formats::ReadBudget::LimitOverride small(bomb.budget);
    const std::string path = dir_.File("bomb" + std::to_string(++n_) + ".xlsx", bomb.bytes);
    Testing::ResetPeak();
    const long before = Testing::PeakResidentKb();
    ASSERT_GT(before, 0) << "the peak resident memory cannot be read";
    BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
    bool uses1904 = false;
    EXPECT_THROW(ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904),
                 Core::Common::InsufficientMemoryException)
        << bomb.name;
    // The kernel sums its threads' resident counts late, so a read that grew
    // little may show a peak just under the one before it: no growth.
    const long after = Testing::PeakResidentKb();
    const std::uint64_t grown = after > before ? static_cast<std::uint64_t>(after - before) << 10 : 0;
    // A quarter over leaves room for the reader's buffers and the
    // allocator's slack; counting the items alone took half as much again.
    EXPECT_LE(grown, bomb.budget + bomb.budget / 4) << bomb.name << ": " << (grown >> 20) << " MiB";
  }
}

// Bombs that pass the zip gates are refused by what their size projects, long
// before their reading has spent the budget: shared strings before their part
// is inflated, cells within the first block of theirs, read in one pass or in
// chunks.
TEST_F(HostileInputTests, MemoryBombsAreRefusedByTheirProjectionEarly) {
  // 352 MiB available: a budget of 288 MiB.
  const Core::Common::MemoryGuard::AvailableOverride available(352ull << 20);
  struct Bomb {
    const char* name;
    std::string bytes;
  };
  const Bomb bombs[] = {
      // 8.4 million strings (109 MB): 400 MB of strings.
      {"shared strings",
       Testing::PackageWithDeflatedPart(Testing::MinimalPackage({{"Sheet1", ""}}), "xl/sharedStrings.xml",
                                        Testing::TinySharedStrings(8u << 20))},
      // 6.7 million cells (100 MB): 160 MB of cells, and more again to compare them.
      {"number cells", Testing::PackageWithDeflatedSheet(Testing::WideRowsWorksheet(408))},
  };
  for (const Bomb& bomb : bombs) {
    const std::string path = dir_.File("bomb" + std::to_string(++n_) + ".xlsx", bomb.bytes);
    for (const int processors : {1, 4}) {
      const Core::Common::ProcessorCount::Override cores(processors);
      const Formats::ReadBudget::Scope scope;
      const auto budget = Formats::ReadBudget::Current();
      ASSERT_EQ(budget->Limit(), 288ull << 20);
      BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
      bool uses1904 = false;
      EXPECT_THROW(ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, uses1904),
                   Core::Common::InsufficientMemoryException)
          << bomb.name << " at " << processors;
      EXPECT_LT(budget->Charged(), budget->Limit() / 4) << bomb.name << " at " << processors;
    }
  }
}

// What a book's cells count against the budget includes what comparing them
// will take: a sheet whose cells fit the budget, but not with their
// comparison, is refused.
TEST_F(HostileInputTests, CellsCountWhatComparingThemWillTake) {
  // 590,000 cells (8.8 MB): 16 MB of cells.
  const std::string path = dir_.File("cells.xlsx", Testing::PackageWithDeflatedSheet(Testing::WideRowsWorksheet(36)));
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  {
    const Formats::ReadBudget::LimitOverride small(24u << 20);
    EXPECT_THROW(ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, uses1904),
                 Core::Common::InsufficientMemoryException);
  }
  const Formats::ReadBudget::LimitOverride room(64u << 20);
  const Formats::ReadBudget::Scope scope;
  const auto sheets = ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, uses1904);
  ASSERT_EQ(sheets.size(), 1u);
  const std::uint64_t cells = sheets[0]->Cells().size();
  EXPECT_EQ(cells, 36u * 16384u);
  EXPECT_GE(Formats::ReadBudget::Current()->Charged(),
            cells * (sizeof(Core::Model::Cell) + Formats::ReadBudget::ComparisonBytesPerCell));
}

// The budget is what the machine can give now, less a tenth kept free: the
// kernel's available memory, or the room under a cgroup limit when that is
// lower.
TEST_F(HostileInputTests, ReadBudgetFollowsTheMemoryTheMachineCanGiveNow) {
  using Core::Common::Platform::CgroupMemory;
  using Core::Common::Platform::MemoryFigures;
  using Core::Common::Platform::MemoryProbe;
  constexpr std::uint64_t GiB = 1ull << 30;
  struct Case {
    const char* what;
    MemoryFigures figures;
    std::uint64_t limit;
  };
  const Case cases[] = {
      {"most of the machine free", {20 * GiB, 24 * GiB, std::nullopt}, 18 * GiB},
      {"a cgroup of 4 GiB, 1 GiB used", {20 * GiB, 24 * GiB, CgroupMemory{4 * GiB, GiB}}, 3 * GiB - 3 * GiB / 10},
      {"a cgroup with more room than the machine",
       {2 * GiB, 24 * GiB, CgroupMemory{8 * GiB, GiB}},
       2 * GiB - 2 * GiB / 10},
      {"a little free", {300ull << 20, 24 * GiB, std::nullopt}, 236ull << 20},
      {"nothing free", {0, 24 * GiB, std::nullopt}, Formats::ReadBudget::MinimumLimit},
  };
  for (const Case& c : cases) {
    const MemoryProbe::Override probe(c.figures);
    EXPECT_EQ(Formats::ReadBudget::DefaultLimit(), c.limit) << c.what;
    const Formats::ReadBudget::Scope scope;
    EXPECT_EQ(Formats::ReadBudget::Current()->Limit(), c.limit) << c.what;
  }
}

}  // namespace
}  // namespace Ruvex::Excel
