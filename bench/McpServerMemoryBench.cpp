// A long-lived server's memory: 50 compare_workbooks of the whole-run pair
// (100,000 x 20) in one ruvex-mcp, its resident memory read after the 2nd and
// after the 50th answer; then get_details of the first comparison, which a
// server within its budget has let go and loads again from its record (the
// cold reload), and once more (held again). RUVEX_BENCH_MCP names another
// build of ruvex-mcp to measure instead; RUVEX_BENCH_CPUS (default "0,1")
// the processors it runs on; RUVEX_BENCH_CALLS the number of comparisons.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BookRunPair.h"
#include "Ruvex.UseCase/Json/JsonText.h"
#include "support/TimedProgram.h"

namespace {

using Json = Ruvex::UseCase::Json;

// One server on pipes: requests written one at a time, each answer awaited.
class Server {
 public:
  Server(const std::string& program, const std::filesystem::path& home) {
    const char* cpus = ::getenv("RUVEX_BENCH_CPUS");
    const std::string cpuList = cpus ? cpus : "0,1";
    int input[2], output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(input[0], STDIN_FILENO);
      ::dup2(output[1], STDOUT_FILENO);
      ::close(input[1]);
      ::close(output[0]);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
      ::execl("/usr/bin/taskset", "taskset", "-c", cpuList.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    in_ = input[1];
    out_ = ::fdopen(output[0], "r");
  }

  ~Server() {
    if (in_ >= 0) ::close(in_);
    if (out_) std::fclose(out_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

  // The result of the request with this id (its error member when it failed).
  Json Call(int id, const std::string& method, const Json& params) {
    Json request = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
    Send(request);
    char* line = nullptr;
    size_t size = 0;
    while (::getline(&line, &size, out_) >= 0) {
      Json answer = Json::parse(line, nullptr, false);
      if (answer.is_object() && answer.value("id", Json()) == id) {
        ::free(line);
        return answer.contains("result") ? answer["result"] : answer;
      }
    }
    ::free(line);
    throw std::runtime_error("the server ended");
  }

  void Notify(const std::string& method) { Send({{"jsonrpc", "2.0"}, {"method", method}}); }

  // VmRSS of the server, in MiB.
  double ResidentMiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
  }

 private:
  void Send(const Json& message) {
    const std::string text = Ruvex::UseCase::DumpJson(message) + "\n";
    if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("cannot write to the server");
  }

  pid_t pid_ = -1;
  int in_ = -1;
  std::FILE* out_ = nullptr;
};

// The tool result's payload; empty when the call failed.
Json Payload(const Json& result) {
  if (!result.contains("content") || result.value("isError", false)) return Json();
  return Json::parse(result["content"][0]["text"].get<std::string>());
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_FiftyComparisonsInOneServer(benchmark::State& state) {
  const auto [a, b] = BookRunPair::Make();
  const char* other = ::getenv("RUVEX_BENCH_MCP");
  const std::string program = other ? other : RUVEX_MCP_PATH;
  const char* callsText = ::getenv("RUVEX_BENCH_CALLS");
  const int calls = callsText ? std::max(3, std::atoi(callsText)) : 50;
  for (auto _ : state) {
    const TimedProgram::TemporaryHome home("ruvex-mcp-memory");
    const auto start = std::chrono::steady_clock::now();
    Server server(program, home.Path);
    server.Call(1, "initialize",
                {{"protocolVersion", "2025-06-18"},
                 {"capabilities", Json::object()},
                 {"clientInfo", {{"name", "bench"}, {"version", "1"}}}});
    server.Notify("notifications/initialized");
    std::string first;
    double afterSecond = 0, afterLast = 0;
    for (int i = 1; i <= calls; ++i) {
      const Json payload = Payload(server.Call(
          i + 1, "tools/call", {{"name", "compare_workbooks"}, {"arguments", {{"pathA", a}, {"pathB", b}}}}));
      if (!payload.contains("comparisonId")) {
        state.SkipWithError("a comparison failed");
        return;
      }
      if (i == 1) first = payload["comparisonId"].get<std::string>();
      if (i == 2) afterSecond = server.ResidentMiB();
      if (i == calls) afterLast = server.ResidentMiB();
    }
    const Json details = {{"name", "get_details"}, {"arguments", {{"comparisonId", first}}}};
    auto at = std::chrono::steady_clock::now();
    if (Payload(server.Call(1000, "tools/call", details)).is_null()) state.SkipWithError("get_details failed");
    const double reload = MillisecondsSince(at);
    at = std::chrono::steady_clock::now();
    server.Call(1001, "tools/call", details);
    const double held = MillisecondsSince(at);
    const double afterReload = server.ResidentMiB();
    state.SetIterationTime(MillisecondsSince(start) / 1000.0);
    state.counters["calls"] = calls;
    state.counters["rss_after_2nd_MiB"] = afterSecond;
    state.counters["rss_after_last_MiB"] = afterLast;
    state.counters["rss_growth_MiB"] = afterLast - afterSecond;
    state.counters["rss_after_reload_MiB"] = afterReload;
    state.counters["first_get_details_ms"] = reload;
    state.counters["second_get_details_ms"] = held;
  }
}

BENCHMARK(BM_FiftyComparisonsInOneServer)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
