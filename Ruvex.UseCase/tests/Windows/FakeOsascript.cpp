/*
 * Steers a fake osascript through files in a private folder and reads back what it recorded there.
 * Rule appends rows to the answer table, and the const readers parse the logs afresh at each call.
 * The programs find the folder through environment variables set by the constructor, so the object
 * constructed last receives the calls; finish with one object before making the next.
 */
#include "Ruvex.UseCase/tests/Windows/FakeOsascript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Ruvex::UseCase::Testing {

namespace {

// Empty parts between separators are kept, an empty last one is not: "a||b|" split on | gives a,
// an empty part and b.
std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

FakeOsascript::FakeOsascript() {
  ::setenv("FAKE_OSASCRIPT_DIR", dir_.Path().c_str(), 1);
  ::setenv("FAKE_OPENER_LOG", (dir_ / "opener-log").c_str(), 1);
  WriteText(dir_ / "rules", "");
}

FakeOsascript& FakeOsascript::Rule(const std::string& glob, const std::string& answer, const std::string& code,
                                   int from) {
  // The temporary stream closes at the end of this statement, so the row is on disk before the
  // next script starts. Rows are only added: tests override an earlier one with a later one that
  // also matches.
  std::ofstream(dir_ / "rules", std::ios::app) << glob << '\t' << from << '\t' << code << '\t' << answer << '\n';
  return *this;
}

FakeOsascript& FakeOsascript::Desktop(double screenWidth) {
  std::ostringstream screens;
  screens << R"([{"fx":0,"fy":0,"fw":)" << screenWidth << R"(,"fh":982,"vx":0,"vy":0,"vw":)" << screenWidth
          << R"(,"vh":950}])";
  // Broad patterns come first, so that a test can add narrower rules on top.
  return Rule("default-app|*", "/Applications/Microsoft Excel.app")
      .Rule("launched|*", "true")
      .Rule("scriptable|*", "3")
      .Rule("names-visible|*", "")
      .Rule("names-all|*", "")
      .Rule("screens", screens.str())
      .Rule("bounds|*", "0, 25, 800, 600\\n")
      .Rule("set-bounds|*", "")
      .Rule("raise|*", "");
}

MacWindowOptions FakeOsascript::Options() const {
  MacWindowOptions options;
  options.ScriptRunner = FakeProgram("osascript");
  options.Opener = FakeProgram("open");
  options.ScriptLimit = std::chrono::milliseconds(1000);
  options.LaunchWait = std::chrono::milliseconds(500);
  options.LaunchPoll = std::chrono::milliseconds(10);
  return options;
}

std::vector<std::string> FakeOsascript::Requests() const { return SplitOn(ReadText(dir_ / "requests"), '\n'); }

std::vector<std::string> FakeOsascript::Requests(const std::string& prefix) const {
  std::vector<std::string> matching;
  for (auto& r : Requests())
    if (r.starts_with(prefix)) matching.push_back(r);
  return matching;
}

std::vector<std::vector<std::string>> FakeOsascript::Calls() const {
  std::vector<std::vector<std::string>> calls;
  // Control characters separate records and arguments, because script text and names may hold
  // newlines. A newline after a record mark lands at the front of the next piece and is removed;
  // what remains after the last record is then empty and skipped.
  for (const auto& record : SplitOn(ReadText(dir_ / "log"), '\x1e')) {
    std::string fields = record;
    if (!fields.empty() && fields.front() == '\n') fields.erase(0, 1);
    if (fields.empty()) continue;
    calls.push_back(SplitOn(fields, '\x1f'));
  }
  return calls;
}

std::vector<std::pair<int, int>> FakeOsascript::Hung() const {
  std::vector<std::pair<int, int>> hung;
  std::istringstream in(ReadText(dir_ / "hung"));
  int a = 0, b = 0;
  while (in >> a >> b) hung.emplace_back(a, b);
  return hung;
}

std::vector<std::vector<std::string>> FakeOsascript::OpenerCalls() const {
  std::vector<std::vector<std::string>> calls;
  for (const auto& line : SplitOn(ReadText(dir_ / "opener-log"), '\n')) calls.push_back(SplitOn(line, '\x1f'));
  return calls;
}

}  // namespace Ruvex::UseCase::Testing
