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

// A pair of the same kind of any size: `rows` x `columns` cells. Each size
// has a folder of its own; the default size keeps the one it always had.
inline std::pair<std::string, std::string> Make(int rows = kRows, int columns = kColumns) {
  std::string name = "ruvex-book-run-bench-v1";
  if (rows != kRows || columns != kColumns) name += "-" + std::to_string(rows) + "x" + std::to_string(columns);
  const fs::path folder = fs::temp_directory_path() / name;
  const fs::path a = folder / "a.xlsx", b = folder / "b.xlsx";
  if (fs::exists(a) && fs::exists(b)) return {a.string(), b.string()};
  fs::create_directories(folder);
  std::mt19937_64 random(42);
  std::vector<BenchSheets::Row> lines;
  lines.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) lines.push_back(BenchSheets::MakeRow(random, r, columns));
  const auto edited = BenchSheets::Edit(random, lines, columns, BenchSheets::Edits{}, rows);
  BenchBooks::WriteBook(a, lines);
  BenchBooks::WriteBook(b, edited);
  return {a.string(), b.string()};
}

}  // namespace BookRunPair
