// Writing and reading the session record of a comparison with 100,000 result
// rows: a full save (temporary file, flush to disk, rename), serialising alone,
// and reading the file back into a record.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "Ruvex.UseCase/Sessions/SessionFile.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"

namespace {

using namespace Ruvex::UseCase;

// All three benchmarks build this many rows, so their byte rates describe the same record, and the
// read benchmark checks what it gets back against it.
constexpr int kRows = 100'000;

SessionRecord RecordWithRows(int count) {
  std::vector<ComparisonRow> rows;
  rows.reserve(static_cast<std::size_t>(count));
  // Row i stands for sheet row i + 1: i = 9 gives the address C10, "=SUM(A10:B10)" on side a and
  // "63.25" on side b (9 * 7 % 1000 = 63). Its mark is "differs"; i = 10 gets "maybeDiffers".
  for (int i = 0; i < count; ++i) {
    ComparisonRow row;
    row.kind = "cell";
    row.path = "Budget 2025.xlsx/売上";
    const std::string at = "C" + std::to_string(i + 1);
    row.a = RowSide{.at = at, .value = "=SUM(A" + std::to_string(i + 1) + ":B" + std::to_string(i + 1) + ")"};
    row.b = RowSide{.at = at, .value = std::to_string(i * 7 % 1000) + ".25"};
    row.mark = StoredMark{.content = i % 10 == 0 ? "maybeDiffers" : "differs"};
    rows.push_back(std::move(row));
  }
  SessionRecord record;
  record.FormatVersion = 2;
  record.Id = "3kq9";
  record.Origin = "cli";
  record.Kind = ComparisonKind::Workbook;
  record.Options = Ruvex::Core::Comparison::ComparisonOptions{};
  record.SrcA = "/data/a.xlsx";
  record.SrcB = "/data/b.xlsx";
  // The rows are moved into a shared constant vector, so the local vector must not be used after
  // this.
  record.Rows = std::make_shared<const std::vector<ComparisonRow>>(std::move(rows));
  return record;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ruvex-bench-XXXXXX").string();
    // mkdtemp writes the name it picks over the X's, so the pattern has to be a mutable string and
    // is read only after the call.
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void BM_SaveRecord(benchmark::State& state) {
  const SessionRecord record = RecordWithRows(kRows);
  const ScratchFolder scratch;
  const SessionRepository repository(scratch.Path());
  // Each iteration saves the same record to the same folder, so the one size read after the loop
  // holds for all of them.
  for (auto _ : state) repository.Save(record, scratch.Path() + "/out");
  const auto bytes = std::filesystem::file_size(scratch.Path() + "/out/session.json");
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveRecord)->Unit(benchmark::kMillisecond);

void BM_SerialiseRecord(benchmark::State& state) {
  const SessionRecord record = RecordWithRows(kRows);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Reset per iteration, so that after the loop it holds the size of one record, not a sum.
    bytes = 0;
    JsonWriter writer([&](std::string_view chunk) { bytes += chunk.size(); });
    SessionFile::Write(writer, record);
    // The count is complete only after the flush, which hands on what the writer still holds.
    writer.Flush();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SerialiseRecord)->Unit(benchmark::kMillisecond);

void BM_ReadRecord(benchmark::State& state) {
  const ScratchFolder scratch;
  // Saved once, outside the timed loop, which then only reads.
  SessionRepository(scratch.Path()).Save(RecordWithRows(kRows), scratch.Path() + "/out");
  const std::string path = scratch.Path() + "/out/session.json";
  for (auto _ : state) {
    auto record = SessionRepository::TryRead(path);
    // A failed or short read would look fast, so it is reported as an error. The null test comes
    // first because the row count is read through the record.
    if (!record || record->Rows->size() != kRows) state.SkipWithError("record not read back");
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadRecord)->Unit(benchmark::kMillisecond);

}  // namespace
