#pragma once
// A workbook pair shaped like a real export, for the run benchmarks beside the
// whole-run pair (BookRunPair), so that neither is the only shape the code is
// measured on. Sheet A: one header row, then rows of an integer id, three
// category columns of 5, 8 and 20 distinct words, seven decimal columns (four
// rounded to two places in -10,000..100,000, three at full double precision),
// three integer columns up to 10,000,000 and six columns of short text of 4-9
// random letters and digits, nearly every one distinct; wider sheets repeat
// the columns after the id. Written as openpyxl writes a sheet: inline
// strings, numbers typed "n" in "%.16g". Sheet B is A with about 1% of the
// cells changed, 0.3% of the rows deleted and 0.3% inserted, and one block of
// 100 rows moved.
//
// Every cell is drawn from its own stream (seed, row id, column), so neither
// sheet is held in memory: a million rows are written in seconds. Each size
// and seed has a folder of its own in the temporary folder, reused by later runs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "BenchBooks.h"

namespace ExportPair {

namespace fs = std::filesystem;

constexpr int kColumns = 20;
constexpr std::uint64_t kSeed = 58;

// splitmix64: one well-mixed word for each input word.
inline std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The stream of one cell (or of one decision): a fresh generator per key.
class Stream {
 public:
  Stream(std::uint64_t seed, std::uint64_t a, std::uint64_t b, std::uint64_t c)
      : state_(Mix(Mix(Mix(seed) ^ a) ^ (b << 1)) ^ (c << 2)) {}
  std::uint64_t Next() { return Mix(state_ += 0x632be59bd9b4e019ull); }
  // Uniform in [lo, hi).
  double Uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1p-53; }

 private:
  std::uint64_t state_;
};

// What a column holds; column 0 is the id, the next 19 follow this order and repeat.
enum class Kind { Id, Region, Status, Product, Rounded, Precise, Integer, Text };

inline Kind KindOf(int column) {
  if (column == 0) return Kind::Id;
  const int k = 1 + (column - 1) % 19;
  if (k == 1) return Kind::Region;
  if (k == 2) return Kind::Status;
  if (k == 3) return Kind::Product;
  if (k <= 7) return Kind::Rounded;
  if (k <= 10) return Kind::Precise;
  if (k <= 13) return Kind::Integer;
  return Kind::Text;
}

inline std::string HeaderOf(int column) {
  static const char* names[] = {"id",   "region", "status", "product", "price",    "cost",  "discount",
                                "tax",  "weight", "ratio",  "score",   "quantity", "stock", "views",
                                "code", "batch",  "serial", "ref",     "lot",      "tag"};
  if (column == 0) return names[0];
  const int k = 1 + (column - 1) % 19;
  const int round = (column - 1) / 19;
  return round == 0 ? names[k] : std::string(names[k]) + std::to_string(round + 1);
}

struct Value {
  bool Number = false;
  std::string Text;
};

inline std::string Formatted(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}

// The value of one cell of row `id`; `variant` 0 is A's, 1 the one an edit puts there.
inline Value ValueOf(std::uint64_t seed, long long id, int column, int variant) {
  static const char* regions[] = {"North", "South", "East", "West", "Central"};
  static const char* statuses[] = {"Open",     "Closed",    "Pending", "Shipped",
                                   "Returned", "Cancelled", "On hold", "Invoiced"};
  static const char* products[] = {"Widget",  "Gadget",  "Sprocket", "Bracket", "Flange", "Gasket",   "Valve",
                                   "Bearing", "Spindle", "Pulley",   "Hinge",   "Clamp",  "Coupling", "Nozzle",
                                   "Washer",  "Rivet",   "Bushing",  "Lever",   "Piston", "Rotor"};
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  Stream random(seed, static_cast<std::uint64_t>(id), static_cast<std::uint64_t>(column),
                static_cast<std::uint64_t>(variant));
  switch (KindOf(column)) {
    case Kind::Id:
      return {true, std::to_string(id)};
    case Kind::Region:
      return {false, regions[random.Next() % 5]};
    case Kind::Status:
      return {false, statuses[random.Next() % 8]};
    case Kind::Product:
      return {false, products[random.Next() % 20]};
    case Kind::Rounded:
      return {true, Formatted(std::nearbyint(random.Uniform(-10000, 100000) * 100) / 100)};
    case Kind::Precise:
      return {true, Formatted(random.Uniform(-10000, 100000))};
    case Kind::Integer:
      return {true, std::to_string(random.Next() % 10000001)};
    case Kind::Text: {
      std::string text(4 + random.Next() % 6, ' ');
      for (char& c : text) c = alphabet[random.Next() % 62];
      return {false, std::move(text)};
    }
  }
  return {};
}

// Whether B changes the cell of row `id` in `column` (about 1 in 100, never the id).
inline bool Changed(std::uint64_t seed, long long id, int column) {
  return column > 0 &&
         Stream(seed, static_cast<std::uint64_t>(id), static_cast<std::uint64_t>(column), 7).Next() % 10000 < 100;
}

// B's row ids in order: A's with 0.3% deleted, 0.3% new ones (after A's ids)
// inserted, and one block of 100 moved from the first half to the second.
inline std::vector<long long> RowsOfB(std::uint64_t seed, long long rows) {
  std::vector<long long> ids(static_cast<std::size_t>(rows));
  std::iota(ids.begin(), ids.end(), 1);
  Stream random(seed, 0, 0, 9);
  const auto edits = static_cast<long long>(static_cast<double>(rows) * 0.003);
  for (long long k = 0; k < edits && !ids.empty(); ++k)
    ids.erase(ids.begin() + static_cast<long>(random.Next() % ids.size()));
  for (long long k = 0; k < edits; ++k)
    ids.insert(ids.begin() + static_cast<long>(random.Next() % (ids.size() + 1)), rows + 1 + k);
  if (ids.size() > 200) {
    const std::size_t n = ids.size();
    const std::size_t from = n / 10 + random.Next() % (n / 2 - n / 10);
    std::vector<long long> block(ids.begin() + static_cast<long>(from), ids.begin() + static_cast<long>(from + 100));
    ids.erase(ids.begin() + static_cast<long>(from), ids.begin() + static_cast<long>(from + 100));
    const std::size_t m = ids.size();
    const std::size_t to = m / 2 + random.Next() % (m * 9 / 10 - m / 2);
    ids.insert(ids.begin() + static_cast<long>(to), block.begin(), block.end());
  }
  return ids;
}

// Writes the sheet of these row ids; `edited` applies B's changed cells.
inline void WriteSheet(const fs::path& path, std::uint64_t seed, const std::vector<long long>& ids, int columns,
                       bool edited) {
  BenchBooks::WritePackage(path, [&](Ruvex::Excel::Formats::ZipWriter& zip, const std::string& main) {
    zip.Write("<worksheet xmlns=\"" + main +
              "\"><sheetPr><outlinePr summaryBelow=\"1\" summaryRight=\"1\"/><pageSetUpPr/></sheetPr><sheetViews>"
              "<sheetView workbookViewId=\"0\"><selection activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews>"
              "<sheetFormatPr baseColWidth=\"8\" defaultRowHeight=\"15\"/><sheetData>");
    std::string line;
    auto cell = [&](int row, int column, const Value& value) {
      line += "<c r=\"" + Ruvex::Core::Model::A1::ToAddress(row, column) + "\" t=\"";
      if (value.Number)
        line += "n\"><v>" + value.Text + "</v></c>";
      else
        line += "inlineStr\"><is><t>" + BenchBooks::XmlEscaped(value.Text) + "</t></is></c>";
    };
    line = "<row r=\"1\">";
    for (int c = 0; c < columns; ++c) cell(0, c, {false, HeaderOf(c)});
    zip.Write(line + "</row>");
    for (std::size_t k = 0; k < ids.size(); ++k) {
      const int row = static_cast<int>(k) + 1;
      line = "<row r=\"" + std::to_string(row + 1) + "\">";
      for (int c = 0; c < columns; ++c)
        cell(row, c, ValueOf(seed, ids[k], c, edited && Changed(seed, ids[k], c) ? 1 : 0));
      line += "</row>";
      zip.Write(line);
    }
    zip.Write(
        "</sheetData><pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.5\" "
        "footer=\"0.5\"/></worksheet>");
  });
}

// The pair of `rows` data rows (besides the header) and `columns` columns.
inline std::pair<std::string, std::string> Make(int rows = 100000, int columns = kColumns, std::uint64_t seed = kSeed) {
  const fs::path folder = fs::temp_directory_path() / ("ruvex-export-run-bench-v1-" + std::to_string(rows) + "x" +
                                                       std::to_string(columns) + "-" + std::to_string(seed));
  const fs::path a = folder / "a.xlsx", b = folder / "b.xlsx";
  if (fs::exists(a) && fs::exists(b)) return {a.string(), b.string()};
  fs::create_directories(folder);
  std::vector<long long> idsA(static_cast<std::size_t>(rows));
  std::iota(idsA.begin(), idsA.end(), 1);
  WriteSheet(a, seed, idsA, columns, false);
  WriteSheet(b, seed, RowsOfB(seed, rows), columns, true);
  return {a.string(), b.string()};
}

}  // namespace ExportPair
