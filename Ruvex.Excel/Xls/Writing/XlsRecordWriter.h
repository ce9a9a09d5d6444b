#pragma once
// Appends records to a BIFF8 stream being written. A body longer than a
// record may hold goes out as the record with the first 8,224 bytes and
// CONTINUE records with the rest, 8,224 bytes each.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Ruvex::Excel::Xls {

class XlsRecordWriter {
 public:
  explicit XlsRecordWriter(std::string& out) : out_(out) {}

  // Returns the offset of the record's header in the stream.
  std::size_t Append(std::uint16_t sid, std::string_view body);
  std::size_t Position() const noexcept { return out_.size(); }
  // Overwrites four bytes of what has been written, little-endian.
  void PatchU32(std::size_t offset, std::uint32_t value);
  void AppendRaw(std::string_view bytes) { out_.append(bytes); }

 private:
  void Header(std::uint16_t sid, std::size_t length);
  std::string& out_;
};

}  // namespace Ruvex::Excel::Xls
