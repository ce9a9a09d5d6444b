#pragma once
// A streaming zip writer: entries are written one after another into a sink,
// each local header followed by its (deflated or stored) data and a data
// descriptor, then the central directory. Zip64 records are written where
// sizes, offsets or the entry count need them; an entry expected to pass 4 GiB
// must say so when it begins, because its local header has to announce it.
// A deflated entry of up to 4 MB goes through one zlib deflater; a longer one
// is deflated whole in pieces on several threads (PieceDeflater), at the
// fastest level by ISA-L, so an entry's first 4 MB are held until it is
// known which.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/PieceDeflater.h"
#include "Ruvex.Excel/Formats/ZipSink.h"

typedef struct z_stream_s z_stream;

namespace Ruvex::Excel::Formats {

enum class ZipMethod { Store = 0, Deflate = 8 };

class ZipWriter {
 public:
  // A regular file readable by everyone, writable by its owner.
  static constexpr std::uint32_t DefaultExternalAttributes = 0100644u << 16;
  // zlib's levels: -1 its default (6), 1 fastest to 9 smallest.
  static constexpr int DefaultDeflateLevel = -1;
  static constexpr int FastestDeflateLevel = 1;
  // 1980-01-01 00:00 as an MS-DOS date and time.
  static constexpr std::uint32_t DosEpoch = (0u << 25) | (1u << 21) | (1u << 16);
  // A deflated entry of more input than this is deflated in pieces from its
  // start; smaller entries come out exactly as one deflater makes them.
  static constexpr std::uint64_t PiecewiseFrom = 4u << 20;

  // MS-DOS date and time stamped on every entry (default 1980-01-01 00:00).
  // Deflated entries use `deflateLevel` (std::invalid_argument outside -1..9).
  explicit ZipWriter(ZipSink& sink, std::uint32_t dosDateTime = DosEpoch, int deflateLevel = DefaultDeflateLevel);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Names must be unique and not empty (std::invalid_argument otherwise).
  void BeginEntry(std::string name, ZipMethod method = ZipMethod::Deflate, bool mayExceed4GiB = false,
                  std::uint32_t externalAttributes = DefaultExternalAttributes);
  void Write(const void* data, std::size_t n);
  void Write(std::string_view data) { Write(data.data(), data.size()); }
  void EndEntry();
  void AddEntry(std::string name, std::string_view data, ZipMethod method = ZipMethod::Deflate);
  // An entry whose data comes already deflated (as another archive stores
  // it), written as it is, with the checksum and inflated size it declares.
  void CopyDeflatedEntry(std::string name, std::uint32_t crc, std::uint64_t size, std::uint64_t compressedSize,
                         ByteSource& deflated, std::uint32_t externalAttributes = DefaultExternalAttributes);

  // Ends the open entry, if any, and writes the central directory. The writer
  // takes no entries afterwards.
  void Finish();

 private:
  struct Central {
    std::string Name;
    std::uint16_t Method;
    std::uint16_t Flags;
    bool Zip64Local;
    std::uint32_t Crc;
    std::uint64_t CompressedSize;
    std::uint64_t Size;
    std::uint64_t Offset;
    std::uint32_t ExternalAttributes;
  };

  void BeginLocal(std::string name, ZipMethod method, bool mayExceed4GiB, std::uint32_t externalAttributes);
  void WriteDescriptor();
  void Emit(const void* data, std::size_t n);
  void Flush();
  void DeflateInput(const void* data, std::size_t n, int flush);
  void StartPieces();

  ZipSink& sink_;
  std::uint32_t dosDateTime_;
  int deflateLevel_;
  std::vector<unsigned char> buffer_;
  std::uint64_t position_ = 0;
  std::vector<Central> entries_;
  std::unordered_set<std::string> names_;
  bool inEntry_ = false;
  bool finished_ = false;
  std::unique_ptr<z_stream> zs_;
  std::vector<unsigned char> zout_;
  std::vector<unsigned char> held_;        // the open entry's input while it is within PiecewiseFrom
  std::unique_ptr<PieceDeflater> pieces_;  // the open entry's deflater once it passes PiecewiseFrom
};

}  // namespace Ruvex::Excel::Formats
