#pragma once
// The zip checksum (CRC-32, reflected, as zlib's crc32 gives it), computed
// with carry-less multiplication where the processor has it: several times
// zlib's speed, which counts on parts of a hundred megabytes read and written
// twice per run.

#include <cstddef>
#include <cstdint>

namespace Ruvex::Excel::Formats {

// `crc` extended by `n` bytes at `data`; start from 0.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t n) noexcept;

}  // namespace Ruvex::Excel::Formats
