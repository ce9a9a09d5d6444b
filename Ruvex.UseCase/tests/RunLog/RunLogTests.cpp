// The run log as one text, and the small texts of its lines.
#include <gtest/gtest.h>

#include "Ruvex.UseCase/RunLog/LogText.h"
#include "Ruvex.UseCase/RunLog/ProgressText.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"

namespace Ruvex::UseCase {
namespace {

// Turns the null text of an empty log into "<null>", so that a failed comparison prints it instead
// of dereferencing null.
std::string LogTextOf(const LogText& log) { return log.Text() ? *log.Text() : "<null>"; }

// No text and an empty text are different: an entry with empty words still makes a line, and only
// Clear brings the null back.
TEST(LogText, EmptyAndClearedLogsHaveNoText) {
  LogText log;
  EXPECT_EQ(log.Text(), nullptr);
  log.Apply(LogEntry{""});
  ASSERT_NE(log.Text(), nullptr);
  EXPECT_EQ(*log.Text(), "");
  log.Clear();
  EXPECT_EQ(log.Text(), nullptr);
}

TEST(LogText, PiecesLandOnTheLineOfTheirKey) {
  LogText log;
  log.Apply(LogEntry{"a"});
  log.Apply(LogEntry{"b"});
  log.Apply(LogEntry{"+1", true});  // no key: the last line
  EXPECT_EQ(LogTextOf(log), "a\nb+1");

  log.Apply(LogEntry{"x", false, "K"});
  log.Apply(LogEntry{"y"});
  // K was registered by line "x", so the piece goes there although "y" came later. The piece
  // without a key still goes to the last line, giving "y!".
  log.Apply(LogEntry{"  {differs}", true, "K"});
  log.Apply(LogEntry{"!", true});
  EXPECT_EQ(LogTextOf(log), "a\nb+1\nx  {differs}\ny!");
  log.Apply(LogEntry{"", true, "K"});
  EXPECT_EQ(LogTextOf(log), "a\nb+1\nx  {differs}\ny!");
}

// A piece that finds no line becomes one, but its key stays unknown. That is why "more" does not
// join "other" and the count is 3.
TEST(LogText, UnknownKeysAndEmptyLogsMakeNewLinesThatRegisterNothing) {
  LogText log;
  log.Apply(LogEntry{"piece", true});
  log.Apply(LogEntry{"other", true, "never"});
  log.Apply(LogEntry{"more", true, "never"});
  EXPECT_EQ(LogTextOf(log), "piece\nother\nmore");
  EXPECT_EQ(log.LineCount(), 3u);
}

// K first names line "first" and then line "second", so " done" lands on the second one.
TEST(LogText, ARegisteredKeyMovesToItsNewestLine) {
  LogText log;
  log.Apply(LogEntry{"first", false, "K"});
  log.Apply(LogEntry{"second", false, "K"});
  log.Apply(LogEntry{"third"});
  log.Apply(LogEntry{" done", true, "K"});
  EXPECT_EQ(LogTextOf(log), "first\nsecond done\nthird");
}

TEST(ProgressText, SideLabelsAndResultLines) {
  Testing::LanguageScope english("en");
  EXPECT_EQ(ProgressText::Triple("a", std::nullopt, "b"), "A:[a] vs O:(none) vs B:[b]");
  // A missing sheet reads "(none)", while an empty name keeps its brackets.
  EXPECT_EQ(ProgressText::SheetSides(std::nullopt, ""), "A:(none)  B:[]");
  EXPECT_EQ(ProgressText::Pair("x", "y"), "A:[x] vs B:[y]");
  EXPECT_EQ(ProgressText::ResultLine("Line.BookResult", "{differs}"), "Book comparison result: {differs}");
  // Scopes end in reverse order: this one puts English back, then the first one restores the
  // language from before the test.
  Testing::LanguageScope japanese("ja");
  EXPECT_EQ(ProgressText::SheetSides("S", std::nullopt), "A:[S]  B:(なし)");
}

}  // namespace
}  // namespace Ruvex::UseCase
