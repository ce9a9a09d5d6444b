#pragma once
// Deflates one piece of a raw deflate stream that is cut into pieces: the
// piece's input after the (up to 32 KB of) input before it, ending on a byte
// boundary (a sync flush) or, for the last piece, with the final block. The
// bytes depend only on the dictionary, the input and whether the piece is the
// last, never on the room the output buffer happens to have.
//
// The fastest level is deflated with ISA-L: about five times zlib's speed on
// sheet XML, and 8% smaller than zlib's fastest level. Other levels, asked for
// the smaller output of a slower search, stay with zlib.

#include <cstddef>
#include <memory>
#include <string_view>

namespace Ruvex::Excel::Formats {

// A growable output buffer that keeps its memory between pieces and is never
// zeroed.
struct PieceOutput {
  std::unique_ptr<unsigned char[]> Bytes;
  std::size_t Capacity = 0;

  // Makes room for at least `n` bytes, keeping the first `keep`; returns the
  // start of the buffer.
  unsigned char* Reserve(std::size_t n, std::size_t keep = 0);
};

class PieceCompressor {
 public:
  // zlib's levels, -1..9 (std::invalid_argument otherwise).
  static std::unique_ptr<PieceCompressor> Make(int level);
  // Whether the level is deflated by ISA-L.
  static bool IsFast(int level) noexcept { return level == 1; }
  virtual ~PieceCompressor() = default;

  // Deflates `input` after `dictionary` into `out`; returns the output size.
  // Raises std::runtime_error (or std::bad_alloc) on failure, after which the
  // compressor is not used again.
  virtual std::size_t Deflate(std::string_view dictionary, std::string_view input, bool last, PieceOutput& out) = 0;
};

}  // namespace Ruvex::Excel::Formats
