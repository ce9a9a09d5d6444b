#pragma once
// The osascript command lines that find, move and raise windows on macOS.
// File paths, application names and window names never become script text:
// they follow the script as its arguments, after "--", and the script reads
// them from its run handler. The script drops a leading "--" that osascript
// passed through, so both readings of "--" work.

#include <string>
#include <vector>

namespace Ruvex::UseCase::MacWindowScripts {

// JavaScript: the bundle path of the default application of `path` ("" when none).
std::vector<std::string> DefaultApp(const std::string& path);
// JavaScript: "true" when the application at `bundlePath` runs and has finished launching.
std::vector<std::string> FinishedLaunching(const std::string& bundlePath);
// AppleScript: succeeds only when the application answers scripts.
std::vector<std::string> CountWindows(const std::string& app);
// AppleScript: window names, one a line; nothing when the application is not running.
std::vector<std::string> WindowNames(const std::string& app, bool visibleOnly);
// AppleScript: "left, top, right, bottom" of the named window.
std::vector<std::string> GetBounds(const std::string& app, const std::string& window);
// JavaScript: a JSON array of the screens' frames, the primary screen first.
std::vector<std::string> Screens();
// AppleScript: moves and resizes the named window.
std::vector<std::string> SetBounds(const std::string& app, const std::string& window, double left, double top,
                                   double right, double bottom);
// AppleScript: brings the named window to the front.
std::vector<std::string> Raise(const std::string& app, const std::string& window);

// Shortest text that reads back as exactly `value` ("0", "960", "1117.5").
std::string FormatNumber(double value);

}  // namespace Ruvex::UseCase::MacWindowScripts
