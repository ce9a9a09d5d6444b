#pragma once
// A built program run as a user runs it, measured from outside: started under
// `/usr/bin/time -v` and `taskset` (RUVEX_BENCH_CPUS, default "0,1") with its
// settings and work folders in a given temporary home. Standard input is a
// pipe that gets `Input` and is closed once `CloseInputAfter` accepts a line
// of standard output (at once when there is none), so a server can be fed its
// requests and let go when its answer is in. A request naming a cgroup folder
// (see MemoryCgroup) runs the program inside that group.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace TimedProgram {

namespace fs = std::filesystem;

struct Request {
  std::string Program;
  std::vector<std::string> Arguments;
  fs::path Home;
  std::string Input;
  std::function<bool(const std::string&)> CloseInputAfter;
  fs::path Cgroup;  // joined before the program starts, when given
};

// The child joins the cgroup before it becomes the program (exit 126 when it cannot).
inline void JoinCgroup(const fs::path& cgroup) {
  if (cgroup.empty()) return;
  const std::string pid = std::to_string(::getpid());
  const int fd = ::open((cgroup / "cgroup.procs").c_str(), O_WRONLY);
  if (fd < 0 || ::write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) _exit(126);
  ::close(fd);
}

struct Figures {
  int ExitCode = -1;
  double WallSeconds = 0;
  double UserSeconds = 0;
  double SystemSeconds = 0;
  double PeakMiB = 0;
};

// "h:mm:ss" or "m:ss.ss" of /usr/bin/time as seconds.
inline double ClockSeconds(const std::string& text) {
  double seconds = 0;
  std::stringstream parts(text);
  for (std::string part; std::getline(parts, part, ':');) seconds = seconds * 60 + std::stod(part);
  return seconds;
}

// The "name: value" lines of `/usr/bin/time -v`.
inline std::map<std::string, std::string> TimeFigures(const fs::path& file) {
  std::map<std::string, std::string> figures;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.rfind(": ");
    if (colon == std::string::npos) continue;
    const auto start = line.find_first_not_of(" \t");
    figures[line.substr(start, colon - start)] = line.substr(colon + 2);
  }
  return figures;
}

inline Figures Run(const Request& request) {
  const char* cpus = ::getenv("RUVEX_BENCH_CPUS");
  const std::string cpuList = cpus ? cpus : "0,1";
  const std::string timeOut = (request.Home / "time.txt").string();
  std::vector<std::string> args = {"/usr/bin/time", "-v", "-o", timeOut, "taskset", "-c", cpuList, request.Program};
  args.insert(args.end(), request.Arguments.begin(), request.Arguments.end());
  int input[2], output[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::dup2(input[0], STDIN_FILENO) < 0 || ::dup2(output[1], STDOUT_FILENO) < 0) _exit(127);
    ::close(input[1]);
    ::close(output[0]);
    JoinCgroup(request.Cgroup);
    ::setenv("HOME", request.Home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (request.Home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (request.Home / "data").c_str(), 1);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  bool inputOpen = true;
  if (!request.Input.empty() && ::write(input[1], request.Input.data(), request.Input.size()) < 0) inputOpen = false;
  if (!request.CloseInputAfter || !inputOpen) {
    ::close(input[1]);
    inputOpen = false;
  }
  // Lines of standard output until it closes.
  std::FILE* out = ::fdopen(output[0], "r");
  char* buffer = nullptr;
  size_t size = 0;
  while (::getline(&buffer, &size, out) >= 0) {
    if (inputOpen && request.CloseInputAfter(buffer)) {
      ::close(input[1]);
      inputOpen = false;
    }
  }
  ::free(buffer);
  std::fclose(out);
  if (inputOpen) ::close(input[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Figures figures;
  figures.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto time = TimeFigures(timeOut);
  if (time.empty()) return figures;
  figures.WallSeconds = ClockSeconds(time["Elapsed (wall clock) time (h:mm:ss or m:ss)"]);
  figures.UserSeconds = std::stod(time["User time (seconds)"]);
  figures.SystemSeconds = std::stod(time["System time (seconds)"]);
  figures.PeakMiB = std::stod(time["Maximum resident set size (kbytes)"]) / 1024.0;
  return figures;
}

// Resident memory of a program over its run: the program started under
// `taskset` alone (which becomes it), its VmRSS read from /proc every
// `intervalMs`. Wall seconds from start to exit; (seconds, MiB) samples.
struct Sampled {
  int ExitCode = -1;
  double WallSeconds = 0;
  std::vector<std::pair<double, double>> Samples;

  // The resident memory at a fraction of the run: the last sample taken by then.
  double MiBAt(double fraction) const {
    double mib = 0;
    for (const auto& [at, value] : Samples)
      if (at <= fraction * WallSeconds) mib = value;
    return mib;
  }
};

inline Sampled RunSampled(const Request& request, int intervalMs = 20) {
  const char* cpus = ::getenv("RUVEX_BENCH_CPUS");
  const std::string cpuList = cpus ? cpus : "0,1";
  std::vector<std::string> args = {"/usr/bin/taskset", "-c", cpuList, request.Program};
  args.insert(args.end(), request.Arguments.begin(), request.Arguments.end());
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0) _exit(127);
    ::setenv("HOME", request.Home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (request.Home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (request.Home / "data").c_str(), 1);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  Sampled sampled;
  const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  int waitStatus = 0;
  while (::waitpid(pid, &waitStatus, WNOHANG) == 0) {
    std::ifstream in(status);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmRSS:", 0) == 0) sampled.Samples.emplace_back(seconds(), std::stod(line.substr(6)) / 1024.0);
    ::usleep(static_cast<useconds_t>(intervalMs) * 1000);
  }
  sampled.WallSeconds = seconds();
  sampled.ExitCode = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  return sampled;
}

// A fresh temporary home for one benchmark, removed with it.
struct TemporaryHome {
  fs::path Path;
  explicit TemporaryHome(const std::string& stem) {
    std::string name = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    Path = name;
  }
  ~TemporaryHome() { fs::remove_all(Path); }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;
};

}  // namespace TimedProgram
