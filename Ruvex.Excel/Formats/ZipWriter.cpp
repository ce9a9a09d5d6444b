/*
 * Streams a zip archive into a sink without seeking back. BeginLocal emits a header and appends a
 * Central record; the data paths add to that last record's sizes, WriteDescriptor puts the totals
 * behind the data, and Finish turns all records into the central directory. Everything written
 * goes through Emit, whose running position_ supplies the offsets. Finish has to be called to
 * complete the archive, since the destructor neither flushes the buffer nor writes the directory.
 */
#include "Ruvex.Excel/Formats/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Excel/Formats/Crc32.h"

namespace Ruvex::Excel::Formats {

namespace {

// In a 32-bit zip field this value means "look in the Zip64 record", so a real size or offset
// equal to it already counts as too large; hence the >= tests below.
constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint16_t kFlagDescriptor = 1u << 3;
constexpr std::uint16_t kFlagUtf8 = 1u << 11;

// Builds records in the little-endian order zip requires, whatever the host's byte order:
// U32(0x04034b50) appends 50 4b 03 04.
class Bytes {
 public:
  Bytes& U16(std::uint16_t v) {
    b_.push_back(static_cast<unsigned char>(v));
    b_.push_back(static_cast<unsigned char>(v >> 8));
    return *this;
  }
  Bytes& U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    return U16(static_cast<std::uint16_t>(v >> 16));
  }
  Bytes& U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    return U32(static_cast<std::uint32_t>(v >> 32));
  }
  Bytes& Raw(std::string_view s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  const unsigned char* data() const { return b_.data(); }
  std::size_t size() const { return b_.size(); }

 private:
  std::vector<unsigned char> b_;
};

std::uint32_t Clamp32(std::uint64_t v) { return v >= kMax32 ? kMax32 : static_cast<std::uint32_t>(v); }

}  // namespace

ZipWriter::ZipWriter(ZipSink& sink, std::uint32_t dosDateTime, int deflateLevel)
    : sink_(sink), dosDateTime_(dosDateTime), deflateLevel_(deflateLevel) {
  if (deflateLevel < -1 || deflateLevel > 9) throw std::invalid_argument("deflateLevel");
  // Emit uses this capacity as its flush threshold and never lets the buffer grow past it.
  buffer_.reserve(1 << 16);
}

// The unique_ptr frees only the z_stream struct; zlib's own allocations need deflateEnd.
ZipWriter::~ZipWriter() {
  if (zs_) deflateEnd(zs_.get());
}

// Counts the bytes as soon as they are accepted, so position_ includes what is still buffered.
// With a capacity of 65,536 and 65,000 bytes held, 1,000 more cause a flush first and are then
// buffered; a block as large as the buffer goes straight to the sink, after the flush so that
// order is kept.
void ZipWriter::Emit(const void* data, std::size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  position_ += n;
  if (buffer_.size() + n > buffer_.capacity()) {
    Flush();
    if (n >= buffer_.capacity()) {
      sink_.Write(p, n);
      return;
    }
  }
  buffer_.insert(buffer_.end(), p, p + n);
}

void ZipWriter::Flush() {
  if (!buffer_.empty()) sink_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

// Closes an entry left open before starting the next one. The name limit is that of the header's
// 16-bit length field.
void ZipWriter::BeginLocal(std::string name, ZipMethod method, bool mayExceed4GiB, std::uint32_t externalAttributes) {
  if (finished_) throw std::logic_error("zip writer already finished");
  if (name.empty() || name.size() > 0xFFFF) throw std::invalid_argument("name");
  if (inEntry_) EndEntry();
  if (!names_.insert(name).second) throw std::invalid_argument("name: duplicate zip entry " + name);

  // position_ is read before the header is emitted, so Offset is the header's first byte, as the
  // central directory needs.
  Central c{std::move(name),
            static_cast<std::uint16_t>(method),
            static_cast<std::uint16_t>(kFlagDescriptor | kFlagUtf8),
            mayExceed4GiB,
            0,
            0,
            0,
            position_,
            externalAttributes};
  Bytes h;
  h.U32(0x04034b50).U16(mayExceed4GiB ? 45 : 20).U16(c.Flags).U16(c.Method);
  h.U32(dosDateTime_);
  h.U32(0);  // crc, in the descriptor
  // The sizes are not known yet. A large entry marks both fields as held in the Zip64 extra, whose
  // 20 bytes are a 4-byte tag and length plus two 8-byte sizes; the true values follow in the
  // descriptor.
  h.U32(mayExceed4GiB ? kMax32 : 0).U32(mayExceed4GiB ? kMax32 : 0);
  h.U16(static_cast<std::uint16_t>(c.Name.size())).U16(mayExceed4GiB ? 20 : 0);
  h.Raw(c.Name);
  if (mayExceed4GiB) h.U16(0x0001).U16(16).U64(0).U64(0);
  Emit(h.data(), h.size());
  entries_.push_back(std::move(c));
}

void ZipWriter::BeginEntry(std::string name, ZipMethod method, bool mayExceed4GiB, std::uint32_t externalAttributes) {
  BeginLocal(std::move(name), method, mayExceed4GiB, externalAttributes);
  if (method == ZipMethod::Deflate) {
    if (!zs_) {
      zs_ = std::make_unique<z_stream>();
      *zs_ = {};
      // Negative window bits select raw deflate data, without the zlib header and trailer that zip
      // does not use. On failure zs_ is dropped so that the destructor does not end a stream that
      // was never set up.
      if (deflateInit2(zs_.get(), deflateLevel_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        zs_.reset();
        throw std::bad_alloc();
      }
      zout_.resize(1 << 16);
    } else {
      // Later entries reuse the deflater's memory but start with fresh state.
      deflateReset(zs_.get());
    }
  }
  inEntry_ = true;
}

// Never sets inEntry_, so Write and EndEntry do not apply to such an entry. The declared
// compressedSize only helps choose the Zip64 form; the size recorded is the count of bytes
// actually read.
void ZipWriter::CopyDeflatedEntry(std::string name, std::uint32_t crc, std::uint64_t size, std::uint64_t compressedSize,
                                  ByteSource& deflated, std::uint32_t externalAttributes) {
  BeginLocal(std::move(name), ZipMethod::Deflate, size >= kMax32 || compressedSize >= kMax32, externalAttributes);
  Central& c = entries_.back();
  c.Crc = crc;
  c.Size = size;
  std::vector<unsigned char> block(1 << 18);
  for (std::size_t n; (n = deflated.Read(block.data(), block.size())) > 0;) {
    Emit(block.data(), n);
    c.CompressedSize += n;
  }
  WriteDescriptor();
}

void ZipWriter::DeflateInput(const void* data, std::size_t n, int flush) {
  Central& c = entries_.back();
  const unsigned char* p = static_cast<const unsigned char*>(data);
  // Runs once even for n == 0, because an empty deflated entry still needs the final block that
  // Z_FINISH produces.
  do {
    // zlib counts in 32-bit units; feed at most 1 GiB at a time.
    std::size_t chunk = std::min<std::size_t>(n, 1u << 30);
    zs_->next_in = const_cast<unsigned char*>(p);
    zs_->avail_in = static_cast<uInt>(chunk);
    // Only the last chunk carries the caller's flush; finishing earlier would end the stream with
    // input left over.
    int f = chunk == n ? flush : Z_NO_FLUSH;
    int rc;
    do {
      zs_->next_out = zout_.data();
      zs_->avail_out = static_cast<uInt>(zout_.size());
      rc = deflate(zs_.get(), f);
      // Z_BUF_ERROR is let through: it only means that a call could make no progress, as can
      // happen after output exactly filled zout_.
      if (rc == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
      std::size_t produced = zout_.size() - zs_->avail_out;
      Emit(zout_.data(), produced);
      c.CompressedSize += produced;
    } while (zs_->avail_out == 0 || (f == Z_FINISH && rc != Z_STREAM_END));
    p += chunk;
    n -= chunk;
  } while (n > 0);
}

// Stored data is emitted at once. Deflated data is held until the entry ends or passes
// PiecewiseFrom, after which it goes to pieces_.
void ZipWriter::Write(const void* data, std::size_t n) {
  if (!inEntry_) throw std::logic_error("no zip entry is open");
  // Painted copies and reports are written through here: a cancelled run stops within a part.
  Core::Common::RunCancellation::ThrowIfRequested();
  if (n == 0) return;
  Central& c = entries_.back();
  const unsigned char* p = static_cast<const unsigned char*>(data);
  c.Size += n;
  // Checked before this call's bytes are taken on, because the local header already written cannot
  // be changed to the Zip64 form.
  if (!c.Zip64Local && c.Size >= kMax32) {
    throw std::length_error("zip entry " + c.Name + " passes 4 GiB but was not begun as a large entry");
  }
  if (c.Method != static_cast<std::uint16_t>(ZipMethod::Deflate)) {
    c.Crc = Crc32(c.Crc, p, n);
    Emit(p, n);
    c.CompressedSize += n;
    return;
  }
  if (pieces_) {
    pieces_->Write(p, n);
    return;
  }
  // Size already includes this call. With 3 MiB held, another 2 MiB makes 5 MiB, so the held part
  // goes to the pieces first and the new bytes follow.
  if (c.Size <= PiecewiseFrom) {
    held_.insert(held_.end(), p, p + n);
    return;
  }
  // Past the one-deflater stretch: the whole entry goes in pieces.
  StartPieces();
  pieces_->Write(held_.data(), held_.size());
  held_.clear();
  pieces_->Write(p, n);
}

// The callback adds to entries_.back(), so the open entry must stay the last record until pieces_
// has finished.
void ZipWriter::StartPieces() {
  pieces_ = std::make_unique<PieceDeflater>(PieceDeflater::Options{.Level = deflateLevel_}, std::string_view(),
                                            [this](const unsigned char* bytes, std::size_t k) {
                                              Emit(bytes, k);
                                              entries_.back().CompressedSize += k;
                                            });
}

void ZipWriter::EndEntry() {
  if (!inEntry_) throw std::logic_error("no zip entry is open");
  Central& c = entries_.back();
  if (pieces_) {
    // Finish has to come before the descriptor, which needs the checksum it returns and the
    // complete compressed size.
    c.Crc = pieces_->Finish();
    pieces_.reset();
  } else if (c.Method == static_cast<std::uint16_t>(ZipMethod::Deflate)) {
    c.Crc = Crc32(0, held_.data(), held_.size());
    DeflateInput(held_.data(), held_.size(), Z_FINISH);
    held_.clear();
  }
  WriteDescriptor();
  inEntry_ = false;
}

void ZipWriter::WriteDescriptor() {
  const Central& c = entries_.back();
  // Write checks only the input size; data that does not compress can come out larger than it went
  // in.
  if (!c.Zip64Local && c.CompressedSize >= kMax32) {
    throw std::length_error("zip entry " + c.Name + " passes 4 GiB but was not begun as a large entry");
  }
  Bytes d;
  d.U32(0x08074b50).U32(c.Crc);
  // The descriptor's size fields must be as wide as the local header announced: 8 bytes each for
  // Zip64, 4 otherwise.
  if (c.Zip64Local) {
    d.U64(c.CompressedSize).U64(c.Size);
  } else {
    d.U32(static_cast<std::uint32_t>(c.CompressedSize)).U32(static_cast<std::uint32_t>(c.Size));
  }
  Emit(d.data(), d.size());
}

void ZipWriter::AddEntry(std::string name, std::string_view data, ZipMethod method) {
  BeginEntry(std::move(name), method, data.size() >= kMax32);
  Write(data);
  EndEntry();
}

void ZipWriter::Finish() {
  if (finished_) return;
  if (inEntry_) EndEntry();
  const std::uint64_t cdStart = position_;
  for (const Central& c : entries_) {
    bool bigSize = c.Size >= kMax32, bigComp = c.CompressedSize >= kMax32, bigOffset = c.Offset >= kMax32;
    Bytes extra;
    // The extra field lists only the values that overflow, in this fixed order. An entry of 5 GiB
    // deflated to 1 GiB at offset 0 gets len 8 and just its Size, while the other two stay in
    // their 32-bit fields.
    if (bigSize || bigComp || bigOffset) {
      std::uint16_t len = static_cast<std::uint16_t>(8 * (bigSize + bigComp + bigOffset));
      extra.U16(0x0001).U16(len);
      if (bigSize) extra.U64(c.Size);
      if (bigComp) extra.U64(c.CompressedSize);
      if (bigOffset) extra.U64(c.Offset);
    }
    bool zip64 = c.Zip64Local || extra.size() > 0;
    Bytes h;
    // The 3 in the high byte declares Unix attributes, which makes readers take the upper half of
    // ExternalAttributes as a file mode.
    h.U32(0x02014b50).U16(static_cast<std::uint16_t>((3u << 8) | 45)).U16(zip64 ? 45 : 20);
    h.U16(c.Flags).U16(c.Method).U32(dosDateTime_).U32(c.Crc);
    h.U32(Clamp32(c.CompressedSize)).U32(Clamp32(c.Size));
    h.U16(static_cast<std::uint16_t>(c.Name.size())).U16(static_cast<std::uint16_t>(extra.size()));
    h.U16(0).U16(0).U16(0).U32(c.ExternalAttributes).U32(Clamp32(c.Offset));
    h.Raw(c.Name);
    Emit(h.data(), h.size());
    Emit(extra.data(), extra.size());
  }
  const std::uint64_t cdSize = position_ - cdStart;
  const std::uint64_t count = entries_.size();
  // Any one value that does not fit requires the Zip64 end record and its locator, which must
  // precede the classic end record.
  if (count >= 0xFFFF || cdSize >= kMax32 || cdStart >= kMax32) {
    const std::uint64_t eocd64 = position_;
    Bytes z;
    // 44 is the record's length after its first 12 bytes, the signature and this length field.
    z.U32(0x06064b50).U64(44).U16(45).U16(45).U32(0).U32(0).U64(count).U64(count).U64(cdSize).U64(cdStart);
    z.U32(0x07064b50).U32(0).U64(eocd64).U32(1);
    Emit(z.data(), z.size());
  }
  Bytes e;
  std::uint16_t count16 = count >= 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(count);
  e.U32(0x06054b50).U16(0).U16(0).U16(count16).U16(count16).U32(Clamp32(cdSize)).U32(Clamp32(cdStart)).U16(0);
  Emit(e.data(), e.size());
  Flush();
  finished_ = true;
}

}  // namespace Ruvex::Excel::Formats
