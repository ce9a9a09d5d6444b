/*
 * Exercises the crash log both as text and as a file: what an entry holds, how entries are
 * appended and rotated, and what happens when the log cannot be written. Format is called directly
 * with a fixed time, so its output can be compared piece by piece, while Write runs against
 * temporary folders. Two rules run through the tests: an entry names the exception's type but
 * leaves out its message, and trouble with the log stays inside the log. The front name set by
 * SetFront outlasts a single call, so tests share it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "Ruvex.UseCase/Diagnostics/AppVersion.h"
#include "Ruvex.UseCase/Diagnostics/CrashLog.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::UseCase::Diagnostics;
using Testing::ReadText;
using Testing::TempFolder;
using Testing::WriteText;

namespace {

const DateTimeOffset kTime = *DateTimeOffset::ParseIso8601("2025-03-04T09:05:07.042+09:00");

std::exception_ptr Failure(const std::string& message) { return std::make_exception_ptr(std::runtime_error(message)); }

}  // namespace

TEST(CrashLog, EntryLayout) {
  CrashLog::SetFront("cli");
  const std::string entry = CrashLog::Format(Failure("secret /home/me/book.xlsx"), "Cli.Run", kTime,
                                             "   at Ruvex::Run() + 0x1f\r\n   at main + 0x2a");
  const std::string header = "---- 2025-03-04 09:05:07.042+09:00 [cli " + AppVersion::Current() + "] tag=Cli.Run\n";
  EXPECT_TRUE(entry.starts_with(header)) << entry;
  EXPECT_NE(entry.find("\nos="), std::string::npos);
  // The stack text went in with \r\n and must come out with \n alone. The type name stands on its
  // own line just before it, and a blank line closes the entry.
  EXPECT_NE(entry.find("\nstd::runtime_error\n   at Ruvex::Run() + 0x1f\n   at main + 0x2a\n\n"), std::string::npos)
      << entry;
  EXPECT_TRUE(entry.ends_with("\n\n"));
  EXPECT_EQ(entry.find('\r'), std::string::npos);
  EXPECT_EQ(entry.find("secret"), std::string::npos);  // messages may hold passwords and paths
  EXPECT_EQ(entry.find("/home/me"), std::string::npos);
  // Leaves the shared front name at "app" for the tests that follow.
  CrashLog::SetFront("app");
}

TEST(CrashLog, WriteAppendsWithOneByteOrderMark) {
  TempFolder dir;
  const std::string folder = dir / "work/logs";
  CrashLog::Write(folder, nullptr, "Nothing", kTime);
  EXPECT_FALSE(std::filesystem::exists(dir / "work"));  // no failure, not even the folder

  // This first real entry has to create both missing levels, work and logs.
  CrashLog::Write(folder, Failure("a"), "First", kTime);
  CrashLog::Write(folder, Failure("b"), "Second", kTime);
  const std::string text = ReadText(folder + "/ruvex.log");
  EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF---- ")) << text;
  // The search starts at offset 3, just past the three bytes of the leading mark, so a hit would
  // be a second mark written by the second call.
  EXPECT_EQ(text.find("\xEF\xBB\xBF", 3), std::string::npos);
  EXPECT_LT(text.find("tag=First"), text.find("tag=Second"));
}

TEST(CrashLog, RotatesOnlyAboveTheThreshold) {
  TempFolder dir;
  const std::string log = dir / "ruvex.log";
  // Exactly at the threshold the file is still appended to; one byte more, as in the second half,
  // moves it to ".1" before the entry is written.
  WriteText(log, std::string(CrashLog::RotationThreshold, 'x'));
  CrashLog::Write(dir.Path(), Failure("a"), "AtThreshold", kTime);
  EXPECT_FALSE(std::filesystem::exists(log + ".1"));
  EXPECT_GT(std::filesystem::file_size(log), CrashLog::RotationThreshold);

  // This older file must give way: the size checked below is that of the log just rotated.
  WriteText(log + ".1", "older generation");
  WriteText(log, std::string(CrashLog::RotationThreshold + 1, 'y'));
  CrashLog::Write(dir.Path(), Failure("b"), "Rotated", kTime);
  EXPECT_EQ(std::filesystem::file_size(log + ".1"), CrashLog::RotationThreshold + 1);
  const std::string fresh = ReadText(log);
  EXPECT_TRUE(fresh.starts_with("\xEF\xBB\xBF---- ")) << fresh.substr(0, 40);
  EXPECT_NE(fresh.find("tag=Rotated"), std::string::npos);
}

TEST(CrashLog, FailuresOfTheLogNeverReachTheCaller) {
  TempFolder dir;
  WriteText(dir / "file", "x");
  // "file" is a regular file, so no folder can be made beneath it.
  EXPECT_NO_THROW(CrashLog::Write(dir / "file/logs", Failure("a"), "Blocked", kTime));
  std::filesystem::create_directory(dir / "logs");
  std::filesystem::create_directory(dir / "logs/ruvex.log");  // the log's name taken by a folder
  EXPECT_NO_THROW(CrashLog::Write(dir / "logs", Failure("a"), "Blocked", kTime));
}

// A link planted at the log's name never leads the entry elsewhere, and a
// pipe there never blocks the program.
TEST(CrashLog, NeverAppendsThroughALinkOrIntoAPipe) {
  TempFolder dir;
  const std::string logs = dir / "logs";
  std::filesystem::create_directory(logs);
  WriteText(dir / "elsewhere", "theirs");
  std::filesystem::create_symlink(dir / "elsewhere", logs + "/ruvex.log");
  CrashLog::Write(logs, Failure("a"), "Linked", kTime);
  EXPECT_EQ(ReadText(dir / "elsewhere"), "theirs");
  // The link is left in place as well, neither followed nor replaced by a new log.
  EXPECT_TRUE(std::filesystem::is_symlink(logs + "/ruvex.log"));

  std::filesystem::remove(logs + "/ruvex.log");
  // On POSIX systems a plain open for writing blocks while a pipe has no reader, so a Write that
  // did this would hang here instead of failing an expectation.
  ASSERT_EQ(::mkfifo((logs + "/ruvex.log").c_str(), 0600), 0);
  EXPECT_NO_THROW(CrashLog::Write(logs, Failure("a"), "Piped", kTime));
}

TEST(CrashLog, NestedFailuresAreNamed) {
  std::exception_ptr nested;
  try {
    try {
      throw std::system_error(std::make_error_code(std::errc::permission_denied), "open /secret");
    } catch (...) {
      // Must run inside the handler, because throw_with_nested attaches the exception being
      // handled at that moment.
      std::throw_with_nested(std::logic_error("while reading"));
    }
  } catch (...) {
    nested = std::current_exception();
  }
  const std::string entry = CrashLog::Format(nested, "Tag", kTime);
  // The object thrown has a library-made type derived from std::logic_error, yet the entry must
  // show the plain name, followed by the inner failure after the arrow.
  EXPECT_NE(entry.find("\nstd::logic_error\n ---> std::system_error\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.find("secret"), std::string::npos);
}

TEST(AppVersion, ResolvesInformationalThenNumberThenDefault) {
  EXPECT_EQ(AppVersion::ResolveFrom("2.0.0+abc", "2.0.0.0"), "2.0.0+abc");
  EXPECT_EQ(AppVersion::ResolveFrom("", "2.0.0.0"), "2.0.0.0");
  EXPECT_EQ(AppVersion::ResolveFrom("", ""), "1.0.0");
  EXPECT_TRUE(AppVersion::Current().starts_with("2.0.0")) << AppVersion::Current();
  // Equal addresses show that both calls return the same string object, not a new one each time.
  EXPECT_EQ(&AppVersion::Current(), &AppVersion::Current());
}
