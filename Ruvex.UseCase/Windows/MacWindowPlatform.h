#pragma once
// The window platform of macOS: it drives Microsoft Excel, Numbers and Finder
// through short scripts run by osascript, each bounded in time, and starts
// applications through open. Both programs are injectable, so the whole
// platform runs against stand-ins where macOS is absent.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.UseCase/Windows/IWindowPlatform.h"

namespace Ruvex::UseCase {

struct MacWindowOptions {
  std::string ScriptRunner = "/usr/bin/osascript";
  std::string Opener = "/usr/bin/open";
  std::chrono::milliseconds ScriptLimit{5000};  // each script run
  std::chrono::milliseconds LaunchWait{15000};  // for an application to finish launching
  std::chrono::milliseconds LaunchPoll{200};
};

class MacWindowPlatform final : public IWindowPlatform {
 public:
  using Options = MacWindowOptions;

  static constexpr std::array<const char*, 3> KnownApps = {"Microsoft Excel", "Numbers", "Finder"};

  // A screen in the system's coordinates: points, origin at the primary
  // screen's bottom-left corner, y upwards. Visible = without menu bar and Dock.
  struct ScreenFrame {
    double FrameX = 0, FrameY = 0, FrameWidth = 0, FrameHeight = 0;
    double VisibleX = 0, VisibleY = 0, VisibleWidth = 0, VisibleHeight = 0;
    bool operator==(const ScreenFrame& other) const;  // two NaNs are equal
  };

  // An area in script window coordinates: origin top-left of the primary screen, y downwards.
  struct WorkArea {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const WorkArea&) const = default;
  };

  struct Bounds {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const Bounds&) const = default;
  };

  MacWindowPlatform() : MacWindowPlatform(Options{}) {}
  explicit MacWindowPlatform(Options options) : options_(std::move(options)) {}

  bool PrepareToOpen(const std::vector<std::string>& paths) override;
  std::vector<WindowRef> FindByTitle(const std::string& title) override;
  std::vector<std::vector<WindowRef>> FindByTitles(const std::vector<std::string>& titles) override;
  bool Place(const WindowRef& window, WindowSlot slot) override;
  void BringToFront(const WindowRef& window) override;

  // The steps behind the operations above.
  std::optional<std::string> DefaultAppFor(const std::string& path) const;
  bool IsFinishedLaunching(const std::string& bundlePath) const;
  bool EnsureRunning(const std::string& bundlePath) const;
  std::optional<std::vector<ScreenFrame>> ReadScreens() const;
  bool SetBounds(const WindowRef& window, const WorkArea& target) const;
  // Standard output without trailing line ends, or none when the run failed,
  // exited non-zero or ran past the script limit (then its process group is killed).
  std::optional<std::string> RunOsascript(const std::vector<std::string>& arguments) const;

  static std::optional<std::vector<ScreenFrame>> ParseScreens(const std::string& json);
  static std::optional<Bounds> ParseBounds(const std::string& text);
  static WorkArea PickWorkArea(const std::vector<ScreenFrame>& screens, double x, double y);
  static WorkArea ToTopLeft(const ScreenFrame& screen, double primaryHeight);
  static std::pair<WorkArea, WorkArea> Split(const WorkArea& area);
  static std::array<WorkArea, 3> SplitInThirds(const WorkArea& area);
  static bool MatchesTitle(const std::string& windowName, const std::string& title);
  // "Microsoft Excel" of "/Applications/Microsoft Excel.app/".
  static std::string AppNameOf(const std::string& bundlePath);

 private:
  Options options_;
};

}  // namespace Ruvex::UseCase
