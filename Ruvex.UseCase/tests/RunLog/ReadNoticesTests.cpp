// Notices of reading, comparing and painting, and the low-memory watcher.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.UseCase/RunLog/LowMemoryNotices.h"
#include "Ruvex.UseCase/RunLog/ReadNotices.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"

namespace Ruvex::UseCase {
namespace {

using Excel::BookReadDiagnostics;
using Excel::DiagnosticItem;
using Excel::NotPaintedReason;
using Excel::UnpaintedBook;

// A run with nothing to tell must add no lines to the log, whichever value the flag has.
TEST(ReadNotices, EmptyDiagnosticsGiveNoNotices) {
  EXPECT_TRUE(ReadNotices::OfReadAndCompare(BookReadDiagnostics::Empty(), false).empty());
  EXPECT_TRUE(ReadNotices::OfPainting(BookReadDiagnostics::Empty(), true).empty());
  EXPECT_FALSE(ReadNotices::DateSystemMismatch(BookReadDiagnostics::Empty()));
}

// Pins the order of the notices as well as their words: formula cells, fuzzy matching, uncompared
// charts, then unreadable folders. The flag chooses the mark quoted in the first notice,
// "{differs?}" for false and "{A changed?}" for true.
TEST(ReadNotices, ReadAndCompareNoticesInTheirOrderAndWording) {
  Testing::LanguageScope english("en");
  // The first number counts formula cells and the second counts files: (3, 2) reads "2 file(s) had
  // 3 formula cell(s)".
  const auto diagnostics =
      BookReadDiagnostics(3, 2)
          .WithFuzzyFallbackBook(std::string())
          .WithUncomparedCharts({{DiagnosticItem{"A", "/a.xlsx", "S", std::nullopt, std::nullopt},
                                  DiagnosticItem{"B", "/b.xlsx", "S", std::nullopt, std::nullopt}}})
          .WithUnreadableFolder("B", "/b/sub");
  const auto notices = ReadNotices::OfReadAndCompare(diagnostics, false);
  // An assertion, not an expectation, because the lines below index up to notices[3].
  ASSERT_EQ(notices.size(), 4u);
  EXPECT_TRUE(notices[0].starts_with("Note: 2 file(s) had 3 formula cell(s) in total")) << notices[0];
  EXPECT_NE(notices[0].find("\"{differs?}\""), std::string::npos) << notices[0];
  EXPECT_EQ(notices[1],
            "Note: Fuzzy name matching ran out of memory, so only sheets with identical names were paired (fuzzy "
            "matching was abandoned).");
  // The two items of one chart pair share a line, A first, with two blanks between them.
  EXPECT_TRUE(notices[2].ends_with("\n  A:[/a.xlsx] [S]  B:[/b.xlsx] [S]")) << notices[2];
  EXPECT_TRUE(notices[3].ends_with("\n  B:[/b/sub]")) << notices[3];
  EXPECT_NE(ReadNotices::OfReadAndCompare(diagnostics, true)[0].find("{A changed?}"), std::string::npos);

  // As soon as a book has a label, the wording changes to "in the workbooks below" and the labels
  // are listed. Of the two entries here only the labelled one gets a line.
  const auto labelled = BookReadDiagnostics::Empty()
                            .WithFuzzyFallbackBook(std::string())
                            .WithFuzzyFallbackBook(std::string("A:[x.xlsx] vs B:[y.xlsx]"));
  EXPECT_EQ(ReadNotices::SheetFuzzyFallbackNotice(labelled),
            "Note: Fuzzy name matching ran out of memory, so in the workbooks below only sheets with identical names "
            "were paired (fuzzy matching was abandoned).\n  A:[x.xlsx] vs B:[y.xlsx]");
}

// Goes through the parts of an item, each of which may be absent: side and path, sheet, name,
// reason. A missing part leaves no brackets or blanks behind.
TEST(ReadNotices, ItemTexts) {
  Testing::LanguageScope english("en");
  EXPECT_EQ(ReadNotices::ItemText(DiagnosticItem::Unlabeled("S", std::nullopt, std::nullopt)), "[S]");
  EXPECT_EQ(ReadNotices::ItemText(DiagnosticItem{"A", "/p.xlsx", "S", std::nullopt, std::nullopt}), "A:[/p.xlsx] [S]");
  // The name may be a text key or a plain name from the workbook. "Log." is no key, so it is
  // printed unchanged, while "Log.UnpaintedItem.Chart" below becomes "Chart".
  EXPECT_EQ(ReadNotices::ItemText(DiagnosticItem::Unlabeled(std::nullopt, "Log.", std::nullopt)), "Log.");
  EXPECT_EQ(ReadNotices::ItemText(DiagnosticItem::Unlabeled("S", "Log.UnpaintedItem.Chart", std::nullopt)),
            "[S] Chart");
  // The reason is a key too. Its text follows the name after two blanks.
  EXPECT_EQ(
      ReadNotices::ItemText(DiagnosticItem{"B", "/b.xls", std::nullopt, "Total", "Log.NameReason.RefersUnreadable"}),
      "B:[/b.xls] Total  the reference could not be converted to text (.xls)");
}

// Items and whole books that were not painted give one notice each, items first, however many
// entries are listed under them.
TEST(ReadNotices, PaintingNotices) {
  Testing::LanguageScope english("en");
  // The three books cover the choice of the text after the path. A detail wins over the reason
  // (b.xls), a reason alone gives its own sentence (first book), and with neither the general
  // sentence is used (c.xlsx).
  const auto diagnostics =
      BookReadDiagnostics::Empty()
          .WithUnpaintedItems({DiagnosticItem{"A", "/a.xlsx", "S", "Log.UnpaintedItem.Shapes", std::nullopt}})
          .WithUnpaintedBooks({UnpaintedBook{"/a.xlsx", NotPaintedReason::StrictOoxml, std::nullopt},
                               UnpaintedBook{"/b.xls", NotPaintedReason::Biff5, std::string("detail wins")},
                               UnpaintedBook{"/c.xlsx", std::nullopt, std::nullopt}});
  const auto notices = ReadNotices::OfPainting(diagnostics, false);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_TRUE(
      notices[0].ends_with("Check the comparison report for any differences in them.\n  A:[/a.xlsx] [S] Shapes"))
      << notices[0];
  EXPECT_EQ(notices[1],
            "Note: Highlighted workbooks could not be created for the following workbooks. Check the comparison "
            "report for the differences.\n  [/a.xlsx]  coloring workbooks in Strict Open XML format is not "
            "supported\n  [/b.xls]  detail wins\n  [/c.xlsx]  the highlighted workbook could not be created");
  // With the flag set, the closing words speak of changes instead of differences.
  EXPECT_TRUE(ReadNotices::OfPainting(diagnostics, true)[1].find("for the changes.") != std::string::npos);
}

// Each book is listed with its own system: false gives "1900 date system" and true gives "1904
// date system".
TEST(ReadNotices, DateSystemNoticeNamesEachBooksSystem) {
  Testing::LanguageScope english("en");
  const auto two =
      BookReadDiagnostics::Empty().WithDateSystemMismatch({{"A", "/a.xlsx", false}, {"B", "/b.xlsx", true}});
  const auto notice = ReadNotices::DateSystemMismatch(two);
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->starts_with("Note: The following workbooks use different date systems.")) << *notice;
  EXPECT_TRUE(
      notice->ends_with("are reported as differences. If the dates shown in Excel are the same, this is not a "
                        "real difference.\n  A:[/a.xlsx] 1900 date system  B:[/b.xlsx] 1904 date system"))
      << *notice;
  // DateSystemMismatch takes no flag for the wording, so it has to follow from the books given.
  // With O beside A and B, the text says "changes" instead of "differences".
  const auto three = BookReadDiagnostics::Empty().WithDateSystemMismatch(
      {{"O", "/o.xlsx", false}, {"A", "/a.xlsx", true}, {"B", "/b.xlsx", false}});
  EXPECT_NE(ReadNotices::DateSystemMismatch(three)->find("reported as changes"), std::string::npos);
}

// The watcher is never handed the comparison: it hears of low memory through
// LowMemoryFallback::Raise while it lives, collects the sheet names and, if it has a log, writes a
// line.
TEST(LowMemoryNotices, CollectsPairsAndLogsALineOfItsOwn) {
  Testing::LanguageScope english("en");
  std::vector<LogEntry> entries;
  {
    // The callback writes into `entries`, which is declared outside the block and so outlives the
    // watcher.
    LowMemoryNotices notices([&](const LogEntry& entry) { entries.push_back(entry); });
    Core::Comparison::LowMemoryFallback::Raise(
        {"S1", "T1", Core::Comparison::LowMemoryReason::TableLimit, nullptr, std::nullopt, std::nullopt});
    EXPECT_EQ(notices.Sheets(), (std::vector<LowMemoryNotices::SheetPair>{{"S1", "T1"}}));
  }
  // Counted after the watcher is gone, so a line written while it is being destroyed would be
  // noticed too.
  ASSERT_EQ(entries.size(), 1u);
  // The entry is not a piece to append and has no key. It therefore takes a line of its own.
  EXPECT_EQ(entries[0],
            (LogEntry{"  Too many rows/columns; continuing the comparison in low-memory mode (this may take "
                      "a long time).",
                      false, std::nullopt}));
  // Without a log the pair is still collected; once disposed nothing arrives.
  LowMemoryNotices silent;
  // The exception pointer is made without throwing, to stand for a real allocation failure.
  Core::Comparison::LowMemoryFallback::Raise({"X", "Y", Core::Comparison::LowMemoryReason::OutOfMemory,
                                              std::make_exception_ptr(std::bad_alloc()), std::nullopt, std::nullopt});
  // Dispose ends the collecting but keeps the pairs found so far, so X and Y can still be read
  // afterwards while Z is not added.
  silent.Dispose();
  Core::Comparison::LowMemoryFallback::Raise(
      {"Z", "Z", Core::Comparison::LowMemoryReason::TableLimit, nullptr, std::nullopt, std::nullopt});
  EXPECT_EQ(silent.Sheets(), (std::vector<LowMemoryNotices::SheetPair>{{"X", "Y"}}));
  // The result of a pair is a piece with the pair's key. LogText appends it to the line registered
  // under that key, even if other lines have come in between; the two leading blanks part it from
  // the names.
  EXPECT_EQ(LowMemoryNotices::PairResult("K", "{differs}"), (LogEntry{"  {differs}", true, "K"}));
}

}  // namespace
}  // namespace Ruvex::UseCase
