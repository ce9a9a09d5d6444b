#pragma once
// The large legacy workbook of the legacy benchmarks: 65,536 rows x 20
// columns, ten columns of shared strings and ten of numbers, written once by
// python3-xlwt into the temporary folder and reused.

#include <cstdio>
#include <filesystem>
#include <string>

namespace Ruvex::Bench {

inline constexpr int kLargeXlsRows = 65536;
inline constexpr int kLargeXlsColumns = 20;

inline std::string RunPython(const std::string& script) {
  const std::string command = "/usr/bin/python3 -c '" + script + "'";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  return out;
}

inline std::string LargeXlsWorkbook() {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / "ruvex-bench-65536x20-v1.xls";
  if (fs::exists(path)) return path.string();
  const fs::path partial = path.string() + ".part";
  RunPython(
      "import xlwt\n"
      "wb = xlwt.Workbook()\n"
      "ws = wb.add_sheet(\"Data\")\n"
      "for r in range(" +
      std::to_string(kLargeXlsRows) +
      "):\n"
      "    row = ws.row(r)\n"
      "    for c in range(" +
      std::to_string(kLargeXlsColumns) +
      "):\n"
      "        row.set_cell_text(c, \"Item %d of the list\" % ((r * 7 + c * 13) % 200000)) if c % 2 == 0 "
      "else row.set_cell_number(c, r * 1.25 + c / 7.0)\n"
      "    if r % 1000 == 0: ws.flush_row_data()\n"
      "wb.save(\"" +
      partial.string() + "\")\n");
  fs::rename(partial, path);
  return path.string();
}

}  // namespace Ruvex::Bench
