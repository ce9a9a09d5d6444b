/*
 * Runs a candidate server as a child process and judges it by its answer to a single request. Run
 * checks the path, starts the child, hands it to Exchange and kills it afterwards. Exchange writes
 * the request and reads output lines until TryParseInitializeResult accepts one, the stream ends
 * or time runs out. Where no answer came, the failure text ends with the tail of the child's
 * standard error.
 */
#include "RuvexGui/Services/AiIntegration/McpSelfCheck.h"

#include "RuvexGui/Services/AiIntegration/McpExeLocator.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.UseCase/Json/JsonText.h"
#include "Ruvex.UseCase/Platform/ChildProcess.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"

namespace Ruvex::Gui::AiIntegration {

namespace {

using UseCase::ChildProcess;
using Clock = ChildProcess::Clock;

constexpr std::size_t TailUnits = 600;

SelfCheckResult Failed(std::string detail) { return {false, std::nullopt, std::move(detail)}; }

std::optional<std::string> StringMember(const UseCase::Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The standard error when it ends within the grace period; "" when it does not.
std::string ErrorTail(ChildProcess& child) {
  // The grace period starts now, not at the check's own deadline, so a check that timed out can
  // last up to two seconds longer than its timeout.
  if (!child.DrainError(Clock::now() + McpSelfCheck::ErrorGrace)) return {};
  return McpSelfCheck::Tail(child.TakeError());
}

SelfCheckResult Exchange(ChildProcess& child, std::chrono::milliseconds timeout) {
  // One deadline covers the write and every read, so a server that keeps printing other lines
  // cannot prolong the wait.
  const auto deadline = Clock::now() + timeout;
  try {
    if (!child.WriteInput(McpSelfCheck::InitializeRequest, deadline)) return Failed("timeout" + ErrorTail(child));
    std::string line;
    while (true) {
      switch (child.ReadOutputLine(line, deadline)) {
        case ChildProcess::LineRead::EndOfStream:
          return Failed("no response (stdout closed)" + ErrorTail(child));
        case ChildProcess::LineRead::TimedOut:
          return Failed("timeout" + ErrorTail(child));
        case ChildProcess::LineRead::Line:
          break;
      }
      std::optional<std::string> name, version;
      // Lines that are not the answer, such as log output, are passed over.
      if (!McpSelfCheck::TryParseInitializeResult(line, name, version)) continue;
      // A missing name compares unequal too and ends below with an empty name in the message.
      if (name == McpExeLocator::FileName()) return {true, version, ""};
      return {false, version, "unexpected server: " + name.value_or("")};
    }
  } catch (const std::system_error& e) {
    // A server that ended before the request was written: the broken pipe.
    return Failed(e.what());
  }
}

}  // namespace

SelfCheckResult McpSelfCheck::Run(const std::string& path, std::chrono::milliseconds timeout) {
  std::error_code error;
  // With the error-code form, a path that cannot be examined is reported as not found instead of
  // throwing.
  if (!std::filesystem::exists(path, error) || std::filesystem::is_directory(path, error))
    return Failed("file not found: " + path);

  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has no parent folder, so the current folder serves as the working folder.
  auto info = UseCase::ProcessRunner::RedirectedStartInfo(
      folder.empty() ? std::filesystem::current_path(error).string() : folder.string(), true);
  // "ruvex-mcp" becomes "./ruvex-mcp": a name without a slash is what exec-style calls look up in
  // PATH.
  info.File = path.find('/') == std::string::npos ? "./" + path : path;
  std::unique_ptr<ChildProcess> child;
  try {
    child = ChildProcess::Start(info);
  } catch (const UseCase::ProcessStartError& e) {
    return Failed(std::string("start failed: ") + e.what());
  }
  SelfCheckResult result = Exchange(*child, timeout);
  // The server is never asked to shut down: the check is over either way.
  UseCase::ProcessRunner::TryKill(*child);
  return result;
}

bool McpSelfCheck::TryParseInitializeResult(std::string_view line, std::optional<std::string>& name,
                                            std::optional<std::string>& version) {
  // Cleared first, so a rejected line never leaves values from an earlier one behind.
  name.reset();
  version.reset();
  const std::string_view trimmed = Core::Text::Trim(line);
  if (trimmed.empty() || trimmed.front() != '{') return false;
  const auto answer = UseCase::ParseStrictJson(trimmed);
  if (!answer || !answer->is_object()) return false;
  const auto id = answer->find("id");
  // The id must be the JSON integer 1; the string "1" is refused.
  if (id == answer->end() || !id->is_number_integer() || id->get<std::int64_t>() != 1) return false;
  const auto result = answer->find("result");
  if (result == answer->end() || !result->is_object()) return false;
  const auto server = result->find("serverInfo");
  if (server == result->end() || !server->is_object()) return false;
  name = StringMember(*server, "name");
  version = StringMember(*server, "version");
  return true;
}

std::string McpSelfCheck::Tail(std::string_view text) {
  const std::string_view trimmed = Core::Text::Trim(text);
  if (trimmed.empty()) return {};
  const std::size_t units = Core::Text::Utf16Length(trimmed);
  if (units <= TailUnits) return "\n" + std::string(trimmed);
  // The limit counts UTF-16 units while substr needs bytes. For a text of 1000 units, the byte
  // offset of unit 400 is looked up and the last 600 units remain.
  return "\n" + std::string(trimmed.substr(Core::Text::ByteOffsetOfUtf16(trimmed, units - TailUnits)));
}

}  // namespace Ruvex::Gui::AiIntegration
