// libFuzzer target over painting a read workbook: the input gives a
// package's parts (see PackageParts in FuzzInput.h); its sheets are read,
// compared with a changed copy of themselves, painted, and the painted copy
// is read back. Any input must end in a painted copy or a workbook error,
// never a crash, a hang or a leak.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Ruvex::Fuzz::ScratchFolder folder;
  const Ruvex::Fuzz::MemoryFile file(Ruvex::Fuzz::PackageParts::Zip({reinterpret_cast<const char*>(data), size}));
  Ruvex::Fuzz::Refusing([&] { Ruvex::Fuzz::PaintChanged(file.Path(), folder.File("copy.xlsx"), std::nullopt); });
  return 0;
}
