// Scanning speed of a large worksheet part alone: sheet A of the export-shaped
// pair at 100,000 x 20, inflated once, then parsed from memory into a handler
// that only sums what it is given, on one thread. Counters: bytes/s, and a
// checksum of the events, which must not change when the scanner is made
// faster.

#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ExportPair.h"
#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"

namespace {

using namespace Ruvex::Excel::Formats;

const std::string& SheetPart() {
  static const std::string part = [] {
    const auto [a, b] = ExportPair::Make();
    auto zip = ZipArchive::FromDescriptor(::open(a.c_str(), O_RDONLY | O_CLOEXEC));
    const ZipEntryInfo* entry = zip->FindExact("xl/worksheets/sheet1.xml");
    return zip->ReadAll(*entry, ZipArchive::DefaultEntryLimit);
  }();
  return part;
}

class EventSum final : public XmlSaxHandler {
 public:
  std::uint64_t Sum = 0;
  void StartElement(const char* localName, const char*, const char*, const XmlNamespaces&,
                    const XmlAttributes& attributes) override {
    Sum = Sum * 31 + static_cast<unsigned char>(localName[0]);
    for (int i = 0; i < attributes.Count(); ++i) Sum = Sum * 31 + attributes.RawValue(i).size();
  }
  void EndElement() override { ++Sum; }
  void Characters(std::string_view text) override {
    Sum = Sum * 31 + text.size() + static_cast<unsigned char>(text[0]);
  }
};

void BM_ScanWorksheetPart(benchmark::State& state) {
  const std::string& part = SheetPart();
  std::uint64_t sum = 0;
  for (auto _ : state) {
    MemoryByteSource source(part);
    EventSum handler;
    XmlSaxParser parser(source, handler);
    parser.Parse();
    sum = handler.Sum;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(part.size()));
  // Low 32 bits, so that the counter prints exactly.
  state.counters["checksum"] = static_cast<double>(sum & 0xFFFFFFFFu);
}
BENCHMARK(BM_ScanWorksheetPart)->Unit(benchmark::kMillisecond);

}  // namespace
