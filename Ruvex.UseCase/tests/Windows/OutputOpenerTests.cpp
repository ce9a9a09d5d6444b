/*
 * Pins down how finished outputs reach the user's default application: which open and arrange
 * calls are made and in what order, what the opener program is given, and which exceptions count
 * as a failed open. The selection tests pass in recording callbacks, so no process starts there.
 * The end-to-end tests put a fake xdg-open on PATH and compare its log with absolute paths. PATH
 * belongs to the whole process, so each test that changes it puts the old value back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.UseCase/Platform/ChildProcess.h"
#include "Ruvex.UseCase/Platform/DefaultOpener.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"
#include "Ruvex.UseCase/Windows/WindowArranger.h"
#include "Ruvex.UseCase/Windows/WindowPlatform.h"
#include "Ruvex.UseCase/tests/ProcessTestSupport.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::UseCase::Testing;
using namespace std::chrono_literals;
using Paths = std::vector<std::string>;
using std::nullopt;
using std::optional;
using std::string;

namespace {

// Every action call as one line: "open X" or "arrange first|second|report" with "-" for none.
struct Calls {
  // The actions returned below capture this object and append here, so a Calls must stay in place
  // while they are in use. One shared log also keeps the order between open and arrange calls.
  std::vector<string> log;
  OutputOpener::OpenFile Open() {
    return [this](const string& p) { log.push_back("open " + p); };
  }
  OutputOpener::Arrange Arrange() {
    return [this](const string& first, const optional<string>& second, const optional<string>& report) {
      log.push_back("arrange " + first + "|" + second.value_or("-") + "|" + report.value_or("-"));
    };
  }
  OutputOpener::ArrangeThreeWay Arrange3() {
    return [this](const optional<string>& l, const optional<string>& c, const optional<string>& r,
                  const optional<string>& report) {
      log.push_back("arrange " + l.value_or("-") + "|" + c.value_or("-") + "|" + r.value_or("-") + "|" +
                    report.value_or("-"));
    };
  }
};

// Puts tests/fakes first on PATH, so that xdg-open is the fake, which logs to a scratch file.
class FakeXdgOpen {
 public:
  // PATH must be set, as a string cannot be built from null. The folder of the fake goes in front
  // and the old PATH stays behind it, so other programs are still found.
  FakeXdgOpen() : oldPath_(::getenv("PATH")) {
    const string fakes = std::filesystem::path(FakeProgram("xdg-open")).parent_path().string();
    ::setenv("PATH", (fakes + ":" + oldPath_).c_str(), 1);
    ::setenv("FAKE_OPENER_LOG", (dir_ / "log").c_str(), 1);
  }
  ~FakeXdgOpen() { ::setenv("PATH", oldPath_.c_str(), 1); }

  // Splits the log into one entry per line; the tests expect one line per opener run, in the order
  // the runs logged.
  std::vector<string> Lines() const {
    std::vector<string> lines;
    std::istringstream in(ReadText(dir_ / "log"));
    for (string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Opens through the real opener, then waits for the detached fake to log
  // it, so the log keeps the order of the calls.
  OutputOpener::OpenFile Open() {
    // Counts the lines, starts the opener and polls until the count changes. After five seconds it
    // gives up without throwing, so a fake that never logs shows up as a missing line in the
    // caller's comparison.
    return [this](const string& path) {
      const auto before = Lines().size();
      OutputOpener::OpenWithDefaultApp(path);
      const auto end = std::chrono::steady_clock::now() + 5s;
      while (Lines().size() == before && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    };
  }

 private:
  // A copy, because the text getenv points to may change once setenv is called.
  string oldPath_;
  TempFolder dir_;
};

// Builds the log line expected for a relative path: in folder /w, "a.xlsx" becomes "/w/a.xlsx"
// followed by the byte 0x1f. The current folder must be the same when the file is opened and when
// this runs.
string Absolute(const string& relative) { return (std::filesystem::current_path() / relative).string() + "\x1f"; }

}  // namespace

// Arranging needs one or two targets and an arrange action; the report then travels in the same
// call. Three targets, or no action, give single opens with the report last. With no targets, or
// with showPainted off, the report is opened alone even though an arrange action is there.
TEST(OutputOpener, AutoOpenArrangesOneOrTwoTargetsAndOpensTheRestOneByOne) {
  struct Case {
    bool showPainted;
    Paths targets;
    bool showReport;
    // Shown only if showReport is also true: with "r" but showReport off, the arrange call gets
    // "-" in the report's place.
    optional<string> report;
    bool withArrange;
    std::vector<string> calls;
  } cases[] = {
      {true, {"a", "b"}, true, "r", true, {"arrange a|b|r"}},
      {true, {"a"}, true, "r", true, {"arrange a|-|r"}},
      {true, {"a", "b"}, false, "r", true, {"arrange a|b|-"}},
      {true, {"a", "b", "c"}, true, "r", true, {"open a", "open b", "open c", "open r"}},
      {false, {"a", "b"}, true, "r", true, {"open r"}},
      {true, {}, true, "r", true, {"open r"}},
      {true, {"a", "b"}, true, "r", false, {"open a", "open b", "open r"}},
      {true, {"a"}, true, nullopt, false, {"open a"}},
      {true, {"a"}, false, "r", false, {"open a"}},
  };
  for (const auto& c : cases) {
    Calls calls;
    // An empty function stands for a system that cannot arrange and selects the one-by-one path.
    OutputOpener::AutoOpen(c.showPainted, c.targets, c.showReport, c.report, calls.Open(),
                           c.withArrange ? calls.Arrange() : OutputOpener::Arrange{});
    EXPECT_EQ(calls.log, c.calls) << c.targets.size() << " targets, arrange " << c.withArrange;
  }
}

// The two orders differ: arranging passes the files in screen order A, O, B, while single opens go
// O, A, B. A missing O stays as an empty middle argument when arranging, but is skipped when
// opening.
TEST(OutputOpener, ThreeWayArrangesAOBButOpensOAB) {
  struct Case {
    optional<string> o, a, b;
    bool showPainted, withArrange;
    std::vector<string> calls;
  } cases[] = {
      {"o", "a", "b", true, true, {"arrange a|o|b|r"}},
      {nullopt, "a", "b", true, true, {"arrange a|-|b|r"}},
      {"o", "a", "b", true, false, {"open o", "open a", "open b", "open r"}},
      {"o", nullopt, "b", true, false, {"open o", "open b", "open r"}},
      {nullopt, nullopt, nullopt, true, true, {"open r"}},
      {"o", "a", "b", false, true, {"open r"}},
  };
  for (const auto& c : cases) {
    Calls calls;
    OutputOpener::AutoOpenThreeWay(
        {.ShowPainted = c.showPainted,
         .O = c.o,
         .A = c.a,
         .B = c.b,
         .ShowReport = true,
         .ReportPath = "r",
         .Open = calls.Open(),
         .ArrangeSideBySide = c.withArrange ? calls.Arrange3() : OutputOpener::ArrangeThreeWay{}});
    EXPECT_EQ(calls.log, c.calls);
  }
}

// An exception from the open action is passed on: "a" is opened, "b" throws, and neither "c" nor
// the report follows. An empty open action is rejected as an invalid argument.
TEST(OutputOpener, ActionFailuresReachTheCallerAndStopTheRest) {
  std::vector<string> opened;
  // Throws before recording, so the list holds only files that were really opened.
  const auto failOnB = [&](const string& p) {
    if (p == "b") throw std::runtime_error("locked");
    opened.push_back(p);
  };
  EXPECT_THROW(OutputOpener::AutoOpen(true, {"a", "b", "c"}, true, "r", failOnB), std::runtime_error);
  EXPECT_EQ(opened, (Paths{"a"}));
  EXPECT_THROW(OutputOpener::AutoOpen(true, {"a"}, true, "r", {}), std::invalid_argument);
  EXPECT_THROW(
      OutputOpener::AutoOpenThreeWay(
          {.ShowPainted = true, .O = "o", .A = "a", .B = "b", .ShowReport = true, .ReportPath = "r", .Open = {}}),
      std::invalid_argument);
}

// A root counts when it is given; nullopt drops out without leaving a gap, and A comes before B.
TEST(OutputOpener, ExistingRootsKeepsTheGivenOnesAThenB) {
  EXPECT_EQ(OutputOpener::ExistingRoots("/ra", "/rb"), (Paths{"/ra", "/rb"}));
  EXPECT_EQ(OutputOpener::ExistingRoots(nullopt, "/rb"), (Paths{"/rb"}));
  EXPECT_EQ(OutputOpener::ExistingRoots(nullopt, nullopt), Paths{});
}

// filesystem_error and ios_base::failure both derive from system_error, which itself derives from
// runtime_error. The plain runtime_error must therefore be refused, or unrelated errors would pass
// as failed opens.
TEST(OutputOpener, IsOpenFailureAcceptsOnlySystemAndIoErrors) {
  EXPECT_TRUE(OutputOpener::IsOpenFailure(ProcessStartError(ENOENT, "xdg-open: No such file or directory")));
  EXPECT_TRUE(OutputOpener::IsOpenFailure(
      std::filesystem::filesystem_error("open", std::make_error_code(std::errc::permission_denied))));
  EXPECT_TRUE(OutputOpener::IsOpenFailure(std::ios_base::failure("read")));
  EXPECT_FALSE(OutputOpener::IsOpenFailure(std::runtime_error("other")));
  EXPECT_FALSE(OutputOpener::IsOpenFailure(std::invalid_argument("path")));
}

// Made absolute, a name such as "-rf.xlsx" starts with a slash and cannot be read as an option by
// the opener. The opener program itself is also named by its full path.
TEST(OutputOpener, TheOpenerGetsOneAbsolutePath) {
  const auto info = OutputOpener::StartInfoFor("-rf.xlsx");
  EXPECT_EQ(info.File.front(), '/');
  EXPECT_EQ(info.Arguments, (Paths{(std::filesystem::current_path() / "-rf.xlsx").string()}));
  EXPECT_THROW(OutputOpener::StartInfoFor(""), std::invalid_argument);
}

TEST(OutputOpener, AWebAddressReachesTheOpenerUnchanged) {
  EXPECT_EQ(OutputOpener::StartInfoFor("https://example.org/notes?v=2").Arguments,
            Paths{"https://example.org/notes?v=2"});
  // A colon alone does not make an address: "file:x.xlsx" is taken as a file name in the current
  // folder.
  EXPECT_EQ(OutputOpener::StartInfoFor("file:x.xlsx").Arguments,
            Paths{(std::filesystem::current_path() / "file:x.xlsx").string()});
}

TEST(OutputOpener, OneByOneTheFakeXdgOpenSeesOABAndTheReportAsAbsolutePaths) {
  FakeXdgOpen xdg;
  OutputOpener::AutoOpenThreeWay({.ShowPainted = true,
                                  .O = "【ab12】【O】o.xlsx",
                                  .A = "【ab12】【A】a.xlsx",
                                  .B = "-b.xlsx",
                                  .ShowReport = true,
                                  .ReportPath = "レポート.xlsx",
                                  .Open = xdg.Open()});
  EXPECT_EQ(xdg.Lines(), (Paths{Absolute("【ab12】【O】o.xlsx"), Absolute("【ab12】【A】a.xlsx"), Absolute("-b.xlsx"),
                                Absolute("レポート.xlsx")}));
  // The detached openers must not remain as children of the test process.
  EXPECT_TRUE(HasNoChildren());
}

TEST(OutputOpener, WithoutWindowControlTheArrangerOpensThroughXdgOpenAndSaysSo) {
  if (WindowPlatform::Current() != nullptr) GTEST_SKIP() << "this system arranges windows";
  FakeXdgOpen xdg;
  // Waiting on the future first means that all opens are done before the log is read. False says
  // that nothing was arranged, although every file was opened.
  EXPECT_FALSE(WindowArranger::ArrangeAsync("a.xlsx", "b.xlsx", "r.xlsx", xdg.Open()).get());
  EXPECT_EQ(xdg.Lines(), (Paths{Absolute("a.xlsx"), Absolute("b.xlsx"), Absolute("r.xlsx")}));
}

TEST(OutputOpener, AMissingOpenerIsAnOpenFailure) {
  // Whatever this machine has installed: an opener that is not there.
  TempFolder dir;
  auto info = OutputOpener::StartInfoFor("a.xlsx");
  // Only the program path is replaced; nothing is created in the new folder, so the start must
  // fail.
  info.File = dir / "xdg-open";
  try {
    OutputOpener::StartOpener(info);
    ADD_FAILURE() << "no failure";
  } catch (const std::exception& e) {
    EXPECT_TRUE(OutputOpener::IsOpenFailure(e)) << e.what();
  }
  EXPECT_TRUE(HasNoChildren());
}

TEST(OutputOpener, WithoutXdgOpenOnThePathTheOpenerIsTheUsualOne) {
  // So that a failure to start it names a program the user can install.
  const string oldPath = ::getenv("PATH");
  ::setenv("PATH", "/nonexistent", 1);
  // Looked up while PATH leads nowhere; PATH is restored before the check, so a failed expectation
  // cannot leave it changed.
  const string opener = DefaultOpenerProgram();
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(opener, "/usr/bin/xdg-open");
}
