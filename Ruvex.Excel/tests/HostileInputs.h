#pragma once
// Hostile workbooks made on the fly for tests and benchmarks: zip entries that
// inflate far beyond what they declare or what their size suggests, start
// tags with huge numbers of attributes or namespace declarations, and parts
// of millions of tiny items. Large ones cost little to make: a deflated piece
// is repeated (full flushes make every piece stand alone), never inflated here.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel::Testing {

// Raw deflate of `text` ending in a full flush: a piece that can follow any
// other such piece.
inline std::string DeflatedPiece(const std::string& text, bool last = false) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  if (rc != (last ? Z_STREAM_END : Z_OK)) throw std::runtime_error("deflate failed");
  return out;
}

// The deflated stream of head + body repeated `copies` times + tail, with its
// checksum and sizes, streamed without being held whole.
struct RepeatedDeflate {
  std::string Head, Body, Tail;  // deflated pieces
  std::uint64_t Copies = 0;
  std::uint32_t Crc = 0;
  std::uint64_t Size = 0;  // inflated
  std::uint64_t CompressedSize() const { return Head.size() + Body.size() * Copies + Tail.size(); }

  RepeatedDeflate(const std::string& head, const std::string& body, std::uint64_t copies, const std::string& tail)
      : Head(DeflatedPiece(head)), Body(DeflatedPiece(body)), Tail(DeflatedPiece(tail, true)), Copies(copies) {
    Size = head.size() + body.size() * copies + tail.size();
    Crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(head.data()), head.size()));
    // The body's checksum doubled up as often as the copies need.
    std::uint32_t power =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    std::uint64_t powerLength = body.size();
    std::uint32_t bodies = 0;
    std::uint64_t bodiesLength = 0;
    for (std::uint64_t k = copies; k; k >>= 1) {
      if (k & 1) {
        bodies = bodiesLength ? static_cast<std::uint32_t>(crc32_combine64(bodies, power, powerLength)) : power;
        bodiesLength += powerLength;
      }
      power = static_cast<std::uint32_t>(crc32_combine64(power, power, powerLength));
      powerLength *= 2;
    }
    if (bodiesLength) Crc = static_cast<std::uint32_t>(crc32_combine64(Crc, bodies, bodiesLength));
    const std::uint32_t tailCrc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(tail.data()), tail.size()));
    Crc = static_cast<std::uint32_t>(crc32_combine64(Crc, tailCrc, tail.size()));
  }

  class Source final : public Formats::ByteSource {
   public:
    explicit Source(const RepeatedDeflate& d) : d_(d) {}
    std::size_t Read(void* buffer, std::size_t n) override {
      std::size_t done = 0;
      while (done < n) {
        const std::string* piece = Current();
        if (!piece) break;
        const std::size_t k = std::min(n - done, piece->size() - offset_);
        std::memcpy(static_cast<char*>(buffer) + done, piece->data() + offset_, k);
        done += k;
        offset_ += k;
        if (offset_ == piece->size()) {
          offset_ = 0;
          ++index_;
        }
      }
      return done;
    }

   private:
    const std::string* Current() const {
      if (index_ == 0) return &d_.Head;
      if (index_ <= d_.Copies) return &d_.Body;
      if (index_ == d_.Copies + 1) return &d_.Tail;
      return nullptr;
    }
    const RepeatedDeflate& d_;
    std::uint64_t index_ = 0;
    std::size_t offset_ = 0;
  };
};

// A package of `parts` in which `part` is the deflated stream `data`, stored
// with `declaredSize` as its inflated size (the true size when none).
inline std::string PackageWithDeflatedPart(const std::map<std::string, std::string>& parts, const std::string& part,
                                           const RepeatedDeflate& data,
                                           std::optional<std::uint64_t> declaredSize = std::nullopt) {
  Formats::StringSink sink;
  Formats::ZipWriter zip(sink);
  for (const auto& [name, text] : parts) {
    if (name != part) zip.AddEntry(name, text);
  }
  RepeatedDeflate::Source source(data);
  zip.CopyDeflatedEntry(part, data.Crc, declaredSize.value_or(data.Size), data.CompressedSize(), source);
  zip.Finish();
  return sink.Take();
}

// A workbook of one sheet whose worksheet part is `sheet`.
inline std::string PackageWithDeflatedSheet(const RepeatedDeflate& sheet,
                                            std::optional<std::uint64_t> declaredSize = std::nullopt) {
  return PackageWithDeflatedPart(MinimalPackage({{"Sheet1", ""}}), "xl/worksheets/sheet1.xml", sheet, declaredSize);
}

inline const std::string kWorksheetOpen =
    std::string("<worksheet xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheetData>";
inline const std::string kWorksheetClose = "</sheetData></worksheet>";

// A worksheet of blanks inside its sheet data, `bytes` long when inflated.
inline RepeatedDeflate BlankWorksheet(std::uint64_t bytes) {
  const std::string body(1 << 20, ' ');
  return RepeatedDeflate(kWorksheetOpen, body, bytes / body.size(), kWorksheetClose);
}

// A worksheet whose sheet data opens with one row start tag carrying `count`
// namespace declarations (declarations) or attributes.
inline std::string CrowdedTagWorksheet(std::size_t count, bool declarations) {
  std::string tag = "<row r=\"1\"";
  for (std::size_t i = 0; i < count; ++i) {
    tag += declarations ? " xmlns:p" + std::to_string(i) + "=\"urn:p\"" : " a" + std::to_string(i) + "=\"\"";
  }
  tag += "/>";
  return kWorksheetOpen + tag + kWorksheetClose;
}

// Shared strings of `items` empty items (13 bytes each), deflated.
inline RepeatedDeflate TinySharedStrings(std::uint64_t items) {
  std::string body;
  for (int i = 0; i < 4096; ++i) body += "<si><t/></si>";
  return RepeatedDeflate(std::string("<sst xmlns=\"") + kMain + "\">", body, items / 4096, "</sst>");
}

// A worksheet of `rows` rows of 16,384 number cells each, deflated.
inline RepeatedDeflate WideRowsWorksheet(std::uint64_t rows) {
  std::string body = "<row>";
  for (int i = 0; i < 16384; ++i) body += "<c><v>1</v></c>";
  body += "</row>";
  return RepeatedDeflate(kWorksheetOpen, body, rows, kWorksheetClose);
}

}  // namespace Ruvex::Excel::Testing
