// Outputs that do not fit: the real program run by tests/programs/LimitedRun
// where writes fail as on a full disk (a file-size limit, EFBIG, on every
// machine; a full tmpfs, ENOSPC, where the kernel lets a test mount one). A
// painted copy that does not fit is named with the system's reason, a
// session record that does not fit fails the run with exit code 2, nothing
// half-written stays under a final name, and a result folder left empty goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "ruvex/tests/CliTestSupport.h"

namespace Ruvex::Cli {
namespace {

namespace fs = std::filesystem;
using Testing::CliSandbox;

const std::string kLimitedRun = std::string(RUVEX_TEST_PROGRAMS_DIR) + "/LimitedRun";
constexpr int kNamespaceRefused = 77;

// A book of `rows` x 6 numbers, all distinct; in the changed one every row
// has one cell one higher, so that rows and columns still pair and every
// change is a changed cell of its own (a long session record), or only one
// cell is (a short one).
std::string Book(int rows, bool everyRow, bool changed) {
  std::string data = "<sheetData>";
  for (int r = 1; r <= rows; ++r) {
    data += "<row r=\"" + std::to_string(r) + "\">";
    for (int c = 0; c < 6; ++c) {
      long value = (r * 7919L + (c + 1) * 104729L) % 1000003L;
      if (changed && c == (everyRow ? r % 6 : 1) && (everyRow || r == 10)) ++value;
      data += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(r) + "\"><v>" +
              std::to_string(value) + "</v></c>";
    }
    data += "</row>";
  }
  return Excel::Testing::ZipBytes(Excel::Testing::MinimalPackage({{"Data", data + "</sheetData>"}}));
}

struct LimitedOutcome {
  int Code = -1;
  std::string Out, Err;
};

LimitedOutcome Limited(const std::vector<std::string>& limit, const std::vector<std::string>& words) {
  std::vector<std::string> arguments = limit;
  arguments.push_back(RUVEX_CLI_EXE);
  arguments.insert(arguments.end(), words.begin(), words.end());
  const auto outcome = UseCase::ProcessRunner::Run(kLimitedRun, arguments, std::chrono::minutes(3));
  EXPECT_TRUE(outcome.Started && !outcome.TimedOut) << outcome.StdErr;
  return {outcome.ExitCode.value_or(-1), outcome.StdOut, outcome.StdErr};
}

// Every path below `folder`, relative to it, hidden ones included.
std::set<std::string> Tree(const std::string& folder) {
  std::set<std::string> paths;
  std::error_code missing;
  for (fs::recursive_directory_iterator it(folder, missing), end; !missing && it != end; it.increment(missing))
    paths.insert(fs::relative(it->path(), folder).string());
  return paths;
}

bool HasFileEnding(const std::set<std::string>& paths, const std::string& ending) {
  for (const auto& path : paths)
    if (path.ends_with(ending)) return true;
  return false;
}

class FullDiskTests : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.WriteFile("a.xlsx", "");
    sandbox_.WriteFile("b.xlsx", "");
  }
  void Pair(int rows, bool everyRow) {
    std::ofstream(sandbox_ / "a.xlsx", std::ios::binary) << Book(rows, everyRow, false);
    std::ofstream(sandbox_ / "b.xlsx", std::ios::binary) << Book(rows, everyRow, true);
  }
  std::string Results() const { return sandbox_ / "data/app.ruvex.Ruvex"; }

  CliSandbox sandbox_;
};

// Copies of some 40 KB under a limit of 16 KB; the report and the record
// (a few KB) fit.
TEST_F(FullDiskTests, APaintedCopyThatDoesNotFitNamesTheCause) {
  Pair(1000, false);
  const LimitedOutcome run =
      Limited({"--file-size-limit", "16384"}, {"--lang", "en", sandbox_ / "a.xlsx", sandbox_ / "b.xlsx"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Err.find("the highlighted workbook could not be created (File too large)"), std::string::npos)
      << run.Err;
  const auto left = Tree(Results());
  EXPECT_TRUE(HasFileEnding(left, "report.xlsx")) << run.Out;
  EXPECT_TRUE(HasFileEnding(left, "session.json"));
  EXPECT_FALSE(HasFileEnding(left, "a.xlsx"));
  EXPECT_FALSE(HasFileEnding(left, "b.xlsx"));
  for (const auto& path : left) EXPECT_EQ(fs::path(path).filename().string()[0] == '.', false) << path;
}

// A record of some 300 KB under a limit of 128 KB; the copies and the report
// fit. The run fails, says why, and gives no ID to open it by; with the
// outputs elsewhere its result folder would hold nothing and goes.
TEST_F(FullDiskTests, ASessionRecordThatDoesNotFitFailsTheRun) {
  Pair(400, true);
  const LimitedOutcome run =
      Limited({"--file-size-limit", "131072"}, {"--lang", "en", sandbox_ / "a.xlsx", sandbox_ / "b.xlsx"});
  EXPECT_EQ(run.Code, 2) << run.Err;
  EXPECT_NE(run.Err.find("Cannot save the session record (File too large): " + Results() + "/"), std::string::npos)
      << run.Err;
  EXPECT_EQ(run.Out.find("Comparison ID:"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("report.xlsx"), std::string::npos) << run.Out;
  const auto left = Tree(Results());
  EXPECT_FALSE(HasFileEnding(left, "session.json"));
  EXPECT_TRUE(HasFileEnding(left, "report.xlsx"));

  fs::remove_all(Results());
  const LimitedOutcome elsewhere = Limited({"--file-size-limit", "131072"}, {"--lang", "en", "-o", sandbox_ / "out",
                                                                             sandbox_ / "a.xlsx", sandbox_ / "b.xlsx"});
  EXPECT_EQ(elsewhere.Code, 2) << elsewhere.Err;
  // The local error log keeps why, in the work folder's logs.
  for (const auto& path : Tree(Results())) EXPECT_TRUE(path.starts_with("logs")) << path;
  EXPECT_TRUE(HasFileEnding(Tree(sandbox_ / "out"), "report.xlsx"));
}

// A full file system, where a test may mount one: the work folder on it, the
// outputs elsewhere; then the outputs on it too, where the report fails the
// run. Nothing stays behind on the full file system either way.
TEST_F(FullDiskTests, AFullDiskFailsTheRunAndLeavesNothingOnIt) {
  Pair(20, false);
  const std::string full = sandbox_ / "data";
  const std::string listing = sandbox_ / "listing.txt";
  const LimitedOutcome record = Limited({"--full-folder", full, listing}, {"--lang", "en", "-o", sandbox_ / "out",
                                                                           sandbox_ / "a.xlsx", sandbox_ / "b.xlsx"});
  if (record.Code == kNamespaceRefused) GTEST_SKIP() << "the kernel lets no test mount a file system here";
  EXPECT_EQ(record.Code, 2) << record.Err;
  EXPECT_NE(record.Err.find("(No space left on device)"), std::string::npos) << record.Err;
  EXPECT_TRUE(HasFileEnding(Tree(sandbox_ / "out"), "report.xlsx"));
  const auto read = [&] {
    std::ifstream in(listing);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  EXPECT_EQ(read().find("session.json"), std::string::npos) << read();
  EXPECT_EQ(read().find("-"), std::string::npos) << "a result folder stays: " << read();

  const LimitedOutcome outputs =
      Limited({"--full-folder", full, listing}, {"--lang", "en", sandbox_ / "a.xlsx", sandbox_ / "b.xlsx"});
  EXPECT_EQ(outputs.Code, 2) << outputs.Err;
  EXPECT_NE(outputs.Err.find("No space left on device"), std::string::npos) << outputs.Err;
  EXPECT_EQ(read().find("-"), std::string::npos) << "a result folder stays: " << read();
}

}  // namespace
}  // namespace Ruvex::Cli
