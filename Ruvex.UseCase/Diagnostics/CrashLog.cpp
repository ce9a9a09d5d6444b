#include "Ruvex.UseCase/Diagnostics/CrashLog.h"

#include <filesystem>
#include <mutex>

#include "Ruvex.UseCase/Diagnostics/AppVersion.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Platform/OsInfo.h"
#include "Ruvex.UseCase/Telemetry/SafeStackTrace.h"

namespace Ruvex::UseCase::Diagnostics {

namespace {

struct LogState {
  std::mutex lock;  // serialises folder creation, rotation and appends
  std::mutex frontLock;
  std::string front = "app";
};

// Never destroyed: failures may still be logged while the process exits.
LogState& State() {
  static LogState* const state = new LogState;
  return *state;
}

// CR LF, lone CR, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR all become LF.
std::string WithLfEndings(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\x85') {
      out += '\n';
      ++i;
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out += '\n';
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// A tag stays on its header line whatever a caller put into it.
std::string OneLine(std::string_view text) {
  std::string out = WithLfEndings(text);
  for (auto& c : out)
    if (c == '\n') c = ' ';
  return out;
}

}  // namespace

void CrashLog::SetFront(std::string front) {
  std::lock_guard guard(State().frontLock);
  State().front = std::move(front);
}

std::string CrashLog::Front() {
  std::lock_guard guard(State().frontLock);
  return State().front;
}

std::string CrashLog::Format(const std::exception_ptr& exception, std::string_view tag, const DateTimeOffset& time,
                             std::string_view stackText) {
  std::string entry = "---- " + time.ToLogStamp() + " [" + OneLine(Front()) + " " + AppVersion::Current() +
                      "] tag=" + OneLine(tag) + "\n";
  entry += "os=" + Platform::OsDescription() + " (" + Platform::RuntimeIdentifier() + ")\n";
  entry += WithLfEndings(Telemetry::SafeStackTrace::Build(exception, stackText));
  entry += "\n\n";
  return entry;
}

void CrashLog::RotateIfNeeded(const std::string& path) {
  const auto size = Platform::FileSize(path);
  if (size && *size > RotationThreshold) Platform::MoveReplacing(path, path + ".1");
}

void CrashLog::Write(const std::string& folder, const std::exception_ptr& exception, std::string_view tag,
                     const DateTimeOffset& time, std::string_view stackText) noexcept {
  if (!exception) return;
  try {
    std::lock_guard guard(State().lock);
    if (!Platform::CreateFolders(folder, 0700)) return;
    const std::string path = (std::filesystem::path(folder) / FileName).string();
    RotateIfNeeded(path);
    std::string text = Format(exception, tag, time, stackText);
    const auto size = Platform::FileSize(path);
    if (!size || *size == 0) text.insert(0, "\xEF\xBB\xBF");
    Platform::AppendToFile(path, text, 0600);
  } catch (...) {
    // The log is the last resort: nothing of it may reach the caller.
  }
}

}  // namespace Ruvex::UseCase::Diagnostics
