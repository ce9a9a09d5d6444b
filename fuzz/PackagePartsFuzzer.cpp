// libFuzzer target over everything read from a package: the input gives its
// parts (see PackageParts in FuzzInput.h), which are zipped and read for
// sheets with formulas and for the book's extras: defined names, VBA
// projects, queries, charts and drawings. An input that starts as a compound
// file is read as a legacy workbook, VBA storage included. Any input must end
// in results or a workbook error, never a crash, a hang or a leak.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Ruvex;
  const Fuzz::MemoryFile file(Fuzz::PackageParts::Workbook({reinterpret_cast<const char*>(data), size}));
  const std::string path = file.Path();
  Fuzz::Refusing([&] { (void)Fuzz::ReadAndVisitSheets(path); });
  Fuzz::Refusing([&] {
    Excel::BookReadDiagnostics diagnostics = Excel::BookReadDiagnostics::Empty();
    (void)Excel::ExcelReader::ReadExtras(path, std::nullopt, diagnostics);
  });
  // The readers of the extras one by one: ReadExtras turns their failures
  // into diagnostics, which would hide a failure that is no refusal.
  Fuzz::Refusing([&] {
    std::vector<std::string> scopeNotes;
    (void)Excel::ExcelReader::ReadDefinedNames(path, std::nullopt, scopeNotes);
  });
  Fuzz::Refusing([&] { (void)Excel::ExcelReader::ReadVbaModules(path, std::nullopt); });
  Fuzz::Refusing([&] { (void)Excel::ExcelReader::ReadPowerQueries(path, std::nullopt); });
  return 0;
}
