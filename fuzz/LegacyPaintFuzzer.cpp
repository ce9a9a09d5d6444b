// libFuzzer target over painting legacy .xls copies: the input is a compound
// file (as it is, or given stream by stream: see CompoundParts in
// FuzzInput.h), else the workbook stream of one. Its sheets are read,
// compared with a changed copy of themselves and painted two-way, then
// painted as the origin of a three-way comparison, and both copies are read
// back; a protected book is opened with the password of the seeds. Any input
// must end in painted copies or a workbook error, never a crash, a hang or a
// leak.

#if defined(__SANITIZE_ADDRESS__)
#define RUVEX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUVEX_LEAK_CHECKED 1
#endif
#endif
#ifdef RUVEX_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>

#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/Fonts/DigitWidth.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/tests/Formats/CfbTestBuilder.h"
#include "fuzz/FuzzInput.h"

// fontconfig keeps blocks of its first match where the leak checker finds
// no pointer to them until it is finished at exit; matched once before the
// first input, with the checker told, they are no leak of any input's.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
#ifdef RUVEX_LEAK_CHECKED
  __lsan_disable();
#endif
  (void)Ruvex::Excel::DigitWidth(Ruvex::Excel::FontMeasurement::System(), "Arial", 10);
#ifdef RUVEX_LEAK_CHECKED
  __lsan_enable();
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Ruvex;
  static const Fuzz::ScratchFolder folder;
  std::optional<std::string> bytes = Fuzz::WholeFile({reinterpret_cast<const char*>(data), size});
  if (!bytes) return 0;
  if (!Excel::Formats::CompoundFile::StartsWithSignature(*bytes))
    bytes = Excel::Formats::Testing::BuildCfb({{"Workbook", *bytes}}).Bytes;
  const Fuzz::MemoryFile file(*bytes);
  const Excel::Crypto::PasswordKeyDerivation::LimitOverride rounds(200'000);
  Fuzz::Refusing([&] {
    Fuzz::PaintChanged(file.Path(), folder.File("copy.xls"), std::string("password"), folder.File("origin.xls"));
  });
  return 0;
}
