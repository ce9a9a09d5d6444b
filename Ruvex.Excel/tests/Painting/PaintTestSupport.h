#pragma once
// Helpers of the painting tests: a private temporary folder, the parts of a
// package, plans built from short lists, and the outside tools (LibreOffice,
// Debian's openpyxl) started with an argument vector and a time limit.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"
#include "Ruvex.Excel/tests/TempFolder.h"

extern char** environ;

namespace Ruvex::Excel::PaintTesting {

inline std::string Fixture(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/paint_" + name; }

using TempFolder = Ruvex::Excel::Testing::TempFolder;

// Entry name -> inflated bytes, and the archive order.
struct PackageParts {
  std::map<std::string, std::string> Parts;
  std::vector<std::string> Order;
  std::map<std::string, std::uint32_t> Attributes;
};

inline PackageParts ReadPackage(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + file);
  auto zip = Formats::ZipArchive::FromDescriptor(fd);
  PackageParts out;
  for (const auto& entry : zip->Entries()) {
    out.Order.push_back(entry.Name);
    out.Parts[entry.Name] = zip->ReadAll(entry, 1ull << 32);
    out.Attributes[entry.Name] = entry.ExternalAttributes;
  }
  return out;
}

inline TextSet Texts(std::initializer_list<const char*> items) {
  std::unordered_set<std::string, TextHash, std::equal_to<>> set;
  for (const char* i : items) set.insert(i);
  return TextSet(std::move(set));
}

inline IndexSet Indexes(std::initializer_list<int> items) { return IndexSet(std::unordered_set<int>(items)); }

inline SheetPlans PlansOf(std::map<std::string, SheetPlanPtr> plans) {
  return std::make_shared<const std::map<std::string, SheetPlanPtr>>(std::move(plans));
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct RunResult {
  int ExitCode = -1;
  std::string Output;
};

// Runs argv with stdout and stderr into a file; kills the process group
// after `limit`, which only stops a hung tool: LibreOffice making a fresh
// profile on a loaded machine may take minutes. None when the program cannot
// be started.
inline std::optional<RunResult> RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& logFile,
                                           std::chrono::seconds limit = std::chrono::seconds(900)) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return RunResult{-1, "timed out"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return RunResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(logFile.string())};
}

inline bool HasLibreOffice() { return ::access("/usr/bin/soffice", X_OK) == 0; }

inline bool HasOpenpyxl() {
  if (::access("/usr/bin/python3", X_OK) != 0) return false;
  TempFolder t;
  auto r = RunProgram({"/usr/bin/python3", "-c", "import openpyxl"}, t.path / "probe.log", std::chrono::seconds(30));
  return r && r->ExitCode == 0;
}

}  // namespace Ruvex::Excel::PaintTesting
