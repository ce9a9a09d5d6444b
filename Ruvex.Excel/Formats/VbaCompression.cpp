/*
 * Expands a compressed container into the bytes it stands for, chunk by chunk. Decompress builds a
 * one-shot Decompressor whose Run checks the signature byte and then loops over the chunks; each
 * chunk is either appended raw or played back from flag bytes, literals and copy tokens. The
 * output string doubles as the history that copies read from, and chunkStart_ marks how far back
 * they may reach. Growth goes through Reserve first, so a limit is checked before the bytes are
 * added.
 */
#include "Ruvex.Excel/Formats/VbaCompression.h"

#include "Ruvex.Excel/Formats/LittleEndian.h"

#include <algorithm>
#include <cstdint>

#include "Ruvex.Excel/Formats/FormatErrors.h"

namespace Ruvex::Excel::Formats {

namespace {

constexpr std::size_t kChunkSize = 4096;

[[noreturn]] void FailCompressed(const std::string& why) {
  throw InvalidDataException("Damaged VBA compressed data: " + why);
}

// Bits of a copy token that hold the offset: enough to reach back over the
// `produced` bytes of the chunk, never fewer than 4.
unsigned OffsetBits(std::size_t produced) {
  // Offsets are stored less one, so 4 bits still cover 16 produced bytes, while 17 need 5.
  unsigned bits = 4;
  while ((std::size_t{1} << bits) < produced) ++bits;
  return bits;
}

class Decompressor {
 public:
  Decompressor(std::string_view in, std::size_t limit) : in_(in), limit_(limit) {}

  std::string Run() {
    if (in_.empty() || static_cast<unsigned char>(in_[0]) != 0x01) FailCompressed("signature byte is not 0x01");
    pos_ = 1;
    while (pos_ < in_.size()) Chunk();
    return std::move(out_);
  }

 private:
  void Chunk() {
    if (in_.size() - pos_ < 2) FailCompressed("truncated chunk header");
    const std::uint16_t header = LoadU16(in_, pos_);
    if (((header >> 12) & 0x7) != 0x3) FailCompressed("bad chunk signature");
    // The stored size is three less than the whole chunk, header included: 0x0FFF gives 4098,
    // which is 2 header bytes and 4096 of data.
    const std::size_t declared = (header & 0x0FFF) + 3u;
    const std::size_t end = std::min(in_.size(), pos_ + declared);
    pos_ += 2;
    chunkStart_ = out_.size();
    if (header & 0x8000) {
      Tokens(end);
    } else {
      // A raw chunk always declares 4096 bytes; a container may end early.
      if (declared != kChunkSize + 2) FailCompressed("raw chunk of the wrong size");
      Append(in_.substr(pos_, end - pos_));
      pos_ = end;
    }
  }

  void Tokens(std::size_t end) {
    while (pos_ < end) {
      const unsigned flags = static_cast<unsigned char>(in_[pos_++]);
      for (int bit = 0; bit < 8 && pos_ < end; ++bit) {
        if (!(flags & (1u << bit))) {
          Append(in_.substr(pos_++, 1));
          continue;
        }
        // Both bytes of a token must lie within this chunk, even if more chunks follow.
        if (end - pos_ < 2) FailCompressed("truncated copy token");
        const std::uint16_t token = LoadU16(in_, pos_);
        pos_ += 2;
        Copy(token);
      }
    }
  }

  void Copy(std::uint16_t token) {
    const std::size_t produced = out_.size() - chunkStart_;
    const unsigned bits = OffsetBits(produced);
    const unsigned lengthMask = 0xFFFFu >> bits;
    // With 20 bytes produced, 5 bits hold the offset and 11 the length, so token 0x1002 means
    // length 2 + 3 = 5 and offset 2 + 1 = 3.
    const std::size_t length = (token & lengthMask) + 3u;
    const std::size_t offset = (static_cast<unsigned>(token) >> (16 - bits)) + 1u;
    if (offset > produced) FailCompressed("copy reaches before its chunk");
    Reserve(length);
    // Byte by byte: source and destination overlap when offset < length.
    std::size_t from = out_.size() - offset;
    for (std::size_t k = 0; k < length; ++k) out_.push_back(out_[from + k]);
  }

  void Append(std::string_view bytes) {
    Reserve(bytes.size());
    out_.append(bytes);
  }

  void Reserve(std::size_t n) {
    // The chunk limit also keeps OffsetBits at 12 or below, which leaves at least 4 bits for the
    // length.
    if (out_.size() - chunkStart_ + n > kChunkSize) FailCompressed("chunk decompresses to more than 4096 bytes");
    if (out_.size() + n > limit_) FailCompressed("decompressed size beyond the limit");
  }

  std::string_view in_;
  std::size_t limit_;
  std::size_t pos_ = 0;
  std::size_t chunkStart_ = 0;
  std::string out_;
};

}  // namespace

std::string VbaCompression::Decompress(std::string_view container, std::size_t outputLimit) {
  return Decompressor(container, outputLimit).Run();
}

}  // namespace Ruvex::Excel::Formats
