// libFuzzer target over the workbook reader: any bytes, read as a workbook
// with formulas, must end in sheets or a workbook error, never a crash, a hang
// or a leak. Each input is read without a password and with one, so that the
// encryption data of protected packages and legacy workbooks are parsed too;
// an input given stream by stream (see CompoundParts in FuzzInput.h) lets
// mutations reach a protected book's FILEPASS record or EncryptionInfo.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::string> bytes = Ruvex::Fuzz::WholeFile({reinterpret_cast<const char*>(data), size});
  if (!bytes) return 0;
  // The reader takes a path: hand it an in-memory file.
  int fd = ::memfd_create("ruvex-fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t written = 0;
  while (written < bytes->size()) {
    ssize_t n = ::write(fd, bytes->data() + written, bytes->size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // Real files ask for 100,000 rounds; the format's ten million would take
  // seconds per input.
  const Ruvex::Excel::Crypto::PasswordKeyDerivation::LimitOverride rounds(200'000);
  for (const auto& password : {std::optional<std::string>(), std::optional<std::string>("password")}) {
    try {
      Ruvex::Excel::BookReadDiagnostics diagnostics = Ruvex::Excel::BookReadDiagnostics::Empty();
      bool uses1904 = false;
      auto sheets = Ruvex::Excel::ExcelReader::ReadSheets(path, true, password, diagnostics, uses1904);
      for (const auto& sheet : sheets) {
        if (!sheet->Cells().empty()) (void)sheet->Cells().front().Content();
      }
    } catch (const Ruvex::Core::Common::UserSideException&) {
    } catch (const std::bad_alloc&) {
    }
  }
  ::close(fd);
  return 0;
}
