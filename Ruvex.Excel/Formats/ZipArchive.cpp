/*
 * Opens a zip archive through libzip, lists its entries and streams their bytes under checks. A
 * factory wraps the libzip handle and runs Index, which fills the tables the lookups use. Opening
 * an entry first screens its declared sizes in ReadLimit; the ZipEntryReader then pulls bytes with
 * ReadRaw and, for plain deflate, inflates them with ISA-L. Count enforces the limit during
 * reading, and CheckEnd compares checksum and size once the deflate stream finishes. Readers draw
 * on the archive's handle, so they are to be used while it lives.
 */
#include "Ruvex.Excel/Formats/ZipArchive.h"

#include <isa-l/igzip_lib.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>
#include <vector>

#include "Ruvex.Core/Common/Platform/VectorUpperState.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"

namespace Ruvex::Excel::Formats {

namespace {

// The text belongs to the error object, so it is copied into a string before zip_error_fini
// releases it.
std::string ErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

std::string EntryPath(const ZipEntryInfo& entry) {
  std::string path = entry.Name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// ISA-L with a large input buffer: it inflates a worksheet part more than
// twice as fast as zlib, checksum included, and libzip would inflate through
// small buffers of its own.
struct ZipEntryReader::Inflater {
  static constexpr std::size_t kInput = 1 << 18;
  inflate_state Stream{};
  // Buffers no larger than the entry needs: small parts are many.
  std::unique_ptr<unsigned char[]> Input;
  std::size_t InputSize = 0;
  std::unique_ptr<unsigned char[]> Scratch;  // inflated bytes that are only checked
  std::size_t ScratchSize = 0;
  bool SourceEnded = false;
  bool StreamEnded = false;
  std::uint32_t ExpectedCrc = 0;
  std::uint64_t ExpectedSize = 0;

  // Scratch gets one byte more than the declared size where the clamp allows: an entry of 1,000
  // bytes gets 1,001, so its whole output leaves room over and ReadCompressed can tell that
  // nothing is pending.
  Inflater(std::uint32_t crc, std::uint64_t size, std::uint64_t compressedSize)
      : InputSize(static_cast<std::size_t>(std::clamp<std::uint64_t>(compressedSize, 64, kInput))),
        ScratchSize(static_cast<std::size_t>(std::clamp<std::uint64_t>(size + 1, 64, kInput))),
        ExpectedCrc(crc),
        ExpectedSize(size) {
    isal_inflate_init(&Stream);
    Stream.crc_flag = ISAL_GZIP_NO_HDR;  // raw deflate; the zip checksum of the output kept in Stream.crc
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool Finished() const noexcept { return Stream.block_state == ISAL_BLOCK_FINISH; }
  // Inflates what fits of the input into next_out/avail_out; false on damaged data.
  bool Step() {
    const int rc = isal_inflate(&Stream);
    Core::Common::Platform::VectorUpperState::Clear();
    return rc == ISAL_DECOMP_OK;
  }
};

ZipEntryReader::ZipEntryReader(zip_file_t* file, std::string name, std::uint64_t limit)
    : file_(file), name_(std::move(name)), limit_(limit) {}

ZipEntryReader::ZipEntryReader(zip_file_t* file, std::string name, std::uint64_t limit, Mode mode, std::uint32_t crc,
                               std::uint64_t size, std::uint64_t compressedSize)
    : file_(file), name_(std::move(name)), limit_(limit), mode_(mode) {
  sizeHint_ = mode_ == Mode::CheckedCompressed ? compressedSize : size;
  if (mode_ == Mode::LibzipInflates) return;
  try {
    inflater_ = std::make_unique<Inflater>(crc, size, compressedSize);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the handle it took over is closed
    // here.
    zip_fclose(file_);
    throw;
  }
}

ZipEntryReader::~ZipEntryReader() { zip_fclose(file_); }

void ZipEntryReader::Damaged(int zipError) const {
  throw InvalidDataException("zip entry '" + name_ + "' is damaged: " + ErrorText(zipError));
}

std::size_t ZipEntryReader::ReadRaw(void* buffer, std::size_t n) {
  zip_int64_t got = zip_fread(file_, buffer, n);
  if (got < 0) {
    throw InvalidDataException("zip entry '" + name_ + "' is damaged: " + zip_file_strerror(file_));
  }
  return static_cast<std::size_t>(got);
}

// total_ counts inflated bytes even when the caller receives deflated ones. Where the archive
// declares a size, limit_ is that size, so an entry declared as 1,000 bytes throws once 1,001 have
// been made.
void ZipEntryReader::Count(std::size_t n) {
  total_ += n;
  if (total_ > limit_) {
    throw InvalidDataException("zip entry '" + name_ + "' inflates beyond " + std::to_string(limit_) + " bytes");
  }
}

// Needs total_ to include the last output, so callers run Count first. Excess bytes have already
// thrown there; the size test here catches a stream that ends early.
void ZipEntryReader::CheckEnd() {
  Inflater& z = *inflater_;
  z.StreamEnded = true;
  if (z.Stream.crc != z.ExpectedCrc) Damaged(ZIP_ER_CRC);
  if (total_ != z.ExpectedSize) Damaged(ZIP_ER_INCONS);
}

std::size_t ZipEntryReader::Read(void* buffer, std::size_t n) {
  // Every part of a package is read through here, also by the painters: a
  // cancelled run stops within a block of the part it reads.
  Core::Common::RunCancellation::ThrowIfRequested();
  // A zero-length request returns 0 without being at the end, so a caller that takes 0 as the end
  // must offer room.
  if (n == 0) return 0;
  switch (mode_) {
    case Mode::Inflate:
      return ReadInflated(buffer, n);
    case Mode::CheckedCompressed:
      return ReadCompressed(buffer, n);
    case Mode::LibzipInflates:
      break;
  }
  std::size_t got = ReadRaw(buffer, n);
  Count(got);
  return got;
}

std::size_t ZipEntryReader::ReadInflated(void* buffer, std::size_t n) {
  Inflater& z = *inflater_;
  if (z.StreamEnded) return 0;
  if (!z.Input) z.Input.reset(new unsigned char[z.InputSize]);
  z.Stream.next_out = static_cast<std::uint8_t*>(buffer);
  z.Stream.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
  const std::uint32_t room = z.Stream.avail_out;
  while (z.Stream.avail_out > 0 && !z.Finished()) {
    if (z.Stream.avail_in == 0 && !z.SourceEnded) {
      const std::size_t got = ReadRaw(z.Input.get(), z.InputSize);
      z.SourceEnded = got == 0;
      z.Stream.next_in = z.Input.get();
      z.Stream.avail_in = static_cast<std::uint32_t>(got);
    }
    const std::uint32_t before = z.Stream.avail_out;
    if (!z.Step()) Damaged(ZIP_ER_COMPRESSED_DATA);
    // A call takes all the input it can: with none left and nothing more
    // made, the stream stops short.
    if (z.Stream.avail_in == 0 && z.SourceEnded && z.Stream.avail_out == before && !z.Finished()) {
      Damaged(ZIP_ER_COMPRESSED_DATA);
    }
  }
  const std::size_t produced = room - z.Stream.avail_out;
  Count(produced);
  // When the caller's buffer fills before the stream finishes, this check falls to a later call,
  // so the checksum is sure to be confirmed only once the caller has read on to 0.
  if (z.Finished()) CheckEnd();
  return produced;
}

// The stored bytes land in the caller's buffer and are inflated from there into Scratch, so damage
// found in them throws before they are handed back.
std::size_t ZipEntryReader::ReadCompressed(void* buffer, std::size_t n) {
  Inflater& z = *inflater_;
  const std::size_t got = ReadRaw(buffer, std::min<std::size_t>(n, UINT32_MAX));
  if (got == 0) {
    if (!z.StreamEnded) Damaged(ZIP_ER_COMPRESSED_DATA);
    return 0;
  }
  if (z.StreamEnded) return got;  // bytes after the stream's end pass as stored
  if (!z.Scratch) z.Scratch.reset(new unsigned char[z.ScratchSize]);
  z.Stream.next_in = static_cast<std::uint8_t*>(buffer);
  z.Stream.avail_in = static_cast<std::uint32_t>(got);
  // One block of input can inflate to many times the scratch: 1 MiB of output takes at least four
  // turns through 256 KiB.
  for (;;) {
    z.Stream.next_out = z.Scratch.get();
    z.Stream.avail_out = static_cast<std::uint32_t>(z.ScratchSize);
    if (!z.Step()) Damaged(ZIP_ER_COMPRESSED_DATA);
    Count(z.ScratchSize - z.Stream.avail_out);
    if (z.Finished()) {
      CheckEnd();
      break;
    }
    // Room left over means the inflater has given all it can for this input; a full scratch may
    // leave output pending, so the loop goes round again.
    if (z.Stream.avail_in == 0 && z.Stream.avail_out > 0) break;
  }
  return got;
}

ZipArchive::ZipArchive(zip_t* archive, std::shared_ptr<const std::string> keepAlive)
    : archive_(archive), keepAlive_(std::move(keepAlive)) {}

// The body runs before the members are destroyed, so the bytes in keepAlive_ are still there while
// libzip lets go of the archive.
ZipArchive::~ZipArchive() { zip_discard(archive_); }

std::unique_ptr<ZipArchive> ZipArchive::FromDescriptor(int fd) {
  int error = 0;
  zip_t* archive = zip_fdopen(fd, 0, &error);
  if (!archive) {
    ::close(fd);
    throw InvalidDataException("not a zip archive: " + ErrorText(error));
  }
  // Wrapped before Index runs, so that a throw from there still discards the archive.
  std::unique_ptr<ZipArchive> result(new ZipArchive(archive, nullptr));
  result->Index();
  return result;
}

std::unique_ptr<ZipArchive> ZipArchive::FromBytes(std::shared_ptr<const std::string> bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which it reads in place; the archive therefore
  // keeps `bytes` alive.
  zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
  if (!source) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw InvalidDataException("not a zip archive: " + text);
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw InvalidDataException("not a zip archive: " + text);
  }
  zip_error_fini(&error);
  std::unique_ptr<ZipArchive> result(new ZipArchive(archive, std::move(bytes)));
  result->Index();
  return result;
}

void ZipArchive::Index() {
  zip_int64_t count = zip_get_num_entries(archive_, 0);
  if (count < 0) throw InvalidDataException("not a zip archive");
  entries_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
      continue;  // a deleted or unreadable slot is not an entry
    }
    ZipEntryInfo info;
    info.Name = st.name;
    info.Index = static_cast<std::uint64_t>(i);
    info.SizeKnown = (st.valid & ZIP_STAT_SIZE) != 0;
    info.Size = info.SizeKnown ? st.size : 0;
    info.CompressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    info.Crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    // Size and checksum must be recorded, as our own inflater's output is checked against them.
    info.PlainDeflate = (st.valid & ZIP_STAT_CRC) && (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_METHOD) &&
                        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
                        st.encryption_method == ZIP_EM_NONE;
    if (zip_file_get_external_attributes(archive_, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0) {
      info.ExternalAttributes = attributes;
    }
    // The map holds positions in entries_, which fall behind archive indexes once a slot is
    // skipped: if slot 0 is deleted, slot 1 becomes entries_[0] with Index 1. The first of
    // duplicate names wins, and the name is copied here before the move below.
    exact_.try_emplace(info.Name, entries_.size());
    entries_.push_back(std::move(info));
  }
}

const ZipEntryInfo* ZipArchive::FindExact(std::string_view name) const {
  auto it = exact_.find(std::string(name));
  return it == exact_.end() ? nullptr : &entries_[it->second];
}

// The folded table is built at the first call. An entry "xl\Workbook.xml" is keyed
// "XL/WORKBOOK.XML"; a "\" in `name` itself is not rewritten, so callers pass "/".
const ZipEntryInfo* ZipArchive::FindIgnoringCase(std::string_view name) const {
  if (!folded_) {
    folded_.emplace();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      folded_->try_emplace(Core::Text::ToUpperInvariant(EntryPath(entries_[i])), i);
    }
  }
  auto it = folded_->find(Core::Text::ToUpperInvariant(name));
  return it == folded_->end() ? nullptr : &entries_[it->second];
}

std::uint64_t ZipArchive::ReadLimit(const ZipEntryInfo& entry, std::uint64_t limit) {
  if (!entry.SizeKnown) return limit;
  if (entry.Size > limit) {
    throw InvalidDataException("zip entry '" + entry.Name + "' declares " + std::to_string(entry.Size) +
                               " bytes, more than " + std::to_string(limit));
  }
  // Dividing avoids the overflow that multiplying the compressed size could bring. For 1 GiB the
  // quotient is 5,368,709, so 5,000,000 packed bytes are refused and 6,000,000 pass. An unrecorded
  // compressed size is 0, which refuses any entry this large.
  if (entry.Size > LargeEntryBytes && entry.Size / MaxLargeEntryRatio > entry.CompressedSize) {
    throw InvalidDataException("zip entry '" + entry.Name + "' would inflate " + std::to_string(entry.CompressedSize) +
                               " bytes to " + std::to_string(entry.Size) + " (a zip bomb)");
  }
  // Data past the declared size is damaged: stop there, not at the limit.
  return entry.Size;
}

std::unique_ptr<ZipEntryReader> ZipArchive::Open(const ZipEntryInfo& entry, std::uint64_t limit) const {
  limit = ReadLimit(entry, limit);
  zip_file_t* file = zip_fopen_index(archive_, entry.Index, entry.PlainDeflate ? ZIP_FL_COMPRESSED : 0);
  if (!file) {
    throw InvalidDataException("zip entry '" + entry.Name + "' cannot be opened: " + zip_strerror(archive_));
  }
  if (!entry.PlainDeflate) return std::make_unique<ZipEntryReader>(file, entry.Name, limit);
  return std::make_unique<ZipEntryReader>(file, entry.Name, limit, ZipEntryReader::Mode::Inflate, entry.Crc, entry.Size,
                                          entry.CompressedSize);
}

std::unique_ptr<ZipEntryReader> ZipArchive::OpenCompressed(const ZipEntryInfo& entry, std::uint64_t limit) const {
  if (!entry.PlainDeflate) throw std::invalid_argument("entry: not a plain deflated entry");
  limit = ReadLimit(entry, limit);
  zip_file_t* file = zip_fopen_index(archive_, entry.Index, ZIP_FL_COMPRESSED);
  if (!file) {
    throw InvalidDataException("zip entry '" + entry.Name + "' cannot be opened: " + zip_strerror(archive_));
  }
  return std::make_unique<ZipEntryReader>(file, entry.Name, limit, ZipEntryReader::Mode::CheckedCompressed, entry.Crc,
                                          entry.Size, entry.CompressedSize);
}

std::string ZipArchive::ReadAll(const ZipEntryInfo& entry, std::uint64_t limit) const {
  auto reader = Open(entry, limit);
  std::string data;
  // The declared size is a claim: room beyond 64 MiB is made as data arrives.
  data.resize(static_cast<std::size_t>(std::min<std::uint64_t>({entry.Size, limit, 64ull << 20})));
  std::size_t used = 0;
  for (;;) {
    // A full buffer grows even when the data is complete, as only a read that returns 0 shows the
    // end: under a large limit, 1,000 declared bytes grow to 4,096. The cap of limit + 1 leaves
    // one byte in which the reader can overrun its limit and throw, so Read is not called without
    // room.
    if (used == data.size()) {
      std::uint64_t grown = std::max<std::uint64_t>(data.size() * 2ull, 4096);
      data.resize(static_cast<std::size_t>(std::min<std::uint64_t>(grown, limit + 1)));
    }
    std::size_t got = reader->Read(data.data() + used, data.size() - used);
    if (got == 0) break;
    used += got;
  }
  data.resize(used);
  return data;
}

}  // namespace Ruvex::Excel::Formats
