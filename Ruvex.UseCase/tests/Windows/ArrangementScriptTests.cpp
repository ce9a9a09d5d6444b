// The arranger on the macOS window platform, with osascript played by
// tests/fakes/osascript: what the scripts were asked shows where each window went.

#include <gtest/gtest.h>

#include <algorithm>

#include "Ruvex.UseCase/Windows/MacWindowPlatform.h"
#include "Ruvex.UseCase/Windows/WindowArranger.h"
#include "Ruvex.UseCase/tests/Windows/FakeOsascript.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::UseCase::Testing;
using namespace std::chrono_literals;

namespace {

// Short waits, since some of these tests need several polls before the last window is there.
const ArrangerTiming kQuickTiming{10ms, 10ms, 300ms, 10ms};
const std::string kA = "【ab12】【A】a.xlsx";
const std::string kO = "【ab12】【O】o.xlsx";
const std::string kB = "【ab12】【B】b\"q\\.xlsx";          // a quote and a backslash in the name
const std::string kBInRule = "【ab12】【B】b\"q\\\\.xlsx";  // the same through printf %b
const std::string kReport = "【ab12】比較レポート.xlsx";

std::string Dir(const std::string& name) { return "/work/results/20250101-000000-000-ab12/" + name; }

// The four numbers are edges, not a size: left, top, right, bottom. The right half of the
// 1512-point screen is therefore {756, 32, 1512, 982}, with the top at 982 - 950 = 32.
std::string SetBounds(const std::string& title, const std::string& bounds) {
  return "set-bounds|Microsoft Excel|" + title + "|" + bounds;
}

// A request that was never made gives all.size(), which LastRaise cannot exceed, so the order
// checks below then fail.
std::ptrdiff_t Position(const std::vector<std::string>& all, const std::string& request) {
  return std::find(all.begin(), all.end(), request) - all.begin();
}

std::size_t LastRaise(const std::vector<std::string>& all) {
  // The comparison runs before the decrement, so the unsigned index reaches 0 and stops without
  // wrapping round.
  for (std::size_t i = all.size(); i-- > 0;)
    if (all[i].starts_with("raise|")) return i;
  return all.size();
}

// Opens nothing: it only notes the paths, and windows appear through the fake's rules. The action
// keeps a pointer to the recorder, which must therefore outlive the Arrange call.
struct Recorder {
  std::vector<std::string> opened;
  WindowArranger::OpenFile Action() {
    return [this](const std::string& p) { opened.push_back(p); };
  }
};

}  // namespace

TEST(WindowArrangement, TwoCopiesGoToTheHalvesAndTheReportIsRaisedLast) {
  FakeOsascript fake;
  // Three searches find what was open before; the windows appear after that.
  fake.Desktop().Rule("names-visible|Microsoft Excel", kA + "\\n" + kBInRule + "\\n" + kReport, "0", 4);
  MacWindowPlatform mac(fake.Options());
  Recorder files;
  EXPECT_TRUE(WindowArranger::Arrange({{Dir(kA), WindowSlot::LeftHalf}, {Dir(kB), WindowSlot::RightHalf}}, Dir(kReport),
                                      files.Action(), &mac, 5s, kQuickTiming));

  EXPECT_EQ(files.opened, (std::vector<std::string>{Dir(kA), Dir(kB), Dir(kReport)}));
  const auto all = fake.Requests();
  EXPECT_EQ(fake.Requests("set-bounds"),
            (std::vector<std::string>{SetBounds(kA, "{0, 32, 756, 982}"), SetBounds(kB, "{756, 32, 1512, 982}")}));
  EXPECT_EQ(fake.Requests("raise"), (std::vector<std::string>{"raise|Microsoft Excel|" + kReport}));
  EXPECT_GT(LastRaise(all), static_cast<std::size_t>(Position(all, SetBounds(kB, "{756, 32, 1512, 982}"))));
  // The quoted name reached the fake whole, as one argument after the script.
  bool passed = false;
  // The recorded arguments are -e, the script, --, the application and the title, so the title is
  // the fifth.
  for (const auto& call : fake.Calls())
    passed = passed || (call.size() == 5 && call[3] == "Microsoft Excel" && call[4] == kB);
  EXPECT_TRUE(passed);
}

TEST(WindowArrangement, ThreeCopiesGoToThirdsAOB) {
  FakeOsascript fake;
  // 1513 points do not divide by three: the first two thirds get 504 each and the last 505, up to
  // the edge at 1513. One search per file to open, four with the report, comes before the opening,
  // hence the answer from the fifth on. The answer names O before A, yet the slots go by title and
  // not by the order of the windows.
  fake.Desktop(1513).Rule("names-visible|Microsoft Excel", kO + "\\n" + kA + "\\n" + kBInRule + "\\n" + kReport, "0",
                          5);
  MacWindowPlatform mac(fake.Options());
  Recorder files;
  EXPECT_TRUE(WindowArranger::Arrange(WindowArranger::ThreeWay(Dir(kA), Dir(kO), Dir(kB)), Dir(kReport), files.Action(),
                                      &mac, 5s, kQuickTiming));
  EXPECT_EQ(files.opened, (std::vector<std::string>{Dir(kA), Dir(kO), Dir(kB), Dir(kReport)}));
  EXPECT_EQ(fake.Requests("set-bounds"),
            (std::vector<std::string>{SetBounds(kA, "{0, 32, 504, 982}"), SetBounds(kO, "{504, 32, 1008, 982}"),
                                      SetBounds(kB, "{1008, 32, 1513, 982}")}));
  const auto all = fake.Requests();
  EXPECT_GT(LastRaise(all), static_cast<std::size_t>(Position(all, SetBounds(kB, "{1008, 32, 1513, 982}"))));
}

TEST(WindowArrangement, AWindowAppearingOnTheThirdPollIsPlacedOnce) {
  FakeOsascript fake;
  // Searches 1-4 list what existed; poll k is search 4 + k. B shows on the
  // first poll, A on the third, O on the fifth: A is placed once, not again
  // while O is awaited.
  fake.Desktop()
      .Rule("names-visible|Microsoft Excel", kBInRule + "\\n" + kReport, "0", 5)
      .Rule("names-visible|Microsoft Excel", kBInRule + "\\n" + kReport + "\\n" + kA, "0", 7)
      .Rule("names-visible|Microsoft Excel", kBInRule + "\\n" + kReport + "\\n" + kA + "\\n" + kO, "0", 9);
  MacWindowPlatform mac(fake.Options());
  Recorder files;
  EXPECT_TRUE(WindowArranger::Arrange(WindowArranger::ThreeWay(Dir(kA), Dir(kO), Dir(kB)), Dir(kReport), files.Action(),
                                      &mac, 20s, kQuickTiming));
  // Four searches before opening and five polls make nine, so polling ends with the poll that
  // brings the last window.
  EXPECT_EQ(fake.Requests("names-visible|Microsoft Excel").size(), 9u);
  // Placement follows the order of appearance, B, A, O, while each window still gets the third
  // meant for its file.
  EXPECT_EQ(fake.Requests("set-bounds"),
            (std::vector<std::string>{SetBounds(kB, "{1008, 32, 1512, 982}"), SetBounds(kA, "{0, 32, 504, 982}"),
                                      SetBounds(kO, "{504, 32, 1008, 982}")}));
}

TEST(WindowArrangement, AWindowThatExistedBeforeIsNeverTaken) {
  FakeOsascript fake;
  // Text after the file name does not stop a title from matching, so this window can stand for
  // a.xlsx too.
  const std::string newA = kA + " - 2";
  // Without a report there are two searches before opening. The old window is in both, so it is
  // passed over although its title matches; B is taken at the first poll (search 3) and the second
  // a.xlsx window at the third (search 5).
  fake.Desktop()
      .Rule("names-visible|Microsoft Excel", kA)  // open before the run, under the same name
      .Rule("names-visible|Microsoft Excel", kA + "\\n" + kBInRule, "0", 3)
      .Rule("names-visible|Microsoft Excel", kA + "\\n" + kBInRule + "\\n" + newA, "0", 5);
  MacWindowPlatform mac(fake.Options());
  Recorder files;
  EXPECT_TRUE(WindowArranger::Arrange({{Dir(kA), WindowSlot::LeftHalf}, {Dir(kB), WindowSlot::RightHalf}}, std::nullopt,
                                      files.Action(), &mac, 20s, kQuickTiming));
  EXPECT_EQ(fake.Requests("set-bounds"),
            (std::vector<std::string>{SetBounds(kB, "{756, 32, 1512, 982}"), SetBounds(newA, "{0, 32, 756, 982}")}));
}
