#pragma once
// Opens the painted copies and the report and places the copies' windows side
// by side as they appear: one copy on the whole screen, two in halves, three
// in thirds; the report window is brought to the front. Without a window
// platform the files are only opened, one by one, and the result says that
// nothing was arranged.

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.UseCase/Windows/IWindowPlatform.h"

namespace Ruvex::UseCase {

// The arranger's waits; tests shorten them.
struct ArrangerTiming {
  std::chrono::milliseconds Poll{200};         // before each search pass; between report searches
  std::chrono::milliseconds Settle{200};       // between finding new windows and placing them
  std::chrono::milliseconds ReportWait{6000};  // for a report window not found with the books
  std::chrono::milliseconds RaiseDelay{200};   // before raising a report found in that wait
};

class WindowArranger {
 public:
  using OpenFile = std::function<void(const std::string& path)>;
  using Milliseconds = std::chrono::milliseconds;

  struct BookEntry {
    std::string Path;  // a painted copy, or an output folder (a Finder window)
    WindowSlot Slot;
    bool operator==(const BookEntry&) const = default;
  };

  struct Arrangement {
    std::vector<std::optional<WindowRef>> Windows;  // per book entry
    bool AnyPlaced = false;
    std::optional<WindowRef> Report;
  };

  using Timing = ArrangerTiming;

  static constexpr Milliseconds DefaultLimit{120000};

  // Two copies in halves, or pathA alone on the whole screen. The result is
  // true when at least one window was moved into its slot.
  static std::future<bool> ArrangeAsync(const std::string& pathA, const std::optional<std::string>& pathB,
                                        const std::optional<std::string>& report, OpenFile openFile,
                                        std::optional<Milliseconds> limit = std::nullopt);
  // The callers pass A, O and B as left, centre and right.
  static std::future<bool> ArrangeThreeWayAsync(const std::optional<std::string>& left,
                                                const std::optional<std::string>& center,
                                                const std::optional<std::string>& right,
                                                const std::optional<std::string>& report, OpenFile openFile,
                                                std::optional<Milliseconds> limit = std::nullopt);
  static std::vector<BookEntry> ThreeWay(const std::optional<std::string>& left,
                                         const std::optional<std::string>& center,
                                         const std::optional<std::string>& right);

  // The core; `platform` may be null (then the files are only opened).
  static std::future<bool> ArrangeAsync(std::vector<BookEntry> books, std::optional<std::string> report,
                                        OpenFile openFile, IWindowPlatform* platform, Milliseconds limit,
                                        Timing timing = {});
  // The same, on the calling thread.
  static bool Arrange(const std::vector<BookEntry>& books, const std::optional<std::string>& report,
                      const OpenFile& openFile, IWindowPlatform* platform, Milliseconds limit,
                      const Timing& timing = {});

  // Books in entry order, then the report.
  static void OpenAll(const std::vector<BookEntry>& books, const std::optional<std::string>& report,
                      const OpenFile& openFile);
  static Arrangement PlaceAsTheyAppear(IWindowPlatform& platform, const WindowSet& existing,
                                       const std::vector<std::string>& titles, const std::vector<WindowSlot>& slots,
                                       const std::optional<std::string>& reportTitle, Milliseconds limit,
                                       const Timing& timing = {});
  static std::optional<WindowRef> WaitForWindow(IWindowPlatform& platform, const WindowSet& existing,
                                                const std::string& title, Milliseconds limit,
                                                const Timing& timing = {});
  // The first candidate in neither set.
  static std::optional<WindowRef> FirstNew(const std::vector<WindowRef>& candidates, const WindowSet& existing,
                                           const WindowSet* taken);
  // The last path component once trailing slashes are gone: the window's title.
  static std::string DisplayName(const std::string& path);
};

}  // namespace Ruvex::UseCase
