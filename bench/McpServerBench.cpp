// The MCP server's own cost.
// - compare_workbooks on the whole-run pair (100,000 x 20, 1% edits) through
//   `ruvex-mcp` against `ruvex A B` on the same pair, alternated in each
//   iteration, both measured from outside (see TimedProgram): the server's
//   overhead is its wall time less the command-line run's.
// - A get_details page at offset 1,000,000 of a session with a million
//   changed cells.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BookRunPair.h"
#include "Ruvex.Mcp/Results/SessionRows.h"
#include "Ruvex.Mcp/Sessions/ComparisonSession.h"
#include "support/TimedProgram.h"

namespace {

namespace fs = std::filesystem;

std::string ServerInput(const std::string& a, const std::string& b) {
  return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
         R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
         "\n"
         R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
         "\n"
         R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"compare_workbooks",)"
         R"("arguments":{"pathA":")" +
         a + R"(","pathB":")" + b + "\"}}}\n";
}

void BM_CompareWorkbooksThroughServer(benchmark::State& state) {
  const auto [a, b] = BookRunPair::Make();
  const TimedProgram::TemporaryHome home("ruvex-mcp-run");
  bool answered = false, failed = false;
  const TimedProgram::Request cli{.Program = RUVEX_CLI_PATH, .Arguments = {a, b}, .Home = home.Path};
  const TimedProgram::Request server{
      .Program = RUVEX_MCP_PATH,
      .Home = home.Path,
      .Input = ServerInput(a, b),
      .CloseInputAfter =
          [&](const std::string& line) {
            if (line.find(R"("id":2)") == std::string::npos) return false;
            answered = true;
            failed = line.find(R"("isError":true)") != std::string::npos;
            return true;
          },
  };
  double cliWall = 0, serverWall = 0, cliPeak = 0, serverPeak = 0;
  for (auto _ : state) {
    fs::remove_all(home.Path / "data");
    const auto byCli = TimedProgram::Run(cli);
    fs::remove_all(home.Path / "data");
    answered = failed = false;
    const auto byServer = TimedProgram::Run(server);
    if (byCli.ExitCode != 0 || byServer.ExitCode != 0 || !answered || failed) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(byServer.WallSeconds);
    cliWall += byCli.WallSeconds;
    serverWall += byServer.WallSeconds;
    cliPeak = std::max(cliPeak, byCli.PeakMiB);
    serverPeak = std::max(serverPeak, byServer.PeakMiB);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cli_wall_s"] = cliWall / n;
  state.counters["server_wall_s"] = serverWall / n;
  state.counters["overhead_s"] = (serverWall - cliWall) / n;
  state.counters["cli_peak_MiB"] = cliPeak;
  state.counters["server_peak_MiB"] = serverPeak;
}

BENCHMARK(BM_CompareWorkbooksThroughServer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

constexpr int kChangedCells = 1'000'200;

std::shared_ptr<const std::vector<Ruvex::UseCase::ComparisonRow>> MillionRows() {
  using Ruvex::UseCase::ComparisonRow;
  auto rows = std::make_shared<std::vector<ComparisonRow>>();
  rows->reserve(kChangedCells + 2);
  const Ruvex::UseCase::StoredMark differs{.content = "differs"};
  rows->push_back({.kind = "book", .path = "a.xlsx", .mark = differs});
  rows->push_back({.kind = "sheet", .path = "a.xlsx/Data", .mark = differs});
  for (int i = 0; i < kChangedCells; ++i) {
    const std::string address = "B" + std::to_string(i + 1);
    rows->push_back({.kind = "cell",
                     .path = "a.xlsx/Data/" + address,
                     .a = Ruvex::UseCase::RowSide{.at = address, .value = std::to_string(i)},
                     .b = Ruvex::UseCase::RowSide{.at = address, .value = std::to_string(i + 1)},
                     .mark = differs});
  }
  return rows;
}

const Ruvex::Mcp::Results::SessionRows::PageRequest kDeepPage{.Kinds = std::set<std::string>{"cell"},
                                                              .Offset = 1'000'000};

// Pages after the first, as an assistant reads on.
void BM_PageAtMillion(benchmark::State& state) {
  Ruvex::Mcp::Sessions::ComparisonSession session;
  session.SetRows(MillionRows());
  for (auto _ : state) {
    const auto page = Ruvex::Mcp::Results::SessionRows::Page(session, kDeepPage);
    if (page.rows.size() != 200) state.SkipWithError("the page is not full");
    benchmark::DoNotOptimize(page);
  }
}

// The first page of a session, which also makes its row facts.
void BM_FirstPageAtMillion(benchmark::State& state) {
  const auto rows = MillionRows();
  for (auto _ : state) {
    Ruvex::Mcp::Sessions::ComparisonSession session;
    session.SetRows(rows);
    const auto page = Ruvex::Mcp::Results::SessionRows::Page(session, kDeepPage);
    if (page.rows.size() != 200) state.SkipWithError("the page is not full");
    benchmark::DoNotOptimize(page);
  }
}

BENCHMARK(BM_PageAtMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageAtMillion)->Unit(benchmark::kMillisecond);

}  // namespace
