#include "Ruvex.Excel/Formats/PieceCompressor.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <cstring>
#include <new>
#include <stdexcept>

#include "Ruvex.Core/Common/Platform/VectorUpperState.h"

namespace Ruvex::Excel::Formats {

unsigned char* PieceOutput::Reserve(std::size_t n, std::size_t keep) {
  if (Capacity < n) {
    auto larger = std::make_unique_for_overwrite<unsigned char[]>(n);
    if (keep > 0) std::memcpy(larger.get(), Bytes.get(), keep);
    Bytes = std::move(larger);
    Capacity = n;
  }
  return Bytes.get();
}

namespace {

const unsigned char* Unsigned(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

class ZlibPieceCompressor final : public PieceCompressor {
 public:
  explicit ZlibPieceCompressor(int level) {
    if (deflateInit2(&s_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  }
  ~ZlibPieceCompressor() override { deflateEnd(&s_); }
  ZlibPieceCompressor(const ZlibPieceCompressor&) = delete;
  ZlibPieceCompressor& operator=(const ZlibPieceCompressor&) = delete;

  std::size_t Deflate(std::string_view dictionary, std::string_view input, bool last, PieceOutput& out) override {
    // Kept between pieces: setting a deflater up clears 256 KB of tables.
    if (deflateReset(&s_) != Z_OK) throw std::runtime_error("deflate failed");
    if (!dictionary.empty() &&
        deflateSetDictionary(&s_, Unsigned(dictionary), static_cast<uInt>(dictionary.size())) != Z_OK) {
      throw std::runtime_error("deflate failed");
    }
    // Room for the whole piece at once, with its flush marker. zlib's bytes
    // do not depend on the room it is given.
    std::size_t capacity = deflateBound(&s_, static_cast<uLong>(input.size())) + 16;
    s_.next_in = const_cast<unsigned char*>(Unsigned(input));
    s_.avail_in = static_cast<uInt>(input.size());
    s_.next_out = out.Reserve(capacity);
    s_.avail_out = static_cast<uInt>(capacity);
    for (;;) {
      const int rc = deflate(&s_, last ? Z_FINISH : Z_SYNC_FLUSH);
      if (rc == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
      if (last ? rc == Z_STREAM_END : s_.avail_in == 0 && s_.avail_out > 0) break;
      if (s_.avail_out > 0) throw std::runtime_error("deflate failed");
      // The bound was short after all: continue in a larger buffer.
      s_.next_out = out.Reserve(2 * capacity, capacity) + capacity;
      s_.avail_out = static_cast<uInt>(capacity);
      capacity *= 2;
    }
    return capacity - s_.avail_out;
  }

 private:
  z_stream s_{};
};

// ISA-L's level 1 (its levels run 0..3; 1 is its fast level with a Huffman
// code made for each block).
class IsalPieceCompressor final : public PieceCompressor {
 public:
  IsalPieceCompressor() : levelBuffer_(std::make_unique_for_overwrite<unsigned char[]>(kLevelBuffer)) {}

  std::size_t Deflate(std::string_view dictionary, std::string_view input, bool last, PieceOutput& out) override {
    isal_deflate_init(&s_);
    s_.level = 1;
    s_.level_buf = levelBuffer_.get();
    s_.level_buf_size = kLevelBuffer;
    s_.flush = last ? NO_FLUSH : SYNC_FLUSH;
    s_.end_of_stream = last ? 1 : 0;
    if (!dictionary.empty() && isal_deflate_set_dict(&s_, const_cast<unsigned char*>(Unsigned(dictionary)),
                                                     static_cast<std::uint32_t>(dictionary.size())) != COMP_OK) {
      throw std::runtime_error("deflate failed");
    }
    // ISA-L's bytes depend on the room it is given (it stores a block as it
    // is only where that fits), so the room is a function of the input size
    // alone: enough for stored blocks and Huffman headers, so that one call
    // does it.
    const std::size_t room = Room(input.size());
    std::size_t capacity = room;
    s_.next_in = const_cast<unsigned char*>(Unsigned(input));
    s_.avail_in = static_cast<std::uint32_t>(input.size());
    s_.next_out = out.Reserve(capacity);
    s_.avail_out = static_cast<std::uint32_t>(capacity);
    for (;;) {
      const int rc = isal_deflate(&s_);
      Core::Common::Platform::VectorUpperState::Clear();
      if (rc != COMP_OK) throw std::runtime_error("deflate failed");
      if (s_.avail_in == 0 && (last ? s_.internal_state.state == ZSTATE_END : s_.avail_out > 0)) break;
      if (s_.avail_out > 0) throw std::runtime_error("deflate failed");
      // Never seen; the further room is again a function of the input size.
      s_.next_out = out.Reserve(capacity + room, capacity) + capacity;
      s_.avail_out = static_cast<std::uint32_t>(room);
      capacity += room;
    }
    return capacity - s_.avail_out;
  }

 private:
  static constexpr std::size_t kLevelBuffer = ISAL_DEF_LVL1_DEFAULT;

  static std::size_t Room(std::size_t n) { return n + n / 8 + 4096; }

  isal_zstream s_{};
  std::unique_ptr<unsigned char[]> levelBuffer_;
};

}  // namespace

std::unique_ptr<PieceCompressor> PieceCompressor::Make(int level) {
  if (level < -1 || level > 9) throw std::invalid_argument("level");
  if (IsFast(level)) return std::make_unique<IsalPieceCompressor>();
  return std::make_unique<ZlibPieceCompressor>(level);
}

}  // namespace Ruvex::Excel::Formats
