// Deflating a painted copy's large sheet part: about 90 MB of sheet XML
// written in 256 KB blocks (as painting hands them on) into the piece
// deflater at the fastest level, against the processor count (which sets its
// helper threads) and the piece size. Counters: input MB/s, the process CPU
// seconds (all threads) per iteration and the deflated size.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <random>
#include <string>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Excel/Formats/PieceDeflater.h"

namespace {

using Ruvex::Excel::Formats::PieceDeflater;

// Rows of 20 cells as a painted copy holds them: styled numbers, dates and
// inline strings from small vocabularies.
const std::string& SheetXml() {
  static const std::string xml = [] {
    constexpr int kRows = 100000;
    const char* words[] = {"Partner", "Pending", "Tokyo", "Paris", "East", "North", "Silver", "Open"};
    std::mt19937 rng(26);
    std::string s = "<worksheet><sheetData>";
    s.reserve(std::size_t{90} << 20);
    for (int r = 1; r <= kRows; ++r) {
      const std::string row = std::to_string(r);
      s += "<row r=\"" + row + "\">";
      for (int c = 0; c < 20; ++c) {
        const std::string ref = std::string(1, static_cast<char>('A' + c)) + row;
        const std::string style = rng() % 100 == 0 ? " s=\"4\"" : "";
        switch (c % 4) {
          case 0:
            s += "<c r=\"" + ref + "\" t=\"inlineStr\"" + style + "><is><t>" + words[rng() % 8] + "</t></is></c>";
            break;
          case 1:
            s += "<c r=\"" + ref + "\"" + style + "><v>" + std::to_string(rng() % 100000) + "</v></c>";
            break;
          case 2:
            s += "<c r=\"" + ref + "\"" + style + "><v>" + std::to_string(rng() % 1000) + "." +
                 std::to_string(rng() % 100) + "</v></c>";
            break;
          default:
            s += "<c r=\"" + ref + "\" t=\"inlineStr\"" + style + "><is><t>2024-" + std::to_string(1 + rng() % 12) +
                 "-" + std::to_string(1 + rng() % 28) + "</t></is></c>";
        }
      }
      s += "</row>";
    }
    s += "</sheetData></worksheet>";
    return s;
  }();
  return xml;
}

double ProcessCpuSeconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

void BM_DeflateLargePart(benchmark::State& state) {
  const std::string& xml = SheetXml();
  Ruvex::Core::Common::ProcessorCount::Override processors(static_cast<int>(state.range(0)));
  const PieceDeflater::Options options{.Level = 1, .PieceSize = static_cast<std::size_t>(state.range(1)) << 10};
  constexpr std::size_t kBlock = 1 << 18;
  std::uint64_t deflated = 0;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    deflated = 0;
    PieceDeflater deflater(options, {}, [&](const unsigned char*, std::size_t n) { deflated += n; });
    for (std::size_t at = 0; at < xml.size(); at += kBlock) {
      deflater.Write(xml.data() + at, std::min(kBlock, xml.size() - at));
    }
    benchmark::DoNotOptimize(deflater.Finish());
  }
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(xml.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["cpu_s"] = (ProcessCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
  state.counters["deflated"] = static_cast<double>(deflated);
}

BENCHMARK(BM_DeflateLargePart)
    ->ArgNames({"processors", "pieceKB"})
    ->ArgsProduct({{1, 2, 8}, {256, 512, 1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
