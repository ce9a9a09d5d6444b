/*
 * Builds the argument lists for osascript, in AppleScript for talking to applications and in
 * JavaScript where AppKit is needed. Paths, application names and window titles travel as run
 * arguments after the script, so they need no quoting and cannot change its text. Nothing is run
 * here. The printed answers have fixed forms that MacWindowPlatform parses, so a script and its
 * reader must change together.
 */
#include "Ruvex.UseCase/Windows/MacWindowScripts.h"

#include <charconv>
#include <initializer_list>

namespace Ruvex::UseCase::MacWindowScripts {

namespace {

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

std::vector<std::string> AppleScript(std::string script, std::initializer_list<std::string> values) {
  // The "--" ends the options, so a value that starts with a dash is not taken for one.
  std::vector<std::string> args = {"-e", std::move(script), "--"};
  args.insert(args.end(), values);
  return args;
}

std::vector<std::string> JavaScript(std::string script, std::initializer_list<std::string> values) {
  std::vector<std::string> args = {"-l", "JavaScript", "-e", std::move(script)};
  // A script without values gets no separator, as Screens has no run handler to receive arguments.
  if (values.size() > 0) {
    args.push_back("--");
    args.insert(args.end(), values);
  }
  return args;
}

// Run-handler openings that take one or two values.
constexpr const char* kOneValue = "on run argv\nif (count of argv) > 1 then set argv to rest of argv\n";
// More items than values means the separator was passed on as the first item, so it is dropped;
// otherwise the names would shift by one place.
constexpr const char* kTwoValues =
    "on run argv\nif (count of argv) > 2 then set argv to rest of argv\n"
    "set appName to item 1 of argv\nset winName to item 2 of argv\n";

}  // namespace

// Prints the application's path, or an empty string when the system knows none for the file.
std::vector<std::string> DefaultApp(const std::string& path) {
  return JavaScript(
      "function run(argv){if(argv.length>1)argv=argv.slice(1); ObjC.import('AppKit'); "
      "var u=$.NSWorkspace.sharedWorkspace.URLForApplicationToOpenURL($.NSURL.fileURLWithPath(argv[0])); "
      "return u.isNil() ? '' : u.path.js;}",
      {path});
}

// Compares bundle paths exactly, so the path must be spelled as the system reports it. The result
// is made a string because the caller looks for the text "true".
std::vector<std::string> FinishedLaunching(const std::string& bundlePath) {
  return JavaScript(
      "function run(argv){if(argv.length>1)argv=argv.slice(1); ObjC.import('AppKit'); "
      "var apps=$.NSWorkspace.sharedWorkspace.runningApplications.js; var p=argv[0]; var r=false; "
      "for (var i=0;i<apps.length;i++){var a=apps[i]; var u=a.bundleURL; "
      "if(!u.isNil() && u.path.js==p && a.finishedLaunching){r=true;}} return String(r);}",
      {bundlePath});
}

std::vector<std::string> CountWindows(const std::string& app) {
  return AppleScript(std::string(kOneValue) + "tell application (item 1 of argv) to count of windows\nend run", {app});
}

// The linefeed delimiter puts each name on its own line, as FindByTitles expects. The running test
// comes before the tell block, which could otherwise launch the application; one that is not
// running yields empty output.
std::vector<std::string> WindowNames(const std::string& app, bool visibleOnly) {
  return AppleScript(std::string(kOneValue) +
                         Lines({"set appName to item 1 of argv", "if application appName is running then",
                                "  tell application appName", "    set AppleScript's text item delimiters to linefeed",
                                visibleOnly ? "    return (name of (every window whose visible is true)) as text"
                                            : "    return (name of every window) as text",
                                "  end tell", "end if", "end run"}),
                     {app});
}

// The list of four prints as left, top, right, bottom with commas between, the form ParseBounds
// reads.
std::vector<std::string> GetBounds(const std::string& app, const std::string& window) {
  return AppleScript(std::string(kTwoValues) + "tell application appName to get bounds of window winName\nend run",
                     {app, window});
}

// The final expression is the script's output: an array with one object per screen, in the
// system's order, which PickWorkArea relies on for the primary screen.
std::vector<std::string> Screens() {
  return JavaScript(
      "ObjC.import('AppKit'); var out=[]; var scr=$.NSScreen.screens; for (var i=0;i<scr.count;i++){"
      "var s=scr.objectAtIndex(i); var f=s.frame; var v=s.visibleFrame; "
      "out.push({fx:f.origin.x,fy:f.origin.y,fw:f.size.width,fh:f.size.height,"
      "vx:v.origin.x,vy:v.origin.y,vw:v.size.width,vh:v.size.height});} JSON.stringify(out)",
      {});
}

std::vector<std::string> SetBounds(const std::string& app, const std::string& window, double left, double top,
                                   double right, double bottom) {
  // Only our own numbers go into the script text.
  return AppleScript(std::string(kTwoValues) + "tell application appName to set bounds of window winName to {" +
                         FormatNumber(left) + ", " + FormatNumber(top) + ", " + FormatNumber(right) + ", " +
                         FormatNumber(bottom) + "}\nend run",
                     {app, window});
}

// Index 1 is the frontmost place among the application's own windows.
std::vector<std::string> Raise(const std::string& app, const std::string& window) {
  return AppleScript(std::string(kTwoValues) + "tell application appName to set index of window winName to 1\nend run",
                     {app, window});
}

// to_chars ignores the locale: 720.5 prints with a point everywhere, where a decimal comma would
// split it into two list items. The shortest form of a double fits well within 64 characters, so
// the error code is not consulted.
std::string FormatNumber(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace Ruvex::UseCase::MacWindowScripts
