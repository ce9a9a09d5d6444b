#pragma once
// Helpers of the report tests: a private temporary folder, the parts of a
// saved package, and well-formedness through the project's XML parser.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/tests/TempFolder.h"

namespace Ruvex::Excel::Report::Testing {

using TempFolder = Ruvex::Excel::Testing::TempFolder;

// Entry name -> inflated bytes, in a map (sorted) plus the archive order.
struct PackageParts {
  std::map<std::string, std::string> parts;
  std::vector<std::string> order;
};

inline PackageParts ReadPackage(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + file);
  auto zip = Formats::ZipArchive::FromDescriptor(fd);
  PackageParts out;
  for (const auto& entry : zip->Entries()) {
    out.order.push_back(entry.Name);
    out.parts[entry.Name] = zip->ReadAll(entry, 1ull << 32);
  }
  return out;
}

class NullHandler final : public Formats::XmlSaxHandler {
 public:
  void StartElement(const char*, const char*, const char*, const Formats::XmlNamespaces&,
                    const Formats::XmlAttributes&) override {}
  void EndElement() override {}
  void Characters(std::string_view) override {}
};

// Empty when well-formed, else the parser's complaint.
inline std::string WellFormedness(const std::string& bytes) {
  NullHandler handler;
  try {
    Formats::ParseXml(bytes, handler);
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace Ruvex::Excel::Report::Testing

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace Ruvex::Excel::Report::Testing {

// Runs a program with an argument vector (no shell), its output into
// `outputFile`; the exit code, or nullopt when it could not start or ran
// past the time limit (it is then killed; the limit only stops a hung tool,
// see PaintTestSupport.h).
inline std::optional<int> RunProgram(const std::vector<std::string>& argv, const std::string& outputFile,
                                     std::chrono::seconds limit = std::chrono::seconds(900)) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool IsExecutable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

inline constexpr const char* kSoffice = "/usr/bin/soffice";
inline constexpr const char* kPython = "/usr/bin/python3";

inline bool HasLibreOffice() { return IsExecutable(kSoffice); }

inline bool HasOpenpyxl(const std::string& scratch) {
  if (!IsExecutable(kPython)) return false;
  const auto rc = RunProgram({kPython, "-c", "import openpyxl"}, scratch);
  return rc && *rc == 0;
}

// Converts `files` with LibreOffice in one run, headless, with a private
// profile in `work`; returns the converter's exit code and leaves its output
// in `work`. For "csv" every sheet is written as shown, each to
// "<stem>-<sheet>.csv".
inline std::optional<int> LibreOfficeConvert(const std::vector<std::string>& files, const std::string& format,
                                             const std::filesystem::path& work) {
  const std::string filter =
      format == "csv" ? R"(csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1)" : format;
  std::vector<std::string> argv{kSoffice,       "-env:UserInstallation=file://" + (work / "profile").string(),
                                "--headless",   "--norestore",
                                "--convert-to", filter,
                                "--outdir",     work.string()};
  argv.insert(argv.end(), files.begin(), files.end());
  return RunProgram(argv, (work / ("convert-" + format + ".log")).string());
}

// The dump of tests/Report/dump_report.py: one line per fact.
inline std::optional<std::string> OpenpyxlDump(const std::vector<std::string>& files,
                                               const std::filesystem::path& work) {
  const std::string out = (work / "dump.txt").string();
  std::vector<std::string> argv{kPython, std::string(RUVEX_SOURCE_DIR) + "/Ruvex.Excel/tests/Report/dump_report.py"};
  argv.insert(argv.end(), files.begin(), files.end());
  const auto rc = RunProgram(argv, out);
  if (!rc || *rc != 0) return std::nullopt;
  return ReadText(out);
}

}  // namespace Ruvex::Excel::Report::Testing
