/*
 * Opens the copies and the report through the caller's function, then moves the windows that
 * appear into their screen slots. The path-based entry points turn their arguments into books with
 * slots and pass them to the core ArrangeAsync, which runs Arrange in the background. Arrange
 * works out the titles, lets the platform prepare, records the windows that already bear those
 * titles, opens everything, and leaves the polling to PlaceAsTheyAppear. The record has to be made
 * before anything is opened, because a window counts as new only when it is absent from it.
 */
#include "Ruvex.UseCase/Windows/WindowArranger.h"

#include <new>
#include <stdexcept>
#include <thread>

#include "Ruvex.UseCase/Platform/BackgroundTask.h"
#include "Ruvex.UseCase/Windows/WindowPlatform.h"

namespace Ruvex::UseCase {

namespace {

using Clock = std::chrono::steady_clock;

void CheckOpenFile(const WindowArranger::OpenFile& openFile) {
  if (!openFile) throw std::invalid_argument("openFile");
}

}  // namespace

std::future<bool> WindowArranger::ArrangeAsync(const std::string& pathA, const std::optional<std::string>& pathB,
                                               const std::optional<std::string>& report, OpenFile openFile,
                                               std::optional<Milliseconds> limit) {
  if (pathA.empty()) throw std::invalid_argument("pathA");
  std::vector<BookEntry> books;
  if (pathB) {
    books = {{pathA, WindowSlot::LeftHalf}, {*pathB, WindowSlot::RightHalf}};
  } else {
    books = {{pathA, WindowSlot::Full}};
  }
  return ArrangeAsync(std::move(books), report, std::move(openFile), WindowPlatform::Current(),
                      limit.value_or(DefaultLimit));
}

std::future<bool> WindowArranger::ArrangeThreeWayAsync(const std::optional<std::string>& left,
                                                       const std::optional<std::string>& center,
                                                       const std::optional<std::string>& right,
                                                       const std::optional<std::string>& report, OpenFile openFile,
                                                       std::optional<Milliseconds> limit) {
  return ArrangeAsync(ThreeWay(left, center, right), report, std::move(openFile), WindowPlatform::Current(),
                      limit.value_or(DefaultLimit));
}

// An absent copy leaves its third of the screen free: left and right alone still go to the outer
// thirds. With all three absent the list is empty, and Arrange then only opens the report.
std::vector<WindowArranger::BookEntry> WindowArranger::ThreeWay(const std::optional<std::string>& left,
                                                                const std::optional<std::string>& center,
                                                                const std::optional<std::string>& right) {
  std::vector<BookEntry> books;
  if (left) books.push_back({*left, WindowSlot::LeftThird});
  if (center) books.push_back({*center, WindowSlot::CenterThird});
  if (right) books.push_back({*right, WindowSlot::RightThird});
  return books;
}

std::future<bool> WindowArranger::ArrangeAsync(std::vector<BookEntry> books, std::optional<std::string> report,
                                               OpenFile openFile, IWindowPlatform* platform, Milliseconds limit,
                                               Timing timing) {
  // Checked before the task starts, so a missing opener throws at the call itself and not later
  // through the future.
  CheckOpenFile(openFile);
  // The task owns its copies of everything but platform, a bare pointer that must outlive it.
  // WindowPlatform::Current() meets this with a static object or null.
  return StartBackground([books = std::move(books), report = std::move(report), openFile = std::move(openFile),
                          platform, limit,
                          timing] { return Arrange(books, report, openFile, platform, limit, timing); });
}

bool WindowArranger::Arrange(const std::vector<BookEntry>& books, const std::optional<std::string>& report,
                             const OpenFile& openFile, IWindowPlatform* platform, Milliseconds limit,
                             const Timing& timing) {
  CheckOpenFile(openFile);
  if (platform == nullptr || books.empty()) {
    OpenAll(books, report, openFile);
    return false;
  }
  // Except for bad_alloc, an exception inside this block becomes false, one from openFile
  // included. The OpenAll call above stands outside it and lets exceptions through.
  try {
    std::vector<std::string> titles;
    std::vector<WindowSlot> slots;
    std::vector<std::string> paths;
    // titles and slots share the index of books, and PlaceAsTheyAppear relies on that. paths also
    // gets the report, since the platform prepares for every file to be opened.
    for (const auto& book : books) {
      titles.push_back(DisplayName(book.Path));
      slots.push_back(book.Slot);
      paths.push_back(book.Path);
    }
    std::optional<std::string> reportTitle;
    if (report) {
      reportTitle = DisplayName(*report);
      paths.push_back(*report);
    }

    // A refusal gives up only the arranging; the files are still opened.
    if (!platform->PrepareToOpen(paths)) {
      OpenAll(books, report, openFile);
      return false;
    }

    // Windows recorded here are never moved. If opening a file merely reuses one of them, no new
    // window turns up and the search for that copy lasts until the limit.
    WindowSet existing;
    for (const auto& title : titles)
      for (auto& w : platform->FindByTitle(title)) existing.insert(std::move(w));
    if (reportTitle)
      for (auto& w : platform->FindByTitle(*reportTitle)) existing.insert(std::move(w));

    OpenAll(books, report, openFile);

    auto arrangement = PlaceAsTheyAppear(*platform, existing, titles, slots, reportTitle, limit, timing);
    bool anyFound = false;
    for (const auto& w : arrangement.Windows) anyFound = anyFound || w.has_value();
    // Without any copy's window the extra wait for the report is skipped.
    if (!anyFound) return false;

    if (reportTitle && !arrangement.Report) {
      // The polling stops once every copy is found, which may be before the report shows up. This
      // wait has its own time, 6000 ms by default, on top of limit.
      if (auto window = WaitForWindow(*platform, existing, *reportTitle, timing.ReportWait, timing)) {
        arrangement.Report = window;
        std::this_thread::sleep_for(timing.RaiseDelay);
        platform->BringToFront(*window);
      }
    }
    // Finding windows is not enough for true: if Place refused each of them, the result is false.
    return arrangement.AnyPlaced;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return false;  // what was opened stays open
  }
}

void WindowArranger::OpenAll(const std::vector<BookEntry>& books, const std::optional<std::string>& report,
                             const OpenFile& openFile) {
  for (const auto& book : books) openFile(book.Path);
  if (report) openFile(*report);
}

// Each pass asks for all missing titles in one call, notes the new windows, pauses once for them
// all, and then places them. Only the copies decide when the loop ends early; a missing report
// does not prolong it.
WindowArranger::Arrangement WindowArranger::PlaceAsTheyAppear(IWindowPlatform& platform, const WindowSet& existing,
                                                              const std::vector<std::string>& titles,
                                                              const std::vector<WindowSlot>& slots,
                                                              const std::optional<std::string>& reportTitle,
                                                              Milliseconds limit, const Timing& timing) {
  Arrangement arrangement;
  arrangement.Windows.resize(titles.size());
  const auto start = Clock::now();
  const auto allFound = [&] {
    for (const auto& w : arrangement.Windows)
      if (!w) return false;
    return true;
  };

  // The limit is looked at only between passes: a pass that started runs to its end.
  while (Clock::now() - start < limit && !allFound()) {
    // Sleeping at the top also paces the passes that find nothing and continue.
    std::this_thread::sleep_for(timing.Poll);

    // pending[k] is the book that wanted[k] stands for. With books 0 and 2 missing, pending is {0,
    // 2} and lists[1] belongs to book 2; the report's title, when asked for, comes last.
    std::vector<std::size_t> pending;
    std::vector<std::string> wanted;
    for (std::size_t i = 0; i < titles.size(); ++i)
      if (!arrangement.Windows[i]) {
        pending.push_back(i);
        wanted.push_back(titles[i]);
      }
    const bool askReport = reportTitle && !arrangement.Report;
    if (askReport) wanted.push_back(*reportTitle);

    auto lists = platform.FindByTitles(wanted);
    // Guards the indexing below: should the platform return fewer lists than titles, the rest read
    // as "nothing found", and lists.back() still stands for the last title asked for.
    lists.resize(wanted.size());

    // Copies from different folders can share a title, as a/x.xlsx and b/x.xlsx do. This set keeps
    // two books from claiming the same window.
    WindowSet taken;
    for (const auto& w : arrangement.Windows)
      if (w) taken.insert(*w);
    std::vector<std::pair<std::size_t, WindowRef>> noted;
    for (std::size_t k = 0; k < pending.size(); ++k) {
      if (auto window = FirstNew(lists[k], existing, &taken)) {
        taken.insert(*window);
        noted.emplace_back(pending[k], *window);
      }
    }
    std::optional<WindowRef> reportCandidate;
    if (askReport) reportCandidate = FirstNew(lists.back(), existing, nullptr);

    if (noted.empty() && !reportCandidate) continue;

    std::this_thread::sleep_for(timing.Settle);
    for (const auto& [book, window] : noted) {
      // Recorded even when Place fails, so the window is neither searched for nor moved again.
      arrangement.Windows[book] = window;
      if (platform.Place(window, slots[book])) arrangement.AnyPlaced = true;
    }
    if (!arrangement.Report) arrangement.Report = reportCandidate;
    bool anyBook = false;
    for (const auto& w : arrangement.Windows) anyBook = anyBook || w.has_value();
    // Repeated after each pass that found something, since newly placed copies may cover the
    // report. A report found before any copy is raised only once the first copy arrives.
    if (arrangement.Report && anyBook) platform.BringToFront(*arrangement.Report);
  }
  return arrangement;
}

// Searches before it sleeps, so a window that is already up is returned at once. A limit of zero
// means no search at all.
std::optional<WindowRef> WindowArranger::WaitForWindow(IWindowPlatform& platform, const WindowSet& existing,
                                                       const std::string& title, Milliseconds limit,
                                                       const Timing& timing) {
  const auto start = Clock::now();
  while (Clock::now() - start < limit) {
    if (auto window = FirstNew(platform.FindByTitle(title), existing, nullptr)) return window;
    std::this_thread::sleep_for(timing.Poll);
  }
  return std::nullopt;
}

std::optional<WindowRef> WindowArranger::FirstNew(const std::vector<WindowRef>& candidates, const WindowSet& existing,
                                                  const WindowSet* taken) {
  for (const auto& c : candidates)
    if (!existing.contains(c) && (taken == nullptr || !taken->contains(c))) return c;
  return std::nullopt;
}

// "/out/run/" gives "run" and "/out/book.xlsx" gives "book.xlsx", extension included; a path of
// slashes alone gives an empty title.
std::string WindowArranger::DisplayName(const std::string& path) {
  std::string_view p = path;
  while (!p.empty() && p.back() == '/') p.remove_suffix(1);
  if (const auto slash = p.rfind('/'); slash != std::string_view::npos) p.remove_prefix(slash + 1);
  return std::string(p);
}

}  // namespace Ruvex::UseCase
