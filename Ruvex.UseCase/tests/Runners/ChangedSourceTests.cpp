// A source that changes between its reading and its painting is not painted
// by the plan of what was read: that copy is refused with the reason, and the
// rest of the run (the other copy, the report) goes on.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

namespace fs = std::filesystem;
using Core::Comparison::ComparisonOptions;

std::string ChangedSourceFixture(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/" + name; }

void ExpectOnlyBPaintedOf(const BookComparisonResult& result, const std::string& a, const std::string& outputDir) {
  ASSERT_EQ(result.OutputPaths.size(), 1u);
  EXPECT_NE(result.OutputPaths[0].find("b.xlsx"), std::string::npos) << result.OutputPaths[0];
  const auto& unpainted = *result.ReadDiagnostics.UnpaintedBooks();
  ASSERT_EQ(unpainted.size(), 1u);
  EXPECT_EQ(unpainted[0].Path, a);
  EXPECT_EQ(unpainted[0].Detail, Localization::Loc::Get("Excel.FileChanged"));
  EXPECT_TRUE(result.ReportPath && fs::exists(*result.ReportPath));
  for (const auto& entry : fs::directory_iterator(outputDir))
    EXPECT_EQ(entry.path().filename().string().find("a.xlsx"), std::string::npos) << entry.path();
}

// Another book saved under the source's name after the comparison read it,
// as an application's save replaces a file.
TEST(ChangedSourceTests, ASourceReplacedAfterReadingIsNotPainted) {
  Testing::TempFolder folder;
  const std::string a = folder / "a.xlsx", b = folder / "b.xlsx";
  fs::copy_file(ChangedSourceFixture("book_a.xlsx"), a);
  fs::copy_file(ChangedSourceFixture("book_b.xlsx"), b);
  const auto ctx = BookComparisonRunner::Prepare(a, b, ComparisonOptions());
  fs::copy_file(ChangedSourceFixture("book_b.xlsx"), folder / "saved.xlsx");
  fs::rename(folder / "saved.xlsx", a);
  const std::string outputDir = folder / "20261217-120000-000-k3pz";
  const auto result = BookComparisonRunner::Execute(ctx, ctx.AutoPairing, outputDir, Excel::PaintColors::Default(), {});
  ExpectOnlyBPaintedOf(result, a, outputDir);
  // Unchanged again, a run reads and paints it.
  const auto again = BookComparisonRunner::Run(a, b, ComparisonOptions(), folder / "20261217-120000-001-k3pq",
                                               Excel::PaintColors::Default(), {});
  EXPECT_EQ(again.OutputPaths.size(), 2u);
  EXPECT_TRUE(again.ReadDiagnostics.UnpaintedBooks()->empty());
}

// A protected source is painted from what its reading decrypted only while
// the file is the one read: written since (a new time, the same length), it
// is refused like any other.
TEST(ChangedSourceTests, AProtectedSourceWrittenAfterReadingIsNotPaintedFromWhatWasKept) {
  Testing::TempFolder folder;
  const std::string a = folder / "a.xlsx", b = folder / "b.xlsx";
  fs::copy_file(ChangedSourceFixture("book_a_protected.xlsx"), a);
  fs::copy_file(ChangedSourceFixture("book_b.xlsx"), b);
  const auto ctx = BookComparisonRunner::Prepare(a, b, ComparisonOptions(), std::string("pass-A-\xC3\x84"));
  fs::last_write_time(a, fs::last_write_time(a) + std::chrono::hours(1));
  const std::string outputDir = folder / "20261217-120000-000-k3pz";
  const auto result = BookComparisonRunner::Execute(ctx, ctx.AutoPairing, outputDir, Excel::PaintColors::Default(), {});
  ExpectOnlyBPaintedOf(result, a, outputDir);
}

}  // namespace
}  // namespace Ruvex::UseCase
