/*
 * Feeds deliberately damaged copies of the fixture workbooks to ExcelReader. Each regular fixture
 * file other than a .py script is loaded into memory, then written to a temporary folder in cut
 * and bit-flipped forms and read back. A read may succeed or throw UserSideException; another
 * std::exception is recorded as a test failure and the loop goes on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

// Reads a damaged file the way a comparison would; anything but a workbook
// error is a fault of the reader.
void ReadExpectingOnlyWorkbookErrors(const std::string& path, const std::string& what) {
  try {
    BookReadDiagnostics diag = BookReadDiagnostics::Empty();
    bool uses1904 = false;
    for (const auto& sheet : ExcelReader::ReadSheets(path, true, std::nullopt, diag, uses1904)) {
      for (const auto& cell : sheet->Cells()) (void)cell.Content();
    }
    // Reached only when the full read above did not throw.
    ExcelReader::ReadSheetNames(path);
  } catch (const Core::Common::UserSideException&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << ": " << typeid(e).name() << ": " << e.what();
  }
}

TEST(DamagedFixtureTests, TruncatedAndBitFlippedCopiesFailCleanly) {
  Testing::TempFolder dir;
  // The seed is fixed, but one sequence serves all files, so the flips a file gets depend on the
  // order in which the directory is listed.
  std::mt19937 rng(20240115);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(RUVEX_FIXTURES_DIR)) {
    if (!entry.is_regular_file()) continue;  // fixtures of other tests live in sub-folders
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || ext == ".py") continue;  // subfolders hold other suites' fixtures
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = entry.path().filename().string();
    for (int k = 1; k <= 8; ++k) {
      // Cuts at ninths of the file: 900 bytes give lengths 100, 200 and so on to 800, never the
      // whole file.
      const std::size_t cut = bytes.size() * static_cast<std::size_t>(k) / 9;
      ReadExpectingOnlyWorkbookErrors(dir.File("cut-" + name, bytes.substr(0, cut)),
                                      name + " cut at " + std::to_string(cut));
    }
    for (int k = 0; k < 24; ++k) {
      std::string flipped = bytes;
      const int flips = 1 + static_cast<int>(rng() % 3);
      std::string where;
      for (int f = 0; f < flips; ++f) {
        // The modulo needs a fixture of at least one byte.
        const std::size_t at = rng() % flipped.size();
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (rng() % 8)));
        where += " " + std::to_string(at);
      }
      ReadExpectingOnlyWorkbookErrors(dir.File("flip-" + name, flipped), name + " flipped at" + where);
    }
  }
  // Guards against a wrong or nearly empty fixture folder, where the loop would pass without
  // testing much.
  EXPECT_GT(files, 5);
}

}  // namespace
}  // namespace Ruvex::Excel
