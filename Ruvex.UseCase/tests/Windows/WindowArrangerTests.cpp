/*
 * Tests the arranger that opens workbooks, waits for their new windows and moves each into its
 * slot, with the report raised in front. A scripted desktop replaces the window system and uses
 * the number of searches as its clock, so a test decides in which pass a window appears. Opened
 * records the files handed to the open action, while the desktop's event log records prepare,
 * place and raise calls in order. Before its first pass the arranger searches once per title for
 * windows that already exist, and the appearance numbers build on that.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "Ruvex.UseCase/Windows/MacWindowPlatform.h"
#include "Ruvex.UseCase/Windows/WindowArranger.h"
#include "Ruvex.UseCase/Windows/WindowPlatform.h"

using namespace Ruvex::UseCase;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Entry = WindowArranger::BookEntry;

namespace {

// Waits of a few milliseconds keep the polling short; the overall limit is a separate argument of
// each Arrange call.
const ArrangerTiming kFast{5ms, 5ms, 150ms, 5ms};

// A desktop whose windows show up at a given search: window i exists from
// the `appearsAt[i]`-th search on (0: before anything was opened).
class ScriptedDesktop : public IWindowPlatform {
 public:
  struct Window {
    std::string name;
    int appearsAt;
  };
  std::vector<Window> windows;
  // False plays an application that cannot be controlled.
  bool prepares = true;
  bool places = true;
  std::vector<std::string> events;
  // Counts calls of FindByTitles, not titles, so looking for three titles at once advances the
  // script by one step.
  int searches = 0;

  bool PrepareToOpen(const std::vector<std::string>& paths) override {
    events.push_back("prepare " + std::to_string(paths.size()));
    return prepares;
  }
  // Goes through the list version so that it counts as a search too; one title gives exactly one
  // list, so front() has an element.
  std::vector<WindowRef> FindByTitle(const std::string& title) override { return FindByTitles({title}).front(); }
  // Entry k of the result holds the windows matching titles[k], and one window may be in several
  // entries. The counter rises first, so the first search is number 1 and windows marked 0 or 1
  // are both visible in it.
  std::vector<std::vector<WindowRef>> FindByTitles(const std::vector<std::string>& titles) override {
    ++searches;
    std::vector<std::vector<WindowRef>> found(titles.size());
    for (const auto& w : windows)
      if (w.appearsAt <= searches)
        for (std::size_t k = 0; k < titles.size(); ++k)
          if (MacWindowPlatform::MatchesTitle(w.name, titles[k])) found[k].push_back({"Microsoft Excel", 0, w.name});
    return found;
  }
  // Logs the attempt before answering, so refused placements are counted as well. The slot is
  // written as its number: LeftHalf is 0, RightHalf 1 and Full 2.
  bool Place(const WindowRef& window, WindowSlot slot) override {
    events.push_back("place " + window.Title + " " + std::to_string(static_cast<int>(slot)));
    return places;
  }
  void BringToFront(const WindowRef& window) override { events.push_back("raise " + window.Title); }

  // Lets a test check one kind of event without fixing how the others interleave.
  std::vector<std::string> Events(const std::string& prefix) const {
    std::vector<std::string> matching;
    for (const auto& e : events)
      if (e.starts_with(prefix)) matching.push_back(e);
    return matching;
  }
};

struct Opened {
  std::vector<std::string> paths;
  // The returned action points to this object, which must outlive the Arrange call.
  WindowArranger::OpenFile Action() {
    return [this](const std::string& p) { paths.push_back(p); };
  }
};

}  // namespace

// Trailing slashes are dropped before the last component is taken, so "/w/r/out///" gives "out";
// the root alone gives an empty name.
TEST(WindowArranger, DisplayNameIsTheLastComponent) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/w/r/【ab12】【A】a.xlsx", "【ab12】【A】a.xlsx"}, {"/w/r/out///", "out"}, {"a.xlsx", "a.xlsx"}, {"/", ""}};
  for (const auto& c : cases) EXPECT_EQ(WindowArranger::DisplayName(c.path), c.name);
}

// The first window in neither set wins: with a existing and b taken, the result is c. A null taken
// set excludes nothing. The application is part of a window's identity, so an "a" in Excel is new
// although an "a" in Numbers existed.
TEST(WindowArranger, FirstNewSkipsExistingAndTakenWindows) {
  const WindowRef a{"Numbers", 0, "a"}, b{"Numbers", 0, "b"}, c{"Numbers", 0, "c"}, aInExcel{"Microsoft Excel", 0, "a"};
  const WindowSet existing{a}, taken{b};
  EXPECT_EQ(WindowArranger::FirstNew({a, b, c}, existing, &taken), c);
  EXPECT_EQ(WindowArranger::FirstNew({a, b}, existing, nullptr), b);
  EXPECT_EQ(WindowArranger::FirstNew({a, aInExcel}, existing, &taken), aInExcel);
  EXPECT_EQ(WindowArranger::FirstNew({a, b}, existing, &taken), std::nullopt);
}

// A missing O leaves the centre empty; A and B keep their outer thirds and do not widen to halves.
TEST(WindowArranger, ThreeWayEntriesKeepOnlyGivenPathsInTheirThirds) {
  EXPECT_EQ(WindowArranger::ThreeWay("a", std::nullopt, "b"),
            (std::vector<Entry>{{"a", WindowSlot::LeftThird}, {"b", WindowSlot::RightThird}}));
  EXPECT_EQ(WindowArranger::ThreeWay("a", "o", "b"),
            (std::vector<Entry>{
                {"a", WindowSlot::LeftThird}, {"o", WindowSlot::CenterThird}, {"b", WindowSlot::RightThird}}));
  EXPECT_TRUE(WindowArranger::ThreeWay(std::nullopt, std::nullopt, std::nullopt).empty());
}

TEST(WindowArranger, WithoutAPlatformOrBooksEverythingIsOpenedOneByOne) {
  ScriptedDesktop desktop;
  Opened opened;
  const std::vector<Entry> books{{"/r/a.xlsx", WindowSlot::LeftHalf}, {"/r/b.xlsx", WindowSlot::RightHalf}};
  // A null platform means plain opening: books in entry order, the report last, and false as the
  // result.
  EXPECT_FALSE(WindowArranger::Arrange(books, "/r/report.xlsx", opened.Action(), nullptr, 1s, kFast));
  EXPECT_EQ(opened.paths, (std::vector<std::string>{"/r/a.xlsx", "/r/b.xlsx", "/r/report.xlsx"}));

  opened.paths.clear();
  EXPECT_FALSE(WindowArranger::Arrange({}, "/r/report.xlsx", opened.Action(), &desktop, 1s, kFast));
  EXPECT_EQ(opened.paths, (std::vector<std::string>{"/r/report.xlsx"}));
  // With no books the desktop is not even asked to prepare.
  EXPECT_TRUE(desktop.events.empty());
}

TEST(WindowArranger, AnApplicationThatCannotBeControlledStillGetsEveryFile) {
  ScriptedDesktop desktop;
  desktop.prepares = false;
  Opened opened;
  EXPECT_FALSE(WindowArranger::Arrange(WindowArranger::ThreeWay("/r/a.xlsx", "/r/o.xlsx", "/r/b.xlsx"),
                                       "/r/report.xlsx", opened.Action(), &desktop, 1s, kFast));
  EXPECT_EQ(opened.paths, (std::vector<std::string>{"/r/a.xlsx", "/r/o.xlsx", "/r/b.xlsx", "/r/report.xlsx"}));
  // Four paths are the three books and the report. Once preparing fails, no window is placed or
  // raised, yet all the files are still opened.
  EXPECT_EQ(desktop.events, (std::vector<std::string>{"prepare 4"}));
}

TEST(WindowArranger, PlacesBooksAsTheyAppearAndRaisesTheReport) {
  ScriptedDesktop desktop;
  // Searches 1-3 collect the existing windows; passes start at search 4.
  desktop.windows = {{"b.xlsx", 4}, {"report.xlsx", 4}, {"a.xlsx", 6}};
  Opened opened;
  EXPECT_TRUE(WindowArranger::Arrange({{"/r/a.xlsx", WindowSlot::LeftHalf}, {"/r/b.xlsx", WindowSlot::RightHalf}},
                                      "/r/report.xlsx", opened.Action(), &desktop, 2s, kFast));
  EXPECT_EQ(opened.paths, (std::vector<std::string>{"/r/a.xlsx", "/r/b.xlsx", "/r/report.xlsx"}));
  // Search 4 finds b and the report, so b is placed and the report raised. Search 6 finds a, and
  // the report is raised a second time so that the late book does not end up in front of it.
  EXPECT_EQ(desktop.events, (std::vector<std::string>{"prepare 3", "place b.xlsx 1", "raise report.xlsx",
                                                      "place a.xlsx 0", "raise report.xlsx"}));
}

TEST(WindowArranger, AWindowThatExistedBeforeIsNeverTaken) {
  ScriptedDesktop desktop;
  // Search 1 collects the old "a.xlsx" window. The one that appears at search 5 also matches the
  // title "a.xlsx" but is not in that set, so it is the one placed.
  desktop.windows = {{"a.xlsx", 0}, {"a.xlsx - 2", 5}};
  Opened opened;
  EXPECT_TRUE(
      WindowArranger::Arrange({{"/r/a.xlsx", WindowSlot::Full}}, std::nullopt, opened.Action(), &desktop, 2s, kFast));
  EXPECT_EQ(desktop.Events("place"), (std::vector<std::string>{"place a.xlsx - 2 2"}));

  ScriptedDesktop stale;
  stale.windows = {{"a.xlsx", 0}};
  const auto start = Clock::now();
  // The only match was there before opening, so the arranger keeps looking until the limit and
  // then returns false.
  EXPECT_FALSE(WindowArranger::Arrange({{"/r/a.xlsx", WindowSlot::Full}}, "/r/report.xlsx", opened.Action(), &stale,
                                       300ms, kFast));
  EXPECT_GE(Clock::now() - start, 300ms);  // waited for a new window up to the limit
  EXPECT_TRUE(stale.Events("place").empty());
  EXPECT_TRUE(stale.Events("raise").empty());
}

TEST(WindowArranger, TwoBooksMatchingOneWindowTakeItInEntryOrder) {
  ScriptedDesktop desktop;
  // "a" matches both titles "a.xlsx" and "a.csv" through their stem.
  desktop.windows = {{"a", 3}, {"a.csv", 8}};
  Opened opened;
  EXPECT_TRUE(WindowArranger::Arrange({{"/r/a.xlsx", WindowSlot::LeftHalf}, {"/r/a.csv", WindowSlot::RightHalf}},
                                      std::nullopt, opened.Action(), &desktop, 2s, kFast));
  EXPECT_EQ(desktop.Events("place"), (std::vector<std::string>{"place a 0", "place a.csv 1"}));
}

TEST(WindowArranger, ALateReportIsFoundByTheReportWaitAndRaised) {
  ScriptedDesktop desktop;
  desktop.windows = {{"a.xlsx", 3}, {"report.xlsx", 9}};
  Opened opened;
  EXPECT_TRUE(WindowArranger::Arrange({{"/r/a.xlsx", WindowSlot::Full}}, "/r/report.xlsx", opened.Action(), &desktop,
                                      2s, kFast));
  // The book is placed at search 3, six searches before the report shows up, so the only raise
  // comes after all placing is done.
  EXPECT_EQ(desktop.events, (std::vector<std::string>{"prepare 2", "place a.xlsx 2", "raise report.xlsx"}));

  ScriptedDesktop never;
  never.windows = {{"a.xlsx", 3}};
  // The result depends on the books: a report window that never appears still gives true.
  EXPECT_TRUE(
      WindowArranger::Arrange({{"/r/a.xlsx", WindowSlot::Full}}, "/r/report.xlsx", opened.Action(), &never, 2s, kFast));
  EXPECT_TRUE(never.Events("raise").empty());
}

// The window is visible in the first pass and the limit leaves time for more, yet a refused
// placement is tried just once.
TEST(WindowArranger, FoundButNotPlacedIsFalseAndNotRetried) {
  ScriptedDesktop desktop;
  desktop.windows = {{"a.xlsx", 2}};
  desktop.places = false;
  Opened opened;
  EXPECT_FALSE(WindowArranger::Arrange({{"/r/a.xlsx", WindowSlot::Full}}, std::nullopt, opened.Action(), &desktop,
                                       300ms, kFast));
  EXPECT_EQ(desktop.Events("place").size(), 1u);
}

TEST(WindowArranger, FailuresEndTheArrangementWithFalseExceptRunningOutOfMemory) {
  ScriptedDesktop desktop;
  std::vector<std::string> opened;
  // Accepts the first path and throws on the next one, so the failure comes halfway through
  // opening.
  const auto failSecond = [&](const std::string& p) {
    if (!opened.empty()) throw std::runtime_error("cannot open");
    opened.push_back(p);
  };
  EXPECT_FALSE(WindowArranger::Arrange({{"/r/a.xlsx", WindowSlot::LeftHalf}, {"/r/b.xlsx", WindowSlot::RightHalf}},
                                       std::nullopt, failSecond, &desktop, 1s, kFast));
  EXPECT_EQ(opened, (std::vector<std::string>{"/r/a.xlsx"}));

  const auto exhausted = [](const std::string&) { throw std::bad_alloc(); };
  // Unlike the runtime_error above, bad_alloc is not turned into false but passes through to the
  // caller.
  EXPECT_THROW(WindowArranger::Arrange({{"/r/a.xlsx", WindowSlot::Full}}, std::nullopt, exhausted, &desktop, 1s, kFast),
               std::bad_alloc);
}

TEST(WindowArranger, ArgumentErrorsNameTheParameter) {
  Opened opened;
  // Returns the exception text, which must be exactly the parameter's name, or "no error" if the
  // call returns normally.
  const auto message = [](auto call) {
    try {
      call();
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  // The future is not waited on, so these checks pass only if the call itself throws before it
  // returns one.
  EXPECT_EQ(message([&] { WindowArranger::ArrangeAsync("", "b", std::nullopt, opened.Action()); }), "pathA");
  EXPECT_EQ(message([&] { WindowArranger::ArrangeAsync("a", "b", std::nullopt, {}); }), "openFile");
  // The open action is required even with no books, no report and no platform.
  EXPECT_EQ(message([&] { WindowArranger::ArrangeAsync({}, std::nullopt, {}, nullptr, 1s); }), "openFile");
}

TEST(WindowArranger, WithoutAWindowPlatformTheOutputsAreOnlyOpened) {
  if (WindowPlatform::Current() != nullptr) GTEST_SKIP() << "this system arranges windows";
  // The open action may run on another thread, hence the lock. Reading the list afterwards needs
  // none, because get() has waited for the work to end.
  std::mutex lock;
  std::vector<std::string> opened;
  const auto open = [&](const std::string& p) {
    std::lock_guard guard(lock);
    opened.push_back(p);
  };
  EXPECT_FALSE(
      WindowArranger::ArrangeThreeWayAsync("/r/a.xlsx", "/r/o.xlsx", "/r/b.xlsx", "/r/report.xlsx", open).get());
  // Files are opened in slot order A, O, B and then the report, not O first.
  EXPECT_EQ(opened, (std::vector<std::string>{"/r/a.xlsx", "/r/o.xlsx", "/r/b.xlsx", "/r/report.xlsx"}));
  opened.clear();
  EXPECT_FALSE(
      WindowArranger::ArrangeThreeWayAsync(std::nullopt, std::nullopt, std::nullopt, "/r/report.xlsx", open).get());
  EXPECT_EQ(opened, (std::vector<std::string>{"/r/report.xlsx"}));
}
