/*
 * Carries out window operations by running one short script per question and reading its printed
 * answer. The scripts come from MacWindowScripts, every run goes through RunOsascript, and the
 * pure parsing and geometry are static members of the same class. No window state is kept between
 * calls, so each operation asks the system afresh. A failed run shows up as an empty optional,
 * which callers turn into false, a skipped application or no match.
 */
#include "Ruvex.UseCase/Windows/MacWindowPlatform.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <thread>

#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/Windows/MacWindowScripts.h"

namespace Ruvex::UseCase {

namespace {

using Clock = std::chrono::steady_clock;

std::string_view TrimSpace(std::string_view s) {
  constexpr std::string_view space = " \t\r\n\v\f";
  const auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

bool IsFolder(const std::string& path) {
  // The error code overload keeps an unreadable path from throwing; it then counts as no folder.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

}  // namespace

std::optional<std::string> MacWindowPlatform::RunOsascript(const std::vector<std::string>& arguments) const {
  const auto outcome = ProcessRunner::Run(options_.ScriptRunner, arguments, options_.ScriptLimit);
  if (!outcome.Succeeded()) return std::nullopt;
  std::string text = outcome.StdOut;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::optional<std::string> MacWindowPlatform::DefaultAppFor(const std::string& path) const {
  auto app = RunOsascript(MacWindowScripts::DefaultApp(Absolute(path)));
  // The script prints an empty line when no application is registered, so empty text means none,
  // just as a failed run does.
  if (!app || app->empty()) return std::nullopt;
  return app;
}

bool MacWindowPlatform::IsFinishedLaunching(const std::string& bundlePath) const {
  // An empty optional never equals the text, so a failed run reads as not finished.
  return RunOsascript(MacWindowScripts::FinishedLaunching(bundlePath)) == "true";
}

bool MacWindowPlatform::EnsureRunning(const std::string& bundlePath) const {
  if (IsFinishedLaunching(bundlePath)) return true;
  // Only an absolute path goes to the opener: a relative one could read as an option.
  if (bundlePath.empty() || bundlePath.front() != '/') return false;
  // Only a failure to start the opener ends the attempt. Its exit code is ignored, because the
  // loop below finds out whether the application came up.
  if (!ProcessRunner::Run(options_.Opener, {"-a", bundlePath}, options_.ScriptLimit).Started) return false;
  const auto start = Clock::now();
  while (true) {
    // The deadline is tested between checks, not during one. With the default limits a check begun
    // at 14.9 s may run 5 s more and still succeed.
    if (Clock::now() - start >= options_.LaunchWait) return false;
    if (IsFinishedLaunching(bundlePath)) return true;
    std::this_thread::sleep_for(options_.LaunchPoll);
  }
}

bool MacWindowPlatform::PrepareToOpen(const std::vector<std::string>& paths) {
  std::vector<std::string> apps;
  for (const auto& path : paths) {
    if (IsFolder(path)) continue;
    const auto app = DefaultAppFor(path);
    // Files sharing an application are reduced to one entry, so it is launched and probed once.
    // Folders and files without a default application add nothing.
    if (app && std::find(apps.begin(), apps.end(), *app) == apps.end()) apps.push_back(*app);
  }
  for (const auto& app : apps) {
    if (!EnsureRunning(app)) continue;  // not launched in time: left out, not a refusal
    // The count itself is not used: the run only shows whether the application answers scripts.
    if (!RunOsascript(MacWindowScripts::CountWindows(AppNameOf(app)))) return false;
  }
  return true;
}

// Window names are fetched once per application and then matched against all titles. The number of
// script runs thus stays at five or fewer, however many titles are asked for.
std::vector<std::vector<WindowRef>> MacWindowPlatform::FindByTitles(const std::vector<std::string>& titles) {
  std::vector<std::vector<WindowRef>> found(titles.size());
  for (const std::string app : KnownApps) {
    std::optional<std::string> names;
    if (app == "Finder") {
      names = RunOsascript(MacWindowScripts::WindowNames(app, false));
    } else {
      names = RunOsascript(MacWindowScripts::WindowNames(app, true));
      // The unfiltered query is a fallback for a failed run only; an empty answer from the first
      // query stands.
      if (!names) names = RunOsascript(MacWindowScripts::WindowNames(app, false));
    }
    if (!names || names->empty()) continue;
    std::string_view rest = *names;
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      const auto name = TrimSpace(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (name.empty()) continue;
      // No break after a match: one window may answer to several titles and goes into each of
      // their lists.
      for (std::size_t k = 0; k < titles.size(); ++k)
        if (MatchesTitle(std::string(name), titles[k])) found[k].push_back({app, 0, std::string(name)});
    }
  }
  return found;
}

std::vector<WindowRef> MacWindowPlatform::FindByTitle(const std::string& title) {
  // One title in gives one list out, so front() exists even when nothing matched.
  return FindByTitles({title}).front();
}

std::optional<std::vector<MacWindowPlatform::ScreenFrame>> MacWindowPlatform::ReadScreens() const {
  const auto json = RunOsascript(MacWindowScripts::Screens());
  if (!json) return std::nullopt;
  return ParseScreens(*json);
}

bool MacWindowPlatform::SetBounds(const WindowRef& window, const WorkArea& t) const {
  // The script wants edges, not sizes: left 720 and width 721 become a right edge of 1441.
  return RunOsascript(
             MacWindowScripts::SetBounds(window.App, window.Title, t.Left, t.Top, t.Left + t.Width, t.Top + t.Height))
      .has_value();
}

bool MacWindowPlatform::Place(const WindowRef& window, WindowSlot slot) {
  const auto answer = RunOsascript(MacWindowScripts::GetBounds(window.App, window.Title));
  if (!answer) return false;
  const auto bounds = ParseBounds(*answer);
  if (!bounds) return false;
  const auto screens = ReadScreens();
  if (!screens || screens->empty()) return false;
  // The window's centre decides its screen: bounds 100, 50, 900, 650 give the point 500, 350. A
  // window that straddles two screens therefore stays on the one holding its centre.
  const auto area = PickWorkArea(*screens, (bounds->Left + bounds->Right) / 2, (bounds->Top + bounds->Bottom) / 2);
  // Starts as the whole work area, which is what Full keeps.
  WorkArea target = area;
  switch (slot) {
    case WindowSlot::LeftHalf:
      target = Split(area).first;
      break;
    case WindowSlot::RightHalf:
      target = Split(area).second;
      break;
    case WindowSlot::LeftThird:
      target = SplitInThirds(area)[0];
      break;
    case WindowSlot::CenterThird:
      target = SplitInThirds(area)[1];
      break;
    case WindowSlot::RightThird:
      target = SplitInThirds(area)[2];
      break;
    case WindowSlot::Full:
      break;
  }
  return SetBounds(window, target);
}

void MacWindowPlatform::BringToFront(const WindowRef& window) {
  // The outcome is dropped, so a window that has since closed goes unnoticed.
  RunOsascript(MacWindowScripts::Raise(window.App, window.Title));
}

}  // namespace Ruvex::UseCase
