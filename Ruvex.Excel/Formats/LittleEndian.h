/*
 * Reads and writes integers byte by byte, lowest first, so neither the host's byte order nor
 * alignment matters. AppendLE grows the string, while StoreLE overwrites bytes that must already
 * be there.
 */
#pragma once
// Little-endian integers of the binary formats. Callers check the bounds first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Ruvex::Excel::Formats {

inline std::uint16_t LoadU16(std::string_view b, std::size_t at) {
  // Without the unsigned casts, a byte from 0x80 up could be sign-extended and spoil the upper
  // bits.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
inline std::uint32_t LoadU32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(LoadU16(b, at)) | (static_cast<std::uint32_t>(LoadU16(b, at + 2)) << 16);
}
inline std::uint64_t LoadU64(std::string_view b, std::size_t at) {
  return static_cast<std::uint64_t>(LoadU32(b, at)) | (static_cast<std::uint64_t>(LoadU32(b, at + 4)) << 32);
}

// The type of the argument sets the width: 6 as uint16_t gives 06 00, as uint32_t four bytes.
template <class T>
inline void AppendLE(std::string& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
}
template <class T>
inline void StoreLE(std::string& out, std::size_t at, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out[at + i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

}  // namespace Ruvex::Excel::Formats
