/*
 * Checks the macOS window platform from the inside out: screen arithmetic, parsing and title
 * matching as plain functions, then the argument lists built for osascript, then whole operations
 * against the fake osascript and opener. The last kind mostly follow one pattern: Desktop lays
 * down general answers, later rules override them for the case at hand, the operation runs, and
 * the recorded requests are compared. Since a rule can start at the n-th identical call, the
 * number of calls made earlier in a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "Ruvex.UseCase/Windows/MacWindowPlatform.h"
#include "Ruvex.UseCase/Windows/MacWindowScripts.h"
#include "Ruvex.UseCase/tests/Windows/FakeOsascript.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::UseCase::Testing;
using namespace std::chrono_literals;
using Mac = MacWindowPlatform;
using Area = Mac::WorkArea;

// FakeOsascript::Options replaces all five values, so the tests that run scripts would not notice
// a change here.
TEST(MacWindowPlatform, DefaultsAreTheSystemProgramsAndBounds) {
  const MacWindowOptions options;
  EXPECT_EQ(options.ScriptRunner, "/usr/bin/osascript");
  EXPECT_EQ(options.Opener, "/usr/bin/open");
  EXPECT_EQ(options.ScriptLimit, 5s);
  EXPECT_EQ(options.LaunchWait, 15s);
  EXPECT_EQ(options.LaunchPoll, 200ms);
}

TEST(MacWindowPlatform, SplitsGiveTheRoundingRemainderToTheRight) {
  // 1511 halves to 755.5: the left part gets 755, and the right one starts at 10 + 755 = 765 with
  // 756. Together they end at 1521, the edge of the whole area, with no gap or overlap.
  const auto [left, right] = Mac::Split({10, 25, 1511, 900});
  EXPECT_EQ(left, (Area{10, 25, 755, 900}));
  EXPECT_EQ(right, (Area{765, 25, 756, 900}));
  const auto thirds = Mac::SplitInThirds({0, 25, 1513, 900});
  EXPECT_EQ(thirds[0], (Area{0, 25, 504, 900}));
  EXPECT_EQ(thirds[1], (Area{504, 25, 504, 900}));
  EXPECT_EQ(thirds[2], (Area{1008, 25, 505, 900}));
}

TEST(MacWindowPlatform, WorkAreaIsTheVisiblePartOfTheScreenHoldingTheCentre) {
  // Primary 1512 x 982 with a 32-point menu bar and a 50-point Dock; a second
  // screen to its left, 1920 x 1080, bottoms aligned.
  const std::vector<Mac::ScreenFrame> screens = {
      {0, 0, 1512, 982, 0, 50, 1512, 900},
      {-1920, 0, 1920, 1080, -1920, 0, 1920, 1055},
  };
  // Screen frames count y upwards from the bottom of the primary screen, work areas downwards from
  // its top. The primary's visible part ends at 50 + 900 = 950, so its top is 982 - 950 = 32; the
  // left screen's reaches 1055, higher than the primary, and gets 982 - 1055 = -73.
  const Area primary{0, 32, 1512, 900};
  const Area left{-1920, 982 - 1055, 1920, 1055};
  EXPECT_EQ(Mac::ToTopLeft(screens[1], 982), left);

  // The full frame decides which screen holds a point, not the visible part: y = -98 is the top of
  // the left frame (982 - 1080), above its work area at -73, and still counts.
  struct Case {
    double x, y;
    Area expected;
  } cases[] = {
      {700, 400, primary},   {-400, 300, left},  // negative x on the left screen
      {5000, 5000, primary},                     // on no screen: the primary
      {1512, 400, primary},                      // right edge is outside every screen
      {-1920, -98, left},                        // top-left corner of the left screen
  };
  for (const auto& c : cases) EXPECT_EQ(Mac::PickWorkArea(screens, c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Exactly four finite numbers are required. Blanks around a number and empty pieces between commas
// are skipped, which is how the second case still yields four; a doubled sign, a unit or infinity
// spoils the whole text.
TEST(MacWindowPlatform, ParseBounds) {
  struct Case {
    std::string text;
    std::optional<Mac::Bounds> bounds;
  } cases[] = {
      {"0, 25, 800, 600", Mac::Bounds{0, 25, 800, 600}},
      {" -10 ,25.5,, 1e3 , +600 ", Mac::Bounds{-10, 25.5, 1000, 600}},
      {"0, 25, 800", std::nullopt},
      {"0, 25, 800, 600, 1", std::nullopt},
      {"a, b, c, d", std::nullopt},
      {"0, 25, 800, 600px", std::nullopt},
      {"0, 25, inf, 600", std::nullopt},
      {"0, +-25, 800, 600", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Mac::ParseBounds(c.text), c.bounds) << c.text;
}

TEST(MacWindowPlatform, ParseScreens) {
  const auto two = Mac::ParseScreens(
      R"([{"fx":0,"fy":0,"fw":1512,"fh":982,"vx":0,"vy":50,"vw":1512,"vh":900},)"
      R"( {"fx":-1920,"fy":0.5,"fw":1920,"fh":1080,"vx":-1920,"vy":0,"vw":1920,"vh":1055,"extra":"ok"}])");
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[1], (Mac::ScreenFrame{-1920, 0.5, 1920, 1080, -1920, 0, 1920, 1055}));

  // An empty list is a valid answer and differs from nullopt, which stands for an unreadable
  // reply. One frame with a missing or non-numeric field makes the whole reply unreadable.
  EXPECT_EQ(Mac::ParseScreens("[]"), std::vector<Mac::ScreenFrame>{});
  for (const char* bad : {"{}", "not json", R"([{"fx":0}])",
                          R"([{"fx":"0","fy":0,"fw":1,"fh":1,"vx":0,"vy":0,"vw":1,"vh":1}])", R"([1])"})
    EXPECT_FALSE(Mac::ParseScreens(bad)) << bad;

  const double nan = std::nan("");
  // Frames with NaN in the same place must compare equal, which a plain comparison of doubles
  // would deny.
  EXPECT_EQ((Mac::ScreenFrame{nan, 0, 0, 0, 0, 0, 0, 0}), (Mac::ScreenFrame{nan, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(MacWindowPlatform, MatchesTitleByNameOrStemIgnoringCase) {
  // A window title may carry more text after the file name or be the bare stem, and case is
  // ignored beyond ASCII too, as with Ä and ä. A shorter beginning, such as Book for Book1.xlsx,
  // is not enough.
  struct Case {
    const char* window;
    const char* title;
    bool matches;
  } cases[] = {
      {"Book1.xlsx", "Book1.xlsx", true},
      {"book1.XLSX", "Book1.xlsx", true},
      {"Book1.xlsx  [Compatibility Mode]", "Book1.xlsx", true},
      {"Book1", "Book1.xlsx", true},  // the stem, as Numbers shows it
      {"Book", "Book1.xlsx", false},
      {"Book1", "Book1", true},
      {"Book2", "Book1", false},
      {".xlsx", ".xlsx", true},
      {"anything", ".xlsx", false},  // an empty stem matches nothing
      {"【ab12】【a】Ä.xlsx", "【AB12】【A】ä.xlsx", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Mac::MatchesTitle(c.window, c.title), c.matches) << c.window << " / " << c.title;
  EXPECT_EQ(Mac::AppNameOf("/Applications/Microsoft Excel.app/"), "Microsoft Excel");
}

TEST(MacWindowScripts, NamesArriveAsArgumentsNeverAsScriptText) {
  const std::string hostile[] = {
      "a\"b.xlsx",                               // ends an AppleScript string
      "it's\\ here.xlsx",                        // ends a JavaScript string, escapes
      "x\" to quit\ntell application \"Finder",  // a line of its own
      "-e",                                      // reads as an option
      "'); ObjC.import('Foundation'); ('",
  };
  using namespace MacWindowScripts;
  for (const auto& name : hostile) {
    const std::vector<std::vector<std::string>> runs = {DefaultApp("/tmp/" + name),
                                                        FinishedLaunching("/Applications/" + name),
                                                        CountWindows(name),
                                                        WindowNames(name, true),
                                                        WindowNames(name, false),
                                                        GetBounds("Numbers", name),
                                                        SetBounds("Numbers", name, 0, 25, 960, 1117.5),
                                                        Raise("Numbers", name)};
    for (const auto& args : runs) {
      const auto e = std::find(args.begin(), args.end(), "-e");
      ASSERT_NE(e, args.end());
      const std::string& script = *(e + 1);
      EXPECT_EQ(script.find(name), std::string::npos) << script;
      // What follows -- is no longer read as options, so the name has to be found whole behind it.
      // Three spellings are compared because two of the scripts get the name with a folder in
      // front.
      const auto dashes = std::find(e + 2, args.end(), "--");
      ASSERT_NE(dashes, args.end());
      const bool passedWhole = std::any_of(dashes + 1, args.end(), [&](const std::string& a) {
        return a == name || a == "/tmp/" + name || a == "/Applications/" + name;
      });
      EXPECT_TRUE(passedWhole) << script;
    }
  }
  const auto setBounds = SetBounds("Numbers", "w", 0, 25, 960, 1117.5);
  EXPECT_NE(setBounds[1].find("to {0, 25, 960, 1117.5}"), std::string::npos) << setBounds[1];
  // No name goes in here, so there is no --. The script text is compared with itself, as only the
  // arguments around it are fixed.
  EXPECT_EQ(Screens(), (std::vector<std::string>{"-l", "JavaScript", "-e", Screens()[3]}));
}

TEST(MacWindowPlatform, RunOsascriptYieldsTrimmedOutputOnlyOnSuccess) {
  FakeOsascript fake;
  fake.Rule("screens", "[]\\r\\n\\n").Rule("launched|/ok.app", "true\\n").Rule("launched|/failing.app", "true", "1");
  const Mac mac(fake.Options());
  EXPECT_EQ(mac.RunOsascript(MacWindowScripts::Screens()), "[]");
  EXPECT_TRUE(mac.IsFinishedLaunching("/ok.app"));
  EXPECT_FALSE(mac.IsFinishedLaunching("/failing.app"));  // printed "true", but exited 1
  EXPECT_FALSE(mac.IsFinishedLaunching("/unknown.app"));
}

TEST(MacWindowPlatform, AHangingScriptIsKilledWithItsChildrenWithinTheLimit) {
  FakeOsascript fake;
  fake.Desktop().Rule("bounds|*", "", "hang");
  Mac mac(fake.Options());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(mac.Place({"Microsoft Excel", 0, "a.xlsx"}, WindowSlot::Full));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s + 1500ms);
  const auto hung = fake.Hung();
  ASSERT_EQ(hung.size(), 1u);
  EXPECT_FALSE(IsRunning(hung[0].first));
  // The fake must be gone as soon as Place returns, but its child is not a child of this test and
  // may vanish a little later, so it is given up to two seconds.
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (IsRunning(hung[0].second) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(IsRunning(hung[0].second));
  EXPECT_TRUE(fake.Requests("set-bounds").empty());
}

TEST(MacWindowPlatform, FindByTitlesAsksEachApplicationAndListsEveryMatch) {
  FakeOsascript fake;
  // Exit code 1 for the visible windows leads to a second question for all windows, while an empty
  // success is final. Blanks around names and empty lines in the answers are dropped.
  fake.Desktop()
      .Rule("names-visible|Microsoft Excel", "", "1")  // refused: ask for all windows
      .Rule("names-all|Microsoft Excel", "  Book1.xlsx \\n\\nBook1\\nOther.xlsx\\n")
      .Rule("names-visible|Numbers", "")  // none visible: not asked again
      .Rule("names-all|Finder", "out\\n");
  Mac mac(fake.Options());
  const auto found = mac.FindByTitles({"Book1.xlsx", "Book1", "out", "missing"});
  ASSERT_EQ(found.size(), 4u);
  const WindowRef book{"Microsoft Excel", 0, "Book1.xlsx"}, stem{"Microsoft Excel", 0, "Book1"};
  // Each list belongs to the title at the same index. Both Excel windows match both titles: Book1
  // is the stem of Book1.xlsx, and Book1.xlsx begins with Book1.
  EXPECT_EQ(found[0], (std::vector<WindowRef>{book, stem}));
  EXPECT_EQ(found[1], (std::vector<WindowRef>{book, stem}));  // one window, two lists
  EXPECT_EQ(found[2], (std::vector<WindowRef>{{"Finder", 0, "out"}}));
  EXPECT_TRUE(found[3].empty());
  EXPECT_EQ(fake.Requests("names"),
            (std::vector<std::string>{"names-visible|Microsoft Excel", "names-all|Microsoft Excel",
                                      "names-visible|Numbers", "names-all|Finder"}));
}

TEST(MacWindowPlatform, PlaceMovesTheWindowIntoItsSlotOfTheScreenItIsOn) {
  FakeOsascript fake;
  // Desktop reports windows at 0, 25, 800, 600, whose centre (400, 312.5) lies on the only screen.
  // The work area there runs from 32 to 982, and its right half from 756 to 1512.
  fake.Desktop();
  Mac mac(fake.Options());
  EXPECT_TRUE(mac.Place({"Numbers", 0, "q\"uote"}, WindowSlot::RightHalf));
  EXPECT_TRUE(mac.Place({"Numbers", 0, "w"}, WindowSlot::Full));
  EXPECT_EQ(fake.Requests("set-bounds"), (std::vector<std::string>{"set-bounds|Numbers|q\"uote|{756, 32, 1512, 982}",
                                                                   "set-bounds|Numbers|w|{0, 32, 1512, 982}"}));

  // This constructor points the environment at its own folder, so the first fake gets no more
  // calls from here on.
  FakeOsascript noScreens;
  noScreens.Desktop().Rule("screens", "[]");
  Mac blind(noScreens.Options());
  EXPECT_FALSE(blind.Place({"Numbers", 0, "w"}, WindowSlot::Full));
  noScreens.Rule("screens", "").Rule("bounds|*", "0, 25, 800");
  EXPECT_FALSE(blind.Place({"Numbers", 0, "w"}, WindowSlot::Full));
  EXPECT_TRUE(noScreens.Requests("set-bounds").empty());
}

TEST(MacWindowPlatform, PrepareToOpenLaunchesEachDefaultApplicationOnceAndChecksItAnswers) {
  FakeOsascript fake;
  TempFolder files;
  // Only the folder exists on disk; the other three are mere names. No default application is
  // asked for the folder.
  std::filesystem::create_directory(files / "out");
  const std::string quoted = files / "it's \"x\\.xlsx";
  // Numbers answers false twice and true from the third question on, so it is opened once and then
  // polled, not opened again at each poll. Excel serves two files but is checked once.
  fake.Desktop()
      .Rule("default-app|*.csv", "/Applications/Numbers.app")
      .Rule("launched|/Applications/Numbers.app", "false")
      .Rule("launched|/Applications/Numbers.app", "true", "0", 3);
  Mac mac(fake.Options());
  EXPECT_TRUE(mac.PrepareToOpen({quoted, (files / "b.csv"), (files / "c.xlsx"), (files / "out")}));
  EXPECT_EQ(fake.Requests("default-app"),
            (std::vector<std::string>{"default-app|" + quoted, "default-app|" + (files / "b.csv"),
                                      "default-app|" + (files / "c.xlsx")}));
  EXPECT_EQ(fake.Requests("scriptable"),
            (std::vector<std::string>{"scriptable|Microsoft Excel", "scriptable|Numbers"}));
  EXPECT_EQ(fake.OpenerCalls(), (std::vector<std::vector<std::string>>{{"-a", "/Applications/Numbers.app"}}));

  // The count of launched calls goes on, so Numbers still counts as running and the refusal alone
  // makes the result false.
  fake.Rule("scriptable|Numbers", "", "1");  // the user refused control
  EXPECT_FALSE(mac.PrepareToOpen({(files / "b.csv")}));
}

TEST(MacWindowPlatform, AnApplicationThatNeverFinishesLaunchingIsLeftOut) {
  FakeOsascript fake;
  fake.Desktop().Rule("launched|*", "false").Rule("default-app|*rel*", "Relative.app");
  Mac mac(fake.Options());
  // The 500 ms wait runs out and the application is dropped without the scriptable question, yet
  // the result is true: unlike a refusal, a slow start does not fail the preparation.
  EXPECT_TRUE(mac.PrepareToOpen({"/tmp/a.xlsx"}));
  EXPECT_TRUE(fake.Requests("scriptable").empty());
  EXPECT_EQ(fake.OpenerCalls().size(), 1u);
  // Only absolute paths go to the opener.
  EXPECT_FALSE(mac.EnsureRunning("Relative.app"));
  // The opener would read a name starting with a dash as an option.
  EXPECT_FALSE(mac.EnsureRunning("-a"));
  EXPECT_EQ(fake.OpenerCalls().size(), 1u);
}
