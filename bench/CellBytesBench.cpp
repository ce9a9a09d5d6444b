// Bytes per cell of the read model and of the comparison's working set, on the
// whole-run pair (BookRunPair) and the export-shaped pair (ExportPair), so that
// a change to what a cell, its text or its line costs can be judged by it.
// Counted by this program's operator new: every block the libraries take,
// as malloc sizes it (usable size and its header word).
// Counters, per cell of the two sheets:
// - model_B: what both books hold once read (cells, their texts, the sheets);
//   of it cells_B the cell objects, texts_B what the cells keep apart from
//   themselves (long texts, extras);
// - compare_peak_B: the most the sheet comparison held beyond the books at any
//   moment, compare_kept_B what its result keeps.
// RUVEX_BENCH_ROWS (default 100000) sets the rows of both pairs,
// RUVEX_BENCH_THREADS (default 2) the threads.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <tbb/global_control.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "BookRunPair.h"
#include "ExportPair.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"

namespace {

std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};

void Count(void* data) noexcept {
  if (!data) return;
  const auto bytes = static_cast<std::int64_t>(::malloc_usable_size(data) + sizeof(std::size_t));
  const std::int64_t now = live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t high = peak.load(std::memory_order_relaxed);
  while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
  }
}

void* Allocate(std::size_t bytes, std::size_t alignment) {
  if (bytes == 0) bytes = 1;
  void* data = nullptr;
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
    data = std::malloc(bytes);
  else if (::posix_memalign(&data, alignment, bytes) != 0)
    data = nullptr;
  if (!data) throw std::bad_alloc();
  Count(data);
  return data;
}

void* AllocateNoThrow(std::size_t bytes, std::size_t alignment) noexcept {
  try {
    return Allocate(bytes, alignment);
  } catch (...) {
    return nullptr;
  }
}

void Free(void* data) noexcept {
  if (!data) return;
  live.fetch_sub(static_cast<std::int64_t>(::malloc_usable_size(data) + sizeof(std::size_t)),
                 std::memory_order_relaxed);
  std::free(data);
}

// The most held from now on starts at what is held now.
std::int64_t RestartPeak() {
  const std::int64_t now = live.load();
  peak.store(now);
  return now;
}

int Rows() {
  const char* set = ::getenv("RUVEX_BENCH_ROWS");
  const int rows = set ? std::atoi(set) : 0;
  return rows > 0 ? rows : 100000;
}

int Threads() {
  const char* set = ::getenv("RUVEX_BENCH_THREADS");
  const int count = set ? std::atoi(set) : 0;
  return count > 0 ? count : 2;
}

void Measure(benchmark::State& state, const std::pair<std::string, std::string>& pair) {
  using Ruvex::UseCase::BookComparisonRunner;
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, Threads());
  const Ruvex::Core::Comparison::ComparisonOptions options;
  for (auto _ : state) {
    const std::int64_t before = live.load();
    std::optional<BookComparisonRunner::BookRead> a = BookComparisonRunner::Read(pair.first, options, std::nullopt, true);
    std::optional<BookComparisonRunner::BookRead> b =
        BookComparisonRunner::Read(pair.second, options, std::nullopt, true);
    const std::int64_t model = live.load() - before;
    const auto& sheetA = a->Sheets.front();
    const auto& sheetB = b->Sheets.front();
    double cells = 0, cellObjects = 0, texts = 0;
    for (const auto* sheet : {sheetA.get(), sheetB.get()}) {
      cells += static_cast<double>(sheet->Cells().size());
      cellObjects += static_cast<double>(sheet->Cells().capacity() * sizeof(Ruvex::Core::Model::Cell));
      for (const auto& cell : sheet->Cells()) texts += static_cast<double>(cell.HeapBytes());
    }
    const std::int64_t start = RestartPeak();
    auto comparison = Ruvex::Core::Comparison::SheetComparator::Compare(sheetA, sheetB, options);
    const std::int64_t held = peak.load() - start, kept = live.load() - start;
    benchmark::DoNotOptimize(comparison.get());
    comparison.reset();
    a.reset(), b.reset();
    state.counters["cells"] = cells;
    state.counters["model_B"] = static_cast<double>(model) / cells;
    state.counters["cells_B"] = cellObjects / cells;
    state.counters["texts_B"] = texts / cells;
    state.counters["compare_peak_B"] = static_cast<double>(held) / cells;
    state.counters["compare_kept_B"] = static_cast<double>(kept) / cells;
  }
}

void BM_WholeRunPair(benchmark::State& state) { Measure(state, BookRunPair::Make(Rows())); }
void BM_ExportPair(benchmark::State& state) { Measure(state, ExportPair::Make(Rows())); }

BENCHMARK(BM_WholeRunPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

constexpr std::size_t Plain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

}  // namespace

void* operator new(std::size_t bytes) { return Allocate(bytes, Plain); }
void* operator new[](std::size_t bytes) { return Allocate(bytes, Plain); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return AllocateNoThrow(bytes, Plain); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return AllocateNoThrow(bytes, Plain); }
void* operator new(std::size_t bytes, std::align_val_t al) { return Allocate(bytes, static_cast<std::size_t>(al)); }
void* operator new[](std::size_t bytes, std::align_val_t al) { return Allocate(bytes, static_cast<std::size_t>(al)); }
void* operator new(std::size_t bytes, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(bytes, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t bytes, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateNoThrow(bytes, static_cast<std::size_t>(al));
}
void operator delete(void* data) noexcept { Free(data); }
void operator delete[](void* data) noexcept { Free(data); }
void operator delete(void* data, std::size_t) noexcept { Free(data); }
void operator delete[](void* data, std::size_t) noexcept { Free(data); }
void operator delete(void* data, const std::nothrow_t&) noexcept { Free(data); }
void operator delete[](void* data, const std::nothrow_t&) noexcept { Free(data); }
void operator delete(void* data, std::align_val_t) noexcept { Free(data); }
void operator delete[](void* data, std::align_val_t) noexcept { Free(data); }
void operator delete(void* data, std::size_t, std::align_val_t) noexcept { Free(data); }
void operator delete[](void* data, std::size_t, std::align_val_t) noexcept { Free(data); }
void operator delete(void* data, std::align_val_t, const std::nothrow_t&) noexcept { Free(data); }
void operator delete[](void* data, std::align_val_t, const std::nothrow_t&) noexcept { Free(data); }
