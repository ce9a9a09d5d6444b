#pragma once
// Sequential little-endian reading of a record body and the CONTINUE bodies
// after it. Unicode strings that cross into a CONTINUE body follow the BIFF8
// rule: the continuation starts with a fresh flag byte telling whether the
// rest of the characters are stored in one byte or two. Reading past the last
// byte raises XlsRecordException.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

class BiffFragments {
 public:
  explicit BiffFragments(const BiffRecord& record) : first_(record.Body), rest_(record.Continues) {
    for (std::string_view fragment : rest_) restLeft_ += fragment.size();
  }
  explicit BiffFragments(std::string_view body) : first_(body) {}

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  double F64();
  void Skip(std::size_t n);
  // n bytes, copied when they straddle a fragment boundary.
  std::string Bytes(std::size_t n);
  // Bytes left in the current fragment and in all fragments.
  std::size_t LeftInFragment() const noexcept { return Current().size() - pos_; }
  std::size_t Left() const noexcept { return Current().size() - pos_ + restLeft_; }
  // True once every byte has been read.
  bool AtEnd() const noexcept { return Left() == 0; }
  // Moves to the start of the next fragment (the rest of this one is dropped).
  bool NextFragment();
  std::size_t FragmentIndex() const noexcept { return index_; }

  // `count` characters, one byte each (Latin-1) or two (UTF-16LE) as
  // `highByte` says, each fragment change bringing its own flag byte; UTF-8.
  std::string Characters(std::size_t count, bool highByte);
  // The same, keeping the UTF-16 code units (for run positions).
  void AppendCharacters(std::u16string& out, std::size_t count, bool highByte);

  // XLUnicodeString: 16-bit count, flag byte, characters (rich and phonetic
  // extras skipped).
  std::string UnicodeString();
  // ShortXLUnicodeString: 8-bit count, flag byte, characters.
  std::string ShortUnicodeString();

 private:
  std::string_view Current() const noexcept { return index_ == 0 ? first_ : rest_[index_ - 1]; }
  void Need(std::size_t n);

  std::string_view first_;
  std::span<const std::string_view> rest_;
  std::size_t index_ = 0;
  std::size_t pos_ = 0;
  // Bytes of the fragments after the current one: a shared string table has
  // hundreds of them, and Left() is asked once per string.
  std::size_t restLeft_ = 0;
};

// Latin-1 bytes to UTF-8.
void AppendLatin1(std::string& out, std::string_view bytes);
// UTF-16LE bytes (an odd last byte ignored) to UTF-8.
std::string Utf16LeToUtf8(std::string_view bytes);

}  // namespace Ruvex::Excel::Xls
