#pragma once
// Little-endian integers of the binary formats. Callers check the bounds first.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Ruvex::Excel::Formats {

inline std::uint16_t LoadU16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
inline std::uint32_t LoadU32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(LoadU16(b, at)) | (static_cast<std::uint32_t>(LoadU16(b, at + 2)) << 16);
}
inline std::uint64_t LoadU64(std::string_view b, std::size_t at) {
  return static_cast<std::uint64_t>(LoadU32(b, at)) | (static_cast<std::uint64_t>(LoadU32(b, at + 4)) << 32);
}

}  // namespace Ruvex::Excel::Formats
