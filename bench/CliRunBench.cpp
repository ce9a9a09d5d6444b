// `ruvex A.xlsx B.xlsx` end to end, as a user runs it, on the whole-run pair
// (100,000 x 20, 1% edits): the built program is started under
// `/usr/bin/time -v` and `taskset` on two cores (RUVEX_BENCH_CPUS, default
// "0,1"), with its settings and work folders in a fresh temporary home.
// Counters from /usr/bin/time: wall, user and system seconds and peak
// resident memory of the run. RUVEX_BENCH_PROGRAM runs another build of the
// program instead.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BookRunPair.h"

namespace {

namespace fs = std::filesystem;

// "h:mm:ss" or "m:ss.ss" of /usr/bin/time as seconds.
double ClockSeconds(const std::string& text) {
  double seconds = 0;
  std::stringstream parts(text);
  for (std::string part; std::getline(parts, part, ':');) seconds = seconds * 60 + std::stod(part);
  return seconds;
}

// The "name: value" lines of `/usr/bin/time -v`.
std::map<std::string, std::string> TimeFigures(const fs::path& file) {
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

int RunCli(const fs::path& home, const fs::path& timeFile, const std::string& a, const std::string& b) {
  const char* cpus = ::getenv("RUVEX_BENCH_CPUS");
  const std::string cpuList = cpus ? cpus : "0,1";
  const char* chosen = ::getenv("RUVEX_BENCH_PROGRAM");
  const std::string program = chosen ? chosen : RUVEX_CLI_PATH;
  const std::string timeOut = timeFile.string();
  const std::vector<std::string> args = {"/usr/bin/time", "-v", "-o", timeOut, "taskset", "-c", cpuList, program, a, b};
  const pid_t pid = fork();
  if (pid == 0) {
    const int sink = ::open((home / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (sink < 0 || ::dup2(sink, STDOUT_FILENO) < 0) _exit(127);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_CliWorkbookRun(benchmark::State& state) {
  const auto [a, b] = BookRunPair::Make();
  std::string home = (fs::temp_directory_path() / "ruvex-cli-run-XXXXXX").string();
  if (!::mkdtemp(home.data())) throw std::runtime_error("mkdtemp failed");
  const fs::path timeFile = fs::path(home) / "time.txt";
  for (auto _ : state) {
    fs::remove_all(fs::path(home) / "data");
    if (RunCli(home, timeFile, a, b) != 0) {
      state.SkipWithError("ruvex did not exit with 0");
      break;
    }
    const auto figures = TimeFigures(timeFile);
    const double wall = ClockSeconds(figures.at("Elapsed (wall clock) time (h:mm:ss or m:ss)"));
    state.SetIterationTime(wall);
    state.counters["wall_s"] = wall;
    state.counters["user_s"] = std::stod(figures.at("User time (seconds)"));
    state.counters["sys_s"] = std::stod(figures.at("System time (seconds)"));
    state.counters["peak_MiB"] = std::stod(figures.at("Maximum resident set size (kbytes)")) / 1024.0;
  }
  fs::remove_all(home);
}

BENCHMARK(BM_CliWorkbookRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
