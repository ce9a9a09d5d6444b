/*
 * Tests the filter that decides what a stack trace may contain, and the error report built from
 * it. AppendFrames keeps or drops text line by line, Build puts the type names of nested
 * exceptions around it, and ErrorReport::Create joins both into the record that ToJson writes.
 * Sample traces contain paths and file names, and the checks make sure they do not come through.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "Ruvex.UseCase/Platform/StackCapture.h"
#include "Ruvex.UseCase/Telemetry/ErrorReport.h"
#include "Ruvex.UseCase/Telemetry/SafeStackTrace.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::UseCase::Telemetry;

namespace {

// Starts from an empty string, so the result is exactly what the filter added. Each kept line
// brings its own line break in front.
std::string Frames(std::string_view stack) {
  std::string out;
  SafeStackTrace::AppendFrames(out, stack);
  return out;
}

// Does not derive from std::exception, to show that a type name is found for such a type as well.
struct Custom {};

// Builds nested exceptions from the inside out: depth runtime_errors around one out_of_range.
// Chain(2) is a runtime_error holding a runtime_error holding the out_of_range.
std::exception_ptr Chain(int depth) {
  try {
    if (depth == 0) throw std::out_of_range("innermost /Users/me/secret.xlsx");
    std::rethrow_exception(Chain(depth - 1));
  } catch (...) {
    if (depth == 0) return std::current_exception();
    try {
      // Has to run inside the handler, because it stores the exception being handled at that
      // moment as the nested one.
      std::throw_with_nested(std::runtime_error("level"));
    } catch (...) {
      return std::current_exception();
    }
  }
}

}  // namespace

TEST(SafeStackTrace, FramesKeepNamesAndOffsetsOnly) {
  struct Case {
    const char* line;
    const char* kept;  // empty: dropped
  };
  // A recognised source position is cut off and a library name becomes <native>. A line that does
  // not fit a known form as a whole is dropped entirely, as with a path that lacks its line
  // number, an offset that is not hexadecimal, or text after the offset.
  const Case cases[] = {
      {"   at Ruvex.Core.Sheet.Compare(Int32 a, String& b) in /Users/me/src/Sheet.cs:line 42",
       "\n   at Ruvex.Core.Sheet.Compare(Int32 a, String& b)"},
      {"   at Foo.Bar`1.<Baz>b__0_1() + 0x1f", "\n   at Foo.Bar`1.<Baz>b__0_1()"},
      {"at A.B()\r", "\n   at A.B()"},
      {"   at libfoo.dylib!<BaseAddress>+0x1a2b", "\n   at <native>+0x1a2b"},
      {"   at <native>+0x55d0", "\n   at <native>+0x55d0"},
      {"   at Ruvex::UseCase::Run(std::string const&) + 0x3c",
       "\n   at Ruvex::UseCase::Run(std::string const&) + 0x3c"},
      {"--- End of stack trace from previous location ---", "\n--- End of stack trace from previous location ---"},
      {"   at /home/me/lib/libx.so + 0x10", ""},
      {"   at C:\\Users\\me\\x.dll + 0x10", ""},
      {"   at Foo.Bar() in /path/with no line", ""},
      {"   at lib!<BaseAddress>+0xZZ", ""},
      {"Could not open /home/me/book.xlsx", ""},
      {"   at Foo.Bar() + 0x1f trailing", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Frames(c.line), c.kept) << c.line;
  // The path between the two frames is dropped without ending the trace.
  EXPECT_EQ(Frames("   at A.B()\n/etc/passwd\n   at <native>+0x1"), "\n   at A.B()\n   at <native>+0x1");
  EXPECT_EQ(Frames(std::string(5000, 'a')), "");
}

TEST(SafeStackTrace, TypeLinesForNestedFailuresStopAtEight) {
  const auto failure = Chain(10);
  const std::string text = SafeStackTrace::Build(failure);
  // The outermost type comes first and each arrow leads one level further in.
  EXPECT_TRUE(text.starts_with("std::runtime_error\n ---> std::runtime_error")) << text;
  std::size_t arrows = 0, ends = 0;
  for (std::size_t at = text.find(" ---> "); at != std::string::npos; at = text.find(" ---> ", at + 1)) ++arrows;
  for (std::size_t at = text.find("--- End of inner"); at != std::string::npos;
       at = text.find("--- End of inner", at + 1))
    ++ends;
  // Chain(10) has ten levels below the outermost exception, of which eight are followed. Each
  // opened level also gets its closing line, so both counts agree.
  EXPECT_EQ(arrows, 8u);
  EXPECT_EQ(ends, 8u);
  EXPECT_EQ(text.find("std::out_of_range"), std::string::npos);  // the 10th is beyond the limit
  // With two levels the out_of_range is reached at the second arrow, well within the limit, so its
  // type is shown but not its message.
  EXPECT_NE(SafeStackTrace::Build(Chain(2)).find(" ---> std::out_of_range"), std::string::npos);
  EXPECT_EQ(SafeStackTrace::Build(Chain(2)).find("secret"), std::string::npos);
  EXPECT_EQ(SafeStackTrace::TypeName(std::make_exception_ptr(Custom{})), "(anonymous namespace)::Custom");
  EXPECT_EQ(SafeStackTrace::TypeName(std::make_exception_ptr(42)), "int");
  EXPECT_THROW(SafeStackTrace::Build(nullptr), std::invalid_argument);
}

TEST(SafeStackTrace, CapturedStackNamesFunctionsAndNoPath) {
  const std::string stack = Platform::CaptureStackText();
  ASSERT_FALSE(stack.empty());
  const std::string kept = Frames(stack);
  // The filter puts one line break before each kept line, so equality means that no captured line
  // was dropped or shortened.
  EXPECT_EQ(kept, "\n" + stack);  // our own capture passes the filter whole
  EXPECT_EQ(stack.find('/'), std::string::npos) << stack;
  EXPECT_NE(stack.find("SafeStackTrace_CapturedStackNamesFunctionsAndNoPath_Test::TestBody"), std::string::npos)
      << stack;
}

TEST(ErrorReport, RecordAndJsonShape) {
  // The 999 milliseconds show that the time is cut to whole seconds: the report says 09:05:07,
  // where rounding would give 09:05:08.
  const auto when = std::chrono::sys_days{std::chrono::year{2025} / 3 / 4} + std::chrono::hours{9} +
                    std::chrono::minutes{5} + std::chrono::seconds{7} + std::chrono::milliseconds{999};
  const auto report = ErrorReport::Create(
      {.Exception = std::make_exception_ptr(std::runtime_error("cannot open /home/me/salaries.xlsx")),
       .Tag = "Cli.Run",
       .ClientId = "0123456789abcdef0123456789abcdef",
       .AppVersion = "2.0.0+abc",
       .Front = "",
       .Locale = "en",
       .OsPlatform = "linux",
       .RuntimeIdentifier = "linux-x64",
       .OsVersion = "Linux 6.1",
       .OccurredAt = when,
       .StackText = "   at main + 0x10\n/home/me/x"});
  // The empty front given above is replaced by "gui".
  EXPECT_EQ(report.App.Front, "gui");
  EXPECT_EQ(report.OccurredAt, "2025-03-04T09:05:07Z");
  EXPECT_EQ(report.Error.Type, "std::runtime_error");
  EXPECT_EQ(report.Error.Message, "");
  EXPECT_EQ(report.Error.Stack, "std::runtime_error\n   at main + 0x10");
  // Comparing the complete text also fixes the order of the keys and the absence of spaces. In
  // these raw strings \n is the two-character JSON escape, not a line break.
  EXPECT_EQ(report.ToJson(),
            R"({"schema":2,"clientId":"0123456789abcdef0123456789abcdef","app":{"version":"2.0.0+abc","front":"gui",)"
            R"("locale":"en"},"os":{"platform":"linux","rid":"linux-x64","version":"Linux 6.1"},"tag":"Cli.Run",)"
            R"("occurredAt":"2025-03-04T09:05:07Z","error":{"type":"std::runtime_error","message":"",)"
            R"("stack":"std::runtime_error\n   at main + 0x10"}})");
  EXPECT_THROW(ErrorReport::Create({.Exception = nullptr, .OccurredAt = when}), std::invalid_argument);
}

TEST(ErrorReport, StackIsCutAt8192Characters) {
  std::string stack;
  // At 21 characters or more per line this makes over 42000 characters, far above the limit.
  for (int i = 0; i < 2000; ++i) stack += "   at Frame" + std::to_string(i) + "() + 0x1\n";
  const auto report = ErrorReport::Create({.Exception = std::make_exception_ptr(std::runtime_error("x")),
                                           .Tag = "T",
                                           .Front = "cli",
                                           .OccurredAt = std::chrono::system_clock::now(),
                                           .StackText = stack});
  // The limit covers the type line as well as the frames and counts characters, so the last frame
  // may be incomplete.
  EXPECT_EQ(report.Error.Stack.size(), 8192u);
}
