// libFuzzer target over painting legacy .xls copies: the input is a compound
// file (as it is, or given stream by stream: see CompoundParts in
// FuzzInput.h), else the workbook stream of one. Its sheets are read,
// compared with a changed copy of themselves and painted two-way, then
// painted as the origin of a three-way comparison, and both copies are read
// back; a protected book is opened with the password of the seeds. Any input
// must end in painted copies or a workbook error, never a crash, a hang or a
// leak.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/tests/Formats/CfbTestBuilder.h"
#include "fuzz/FuzzInput.h"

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
