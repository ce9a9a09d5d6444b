#pragma once
// Decompression of the run-length/LZ containers in which VBA projects store
// their dir stream and module source (a signature byte 0x01, then chunks of at
// most 4096 decompressed bytes, each a 2-byte header and either raw bytes or
// flag bytes with literals and copy tokens). Every read is bounded by the
// container and every copy by the bytes already produced in its chunk.

#include <cstddef>
#include <string>
#include <string_view>

namespace Ruvex::Excel::Formats {

class VbaCompression {
 public:
  // Larger output is refused as damaged data: no VBA module comes near it.
  static constexpr std::size_t DefaultOutputLimit = 64u << 20;

  // Raises InvalidDataException for a wrong signature, a bad chunk header, a
  // truncated token, a copy reaching before its chunk, a chunk that would
  // decompress to more than 4096 bytes, or output beyond `outputLimit`.
  static std::string Decompress(std::string_view container, std::size_t outputLimit = DefaultOutputLimit);
};

}  // namespace Ruvex::Excel::Formats
