/*
 * Decodes a shared string record into texts and formatting runs, then makes a shared text for each
 * string too long for a cell to hold inline. Read calls ReadRichUnicodeString entry after entry on
 * one cursor, so an entry has to consume all its bytes, unused phonetic data included, or the next
 * one starts misaligned.
 */
#include "Ruvex.Excel/Xls/Records/XlsSharedStrings.h"

#include <algorithm>

#include "Ruvex.Excel/Xls/Records/BiffFragments.h"

namespace Ruvex::Excel::Xls {

XlsString ReadRichUnicodeString(BiffFragments& in) {
  XlsString s;
  const std::uint16_t count = in.U16();
  const std::uint8_t flags = in.U8();
  std::size_t runs = 0, ext = 0;
  // Both counts stand ahead of the characters, while the data they measure comes after them.
  if (flags & 0x08) runs = in.U16();
  if (flags & 0x04) ext = in.U32();
  s.Text = in.Characters(count, (flags & 0x01) != 0);
  if (runs > 0) {
    if (runs * 4 > in.Left()) throw XlsRecordException("formatting runs pass the end of the shared strings");
    s.Runs.reserve(runs);
    for (std::size_t i = 0; i < runs; ++i) {
      FontRun r;
      r.Position = in.U16();
      r.Font = in.U16();
      s.Runs.push_back(r);
    }
  }
  if (ext > in.Left()) throw XlsRecordException("phonetic data passes the end of the shared strings");
  in.Skip(ext);
  return s;
}

XlsSharedStrings XlsSharedStrings::Read(const BiffRecord& sst) {
  XlsSharedStrings table;
  BiffFragments in(sst);
  in.U32();  // total references
  const std::uint32_t unique = in.U32();
  // Every string takes at least three bytes: a lying count reserves no more.
  table.strings_->reserve(std::min<std::size_t>(unique, in.Left() / 3));
  for (std::uint32_t i = 0; i < unique && !in.AtEnd(); ++i) {
    if (in.LeftInFragment() == 0) in.NextFragment();  // strings may start a new CONTINUE
    table.strings_->push_back(ReadRichUnicodeString(in));
  }
  const std::vector<XlsString>& strings = *table.strings_;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    if (strings[i].Text.size() <= Core::Model::Cell::InlineCapacity) continue;
    // Sized at the first long string; a table of short ones leaves it empty, which SharedText
    // allows for.
    if (table.texts_->empty()) table.texts_->resize(strings.size());
    (*table.texts_)[i] = Core::Model::Cell::SharedText(strings[i].Text);
  }
  return table;
}

}  // namespace Ruvex::Excel::Xls
