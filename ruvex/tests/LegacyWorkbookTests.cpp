// Legacy .xls workbooks compare as their .xlsx twins do, with each other and
// with a package, and their highlighted copies stay legacy workbooks.

#include <gtest/gtest.h>

#include <filesystem>

#include "ruvex/tests/CliTestSupport.h"

using Ruvex::Cli::Testing::CliSandbox;
using Ruvex::Cli::Testing::RunCli;

namespace {

std::string LegacyTwin(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/" + name; }

// The report without its first two lines, which name the files.
std::string AfterFileNames(const std::string& out) {
  // Each pass moves the start just past the next newline. For "A: x\nB: y\nrest" it goes 0, 5, 10
  // and the result is "rest". A report with fewer than two newlines gives an empty string.
  std::size_t at = 0;
  for (int line = 0; line < 2 && at != std::string::npos; ++line) {
    at = out.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? std::string() : out.substr(at);
}

}  // namespace

TEST(LegacyWorkbook, ComparesAsItsPackageTwin) {
  CliSandbox sandbox;
  const auto packages =
      RunCli(sandbox, {LegacyTwin("legacy_a.xlsx"), LegacyTwin("legacy_b.xlsx"), "--no-output-files"}, "en");
  ASSERT_EQ(packages.Code, 0) << packages.Err;
  // The package report is the yardstick for the loop below, so it must hold a real difference;
  // otherwise two reports that found nothing would match as well.
  ASSERT_NE(packages.Out.find("{differs}"), std::string::npos) << packages.Out;
  const struct {
    const char* A;
    const char* B;
  } pairs[] = {{"legacy_a.xls", "legacy_b.xls"}, {"legacy_a.xls", "legacy_b.xlsx"}, {"legacy_a.xlsx", "legacy_b.xls"}};
  for (const auto& pair : pairs) {
    const auto run = RunCli(sandbox, {LegacyTwin(pair.A), LegacyTwin(pair.B), "--no-output-files"}, "en");
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // The two lines that AfterFileNames drops are checked here in full, since they are the part
    // that differs between the pairs.
    EXPECT_EQ(run.Out.rfind("A: " + LegacyTwin(pair.A) + "\nB: " + LegacyTwin(pair.B) + "\n", 0), 0u) << run.Out;
    EXPECT_EQ(AfterFileNames(run.Out), AfterFileNames(packages.Out)) << pair.A << " " << pair.B;
  }
}

TEST(LegacyWorkbook, BothHighlightedCopiesAndTheReportAreWritten) {
  CliSandbox sandbox;
  // The -o folder receives the copies and the report, so --no-output-files must stay out of this
  // call.
  const auto run =
      RunCli(sandbox, {LegacyTwin("legacy_a.xls"), LegacyTwin("legacy_b.xls"), "-o", sandbox / "out"}, "en");
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Err.find("could not be created"), std::string::npos) << run.Err;
  EXPECT_NE(run.Out.find("\nHighlighted workbooks:\n  " + (sandbox / "out/")), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("\nComparison report:\n  "), std::string::npos) << run.Out;
  int copies = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox / "out")) {
    const std::string name = entry.path().filename().string();
    // The match is on the end of the name because a mark may stand before it. It also shows that a
    // copy keeps the .xls extension.
    if (name.ends_with("legacy_a.xls") || name.ends_with("legacy_b.xls")) {
      ++copies;
      EXPECT_NE(run.Out.find(name + "\n"), std::string::npos) << run.Out;
    }
  }
  EXPECT_EQ(copies, 2);
}
