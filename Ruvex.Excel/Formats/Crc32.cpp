/*
 * Extends a running checksum through ISA-L; an empty block returns it unchanged without touching
 * the data pointer, which may then be null.
 */
#include "Ruvex.Excel/Formats/Crc32.h"

#include <isa-l/crc.h>

#include "Ruvex.Core/Common/Platform/VectorUpperState.h"

namespace Ruvex::Excel::Formats {

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t n) noexcept {
  if (n == 0) return crc;
  const std::uint32_t result = crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), n);
  Core::Common::Platform::VectorUpperState::Clear();
  return result;
}

}  // namespace Ruvex::Excel::Formats
