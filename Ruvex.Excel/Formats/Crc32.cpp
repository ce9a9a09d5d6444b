#include "Ruvex.Excel/Formats/Crc32.h"

#include <isa-l/crc.h>

namespace Ruvex::Excel::Formats {

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t n) noexcept {
  return n == 0 ? crc : crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), n);
}

}  // namespace Ruvex::Excel::Formats
