/*
 * Makes random tables in memory and turns them into model sheets. MakeRow fills one row, Edit
 * derives a second table from its own copy of the first, and ToSheet converts either. Random
 * values come from the generator the caller passes in, so earlier calls on it shape later data.
 */
#pragma once
// Generated sheet pairs and helpers shared by the alignment benchmarks.

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace BenchSheets {

using Row = std::vector<std::string>;

// Linux gives ru_maxrss in kilobytes, hence the division. It is a high-water mark of the whole
// process and does not drop when memory is freed.
inline double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A table as a business sheet would hold it: an id, numbers, dates, categories.
inline Row MakeRow(std::mt19937_64& random, long long id, int columns) {
  static const char* words[] = {"North", "South", "East",   "West",   "Open",    "Closed", "Pending", "Tokyo",
                                "Osaka", "Paris", "Retail", "Online", "Partner", "Gold",   "Silver",  "Bronze"};
  Row row;
  row.reserve(static_cast<std::size_t>(columns));
  row.push_back("ID" + std::to_string(id));
  for (int c = 1; c < columns; ++c) {
    // The kinds repeat every four columns: 1 is an integer, 2 a decimal, 3 a date, 4 a word, 5 an
    // integer again.
    switch (c % 4) {
      case 0:
        // The modulus must match the length of the word list.
        row.push_back(words[random() % 16]);
        break;
      case 1:
        row.push_back(std::to_string(random() % 100000));
        break;
      case 2:
        row.push_back(std::to_string(random() % 1000) + "." + std::to_string(random() % 100));
        break;
      default:
        // Days stop at 28 so that each month is valid; months and days are not zero-padded.
        row.push_back("2024-" + std::to_string(1 + random() % 12) + "-" + std::to_string(1 + random() % 28));
    }
  }
  return row;
}

inline std::shared_ptr<const Ruvex::Core::Model::Sheet> ToSheet(const std::vector<Row>& rows, const char* name) {
  std::vector<Ruvex::Core::Model::Cell> cells;
  std::size_t count = 0;
  for (const auto& row : rows) count += row.size();
  cells.reserve(count);
  // Cells are added row by row with zero-based positions, empty strings included.
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) cells.emplace_back(r, c, rows[r][c]);
  return std::make_shared<const Ruvex::Core::Model::Sheet>(name, std::move(cells), nullptr);
}

struct Edits {
  double changedCells = 0.01;
  double insertedRows = 0.003;
  double deletedRows = 0.003;
  int movedBlock = 100;
};

// Sheet B: sheet A with cells changed, rows inserted and deleted and one block moved.
inline std::vector<Row> Edit(std::mt19937_64& random, std::vector<Row> rows, int columns, const Edits& edits,
                             long long nextId) {
  const std::size_t n = rows.size();
  for (auto& row : rows)
    for (int c = 1; c < columns; ++c)
      if (static_cast<double>(random() % 1000000) < edits.changedCells * 1e6)
        row[c] = "changed" + std::to_string(random() % 1000);
  // Counts come from the original size and round down: 100,000 rows at 0.003 lose 300, while 100
  // rows lose none.
  for (std::size_t k = 0; k < static_cast<std::size_t>(edits.deletedRows * n); ++k)
    rows.erase(rows.begin() + static_cast<long>(random() % rows.size()));
  // Inserted rows come after the cell changes, so they keep their generated values. Start nextId
  // past the IDs in use.
  for (std::size_t k = 0; k < static_cast<std::size_t>(edits.insertedRows * n); ++k)
    rows.insert(rows.begin() + static_cast<long>(random() % rows.size()), MakeRow(random, nextId++, columns));
  if (edits.movedBlock > 0) {
    const std::size_t from = rows.size() / 5;
    std::vector<Row> block(rows.begin() + static_cast<long>(from),
                           rows.begin() + static_cast<long>(from + edits.movedBlock));
    rows.erase(rows.begin() + static_cast<long>(from), rows.begin() + static_cast<long>(from + edits.movedBlock));
    // Taken after the erase, so it indexes the shortened list: with 100,000 rows, the block from
    // 20,000 lands at 79,920.
    const std::size_t to = rows.size() * 4 / 5;
    rows.insert(rows.begin() + static_cast<long>(to), block.begin(), block.end());
  }
  return rows;
}

}  // namespace BenchSheets
