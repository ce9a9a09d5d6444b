#pragma once
// The workbook pair of the whole-run benchmarks: 100,000 x 20 with 1% of cells
// changed, rows inserted and deleted and a block of rows moved. Written once
// into the temporary folder and reused by later runs.

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchBooks.h"
#include "BenchSheets.h"

namespace BookRunPair {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
constexpr int kColumns = 20;

inline std::pair<std::string, std::string> Make() {
  const fs::path folder = fs::temp_directory_path() / "ruvex-book-run-bench-v1";
  const fs::path a = folder / "a.xlsx", b = folder / "b.xlsx";
  if (fs::exists(a) && fs::exists(b)) return {a.string(), b.string()};
  fs::create_directories(folder);
  std::mt19937_64 random(42);
  std::vector<BenchSheets::Row> rows;
  rows.reserve(kRows);
  for (int r = 0; r < kRows; ++r) rows.push_back(BenchSheets::MakeRow(random, r, kColumns));
  const auto edited = BenchSheets::Edit(random, rows, kColumns, BenchSheets::Edits{}, kRows);
  BenchBooks::WriteBook(a, rows);
  BenchBooks::WriteBook(b, edited);
  return {a.string(), b.string()};
}

}  // namespace BookRunPair
