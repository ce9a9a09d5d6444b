#pragma once
// Folder pairs of small workbooks for the folder-run benchmarks: A/ and B/
// with one 20 x 6 book per pair, paired by exact name, every other pair
// differing in one cell. Written once into the temporary folder.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchBooks.h"

namespace SmallBookFolders {

namespace fs = std::filesystem;

constexpr int kBookRows = 20;
constexpr int kBookColumns = 6;

inline std::vector<std::vector<std::string>> SmallTable(int seed, bool edited) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"Id", "Region", "Amount", "Count", "Status", "Note"});
  for (int r = 1; r < kBookRows; ++r) {
    rows.push_back({std::to_string(seed * 100 + r), r % 2 ? "North" : "South", std::to_string(r * 17 + seed % 97),
                    std::to_string(r), r % 3 ? "Open" : "Closed", "row " + std::to_string(r)});
  }
  if (edited) rows[kBookRows / 2][2] = "999999";
  return rows;
}

// A/ and B/ with `pairs` workbooks each, paired by exact name; kept between runs.
inline fs::path FolderPairs(int pairs) {
  const fs::path root = fs::temp_directory_path() / ("ruvex-folder-run-bench-v1-" + std::to_string(pairs));
  if (fs::exists(root / "ready")) return root;
  fs::remove_all(root);
  fs::create_directories(root / "A");
  fs::create_directories(root / "B");
  for (int i = 0; i < pairs; ++i) {
    const std::string name = "book" + std::to_string(100000 + i) + ".xlsx";
    BenchBooks::WriteBook(root / "A" / name, SmallTable(i, false));
    BenchBooks::WriteBook(root / "B" / name, SmallTable(i, i % 2 == 1));
  }
  std::ofstream(root / "ready") << pairs;
  return root;
}

}  // namespace SmallBookFolders
