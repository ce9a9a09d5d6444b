/*
 * Runs real programs to check how processes are started, fed, read, timed out and reaped.
 * ProcessRunner::Run waits and returns an outcome with exit code, both streams and any start
 * error; TryStartDetached starts a program and leaves it to itself; ChildProcess gives line by
 * line access under a deadline. Several tests end with HasNoChildren, which looks at the whole
 * test process, so a child left behind by one test would show up in another.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "Ruvex.UseCase/Platform/ChildProcess.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/tests/ProcessTestSupport.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::UseCase::Testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(ProcessRunner, MissingProgramIsAnOutcomeNotAnException) {
  const auto outcome = ProcessRunner::Run("/nonexistent/program", {"x"}, 2s);
  EXPECT_FALSE(outcome.Started);
  EXPECT_FALSE(outcome.ExitCode);
  EXPECT_FALSE(outcome.TimedOut);
  EXPECT_EQ(outcome.StdOut, "");
  EXPECT_EQ(outcome.StdErr, "");
  // A program that never started has no exit code; the system's reason is kept in StartError, and
  // FailureSummary appends it to the second label.
  ASSERT_TRUE(outcome.StartError);
  EXPECT_NE(outcome.StartError->find("No such file or directory"), std::string::npos);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(outcome.FailureSummary("Aborted", "Could not start", "Exit code"),
            "Could not start: " + *outcome.StartError);
}

TEST(ProcessRunner, ExitCodeAndBothStreamsAreReported) {
  const auto failed = ProcessRunner::Run("/bin/sh", {"-c", "echo out; echo broken >&2; exit 1"}, 5s);
  EXPECT_TRUE(failed.Started);
  EXPECT_EQ(failed.ExitCode, 1);
  EXPECT_FALSE(failed.TimedOut);
  EXPECT_EQ(failed.StdOut, "out\n");
  EXPECT_EQ(failed.StdErr, "broken\n");
  EXPECT_EQ(failed.FailureSummary("Aborted", "Could not start", "Exit code"), "Exit code: 1");

  const auto fine = ProcessRunner::Run("/bin/true", {}, 5s);
  EXPECT_TRUE(fine.Succeeded());
  EXPECT_EQ(fine.FailureSummary("Aborted", "Could not start", "Exit code"), "");
}

TEST(ProcessRunner, EachArgumentReachesTheProgramUnchanged) {
  // The first argument is printf's format. printf applies it again for each remaining argument, so
  // each one comes back on its own in brackets, and the empty one as []. A shell in between would
  // split, expand or run several of them.
  const std::vector<std::string> args = {"[%s]\n", "a b",         "\"quoted\"", "x; rm -rf y", "",
                                         "$(id)",  "back\\slash", "-n",         "it's",        "日本 語"};
  const auto outcome = ProcessRunner::Run("/usr/bin/printf", args, 5s);
  ASSERT_TRUE(outcome.Succeeded()) << outcome.StdErr;
  std::string expected;
  // Starts at 1 because args[0] is the format and is not printed itself.
  for (std::size_t i = 1; i < args.size(); ++i) expected += "[" + args[i] + "]\n";
  EXPECT_EQ(outcome.StdOut, expected);
}

TEST(ProcessRunner, BareNamesAreFoundOnlyInAbsolutePathFolders) {
  TempFolder dir;
  WriteText(dir / "ruvex-probe", "#!/bin/sh\necho planted\n");
  ::chmod((dir / "ruvex-probe").c_str(), 0755);
  // Copied into a string, since the pointer from getenv may go stale once setenv replaces the
  // value.
  const std::string oldPath = ::getenv("PATH");
  const auto oldCwd = std::filesystem::current_path();
  // The probe now lies in the current folder, so a lookup that honoured relative entries would
  // find it.
  std::filesystem::current_path(dir.Path());

  ::setenv("PATH", (".::" + oldPath).c_str(), 1);
  // Both added entries mean the current folder: the dot, and by old convention the empty entry
  // between the two colons.
  EXPECT_FALSE(ProcessRunner::Run("ruvex-probe", {}, 5s).Started);
  ::setenv("PATH", (dir.Path() + ":" + oldPath).c_str(), 1);
  EXPECT_EQ(ProcessRunner::Run("ruvex-probe", {}, 5s).StdOut, "planted\n");

  ::setenv("PATH", oldPath.c_str(), 1);
  // PATH and the current folder belong to the whole process, so later tests would inherit them if
  // they were not put back.
  std::filesystem::current_path(oldCwd);
}

TEST(ProcessRunner, BothPipesAreReadAtOnceSoAFullPipeCannotStall) {
  // 300 KB on standard error before anything on standard output: reading
  // the streams one after the other would deadlock.
  const auto outcome = ProcessRunner::Run(
      "/bin/sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' e >&2; head -c 200000 /dev/zero | tr '\\0' o"}, 10s);
  ASSERT_TRUE(outcome.Succeeded());
  // Both sizes are well above the 64 KB a Linux pipe holds by default, so each stream fills its
  // pipe unless it is drained while the program runs.
  EXPECT_EQ(outcome.StdErr, std::string(300000, 'e'));
  EXPECT_EQ(outcome.StdOut, std::string(200000, 'o'));
}

TEST(ProcessRunner, TimeOutKillsTheProgramAndEverythingItStarted) {
  TempFolder dir;
  const auto pids = dir / "pids";
  const auto start = Clock::now();
  const auto outcome = ProcessRunner::Run(FakeProgram("spawn-and-hang.sh"), {pids}, 700ms);
  const auto took = Clock::now() - start;

  EXPECT_TRUE(outcome.Started);
  EXPECT_TRUE(outcome.TimedOut);
  EXPECT_FALSE(outcome.ExitCode);
  // What was written before the kill is still reported.
  EXPECT_EQ(outcome.StdOut, "started\n");
  EXPECT_EQ(outcome.FailureSummary("Aborted", "Could not start", "Exit code"), "Aborted");
  // Leaves room for a slow machine, but would catch a Run that waits for the sleeper to finish.
  EXPECT_LT(took, 3s);

  pid_t shell = 0, sleeper = 0;
  std::ifstream(pids) >> shell >> sleeper;
  // If the file held no numbers the ids would stay 0, and kill with id 0 addresses the caller's
  // own process group instead of one process.
  ASSERT_GT(shell, 0);
  ASSERT_GT(sleeper, 0);
  // The shell was our direct child, so it must be gone, reaped as well as killed, when Run
  // returns.
  EXPECT_FALSE(IsRunning(shell));
  // The orphaned child is killed too; whoever adopted it reaps it soon.
  const auto end = Clock::now() + 2s;
  while (IsRunning(sleeper) && Clock::now() < end) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(IsRunning(sleeper));
  EXPECT_TRUE(HasNoChildren());
}

TEST(ProcessRunner, DetachedStartReturnsAtOnceAndLeavesNoChild) {
  TempFolder dir;
  const auto pidFile = dir / "pid";
  // Starts out filled to show that a successful start clears it.
  std::string error = "stale";
  const auto start = Clock::now();
  ASSERT_TRUE(ProcessRunner::TryStartDetached(FakeProgram("record-and-wait.sh"), {pidFile}, error));
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(error, "");
  // The program is still running, yet is not a child of this process, so nobody here has to wait
  // for it.
  EXPECT_TRUE(HasNoChildren());

  ASSERT_TRUE(WaitForFile(pidFile, 5s));
  pid_t pid = 0;
  std::ifstream(pidFile) >> pid;
  // Must hold before the kill below: SIGKILL to id 0 would end the test run's own process group.
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(IsRunning(pid));
  EXPECT_NE(::getsid(pid), ::getsid(0));  // its own session: our group's kills and hang-ups miss it
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(HasNoChildren());
}

TEST(ProcessRunner, DetachedStartReportsWhyItFailed) {
  TempFolder dir;
  WriteText(dir / "not-executable", "data");
  std::string error;
  EXPECT_FALSE(ProcessRunner::TryStartDetached("/nonexistent/program", {}, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  // The same string is passed again, so the second reason has to replace the first.
  EXPECT_FALSE(ProcessRunner::TryStartDetached((dir / "not-executable"), {}, error));
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_TRUE(HasNoChildren());
}

// The result is meant for reading, not for a shell: quotes and backslashes inside an argument stay
// as they are. An empty argument is quoted so that it can be seen, and a no-break space counts as
// white space like a tab.
TEST(ProcessRunner, FormatCommandLineQuotesOnlyWhatHoldsWhiteSpace) {
  struct Case {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{"mcp", "get", "ruvex"}, "claude mcp get ruvex"},
      {{"/Users/a/Library/Application Support/x"}, "claude \"/Users/a/Library/Application Support/x\""},
      {{""}, "claude \"\""},
      {{"say\"hi\\"}, "claude say\"hi\\"},
      {{"no\xC2\xA0"
        "break",
        "tab\there"},
       "claude \"no\xC2\xA0"
       "break\" \"tab\there\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProcessRunner::FormatCommandLine("claude", c.args), c.text);
}

TEST(ChildProcess, LinesInAndOutAndABrokenPipeIsAnErrorNotASignal) {
  auto cat = ChildProcess::Start([] {
    auto info = ProcessRunner::RedirectedStartInfo(std::nullopt, true);
    info.File = "/bin/cat";
    return info;
  }());
  // cat echoes the bytes unchanged, so both line endings come back and ReadOutputLine has to strip
  // either one. The last line has no ending and must still be delivered.
  ASSERT_TRUE(cat->WriteInput("one\r\ntwo\nthree", Clock::now() + 5s));
  // cat ends only when its input does; without this the reads below would run into their deadline
  // after the second line.
  cat->CloseInput();
  std::string line;
  const std::vector<std::string> expected = {"one", "two", "three"};
  for (const auto& e : expected) {
    ASSERT_EQ(cat->ReadOutputLine(line, Clock::now() + 5s), ChildProcess::LineRead::Line);
    EXPECT_EQ(line, e);
  }
  EXPECT_EQ(cat->ReadOutputLine(line, Clock::now() + 5s), ChildProcess::LineRead::EndOfStream);
  EXPECT_TRUE(cat->WaitForExit(Clock::now() + 5s));
  EXPECT_EQ(cat->ExitCode(), 0);

  auto gone = ChildProcess::Start([] {
    auto info = ProcessRunner::RedirectedStartInfo(std::nullopt, true);
    info.File = "/bin/true";
    return info;
  }());
  // Once the program has exited nobody holds the reading end, so the write below fails with a
  // broken pipe. The signal that normally comes with it would kill the whole test run.
  ASSERT_TRUE(gone->WaitForExit(Clock::now() + 5s));
  EXPECT_THROW(gone->WriteInput(std::string(1 << 20, 'x'), Clock::now() + 5s), std::system_error);
}

TEST(ChildProcess, ReadingALineGivesUpAtTheDeadline) {
  auto info = ProcessRunner::RedirectedStartInfo(std::nullopt, true);
  info.File = "/bin/cat";
  auto silent = ChildProcess::Start(info);
  std::string line;
  const auto start = Clock::now();
  // cat gets no input and its input stays open, so it neither writes a line nor ends; only the
  // deadline can finish this read.
  EXPECT_EQ(silent->ReadOutputLine(line, start + 200ms), ChildProcess::LineRead::TimedOut);
  EXPECT_GE(Clock::now() - start, 200ms);
  // Kept for the check below, as the object is gone by then.
  const pid_t pid = silent->Id();
  silent.reset();  // ends and reaps it
  EXPECT_FALSE(IsRunning(pid));
  EXPECT_TRUE(HasNoChildren());
}
