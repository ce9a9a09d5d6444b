#pragma once
// The shared strings of a package, read once per book, indexed by position.

#include <cstdint>
#include <vector>

#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Ooxml/RichText.h"

namespace Ruvex::Excel {

class SharedStringTable {
 public:
  // The part named by the workbook part's "sharedStrings" relationship, else
  // xl/sharedStrings.xml; empty when the package has neither.
  static std::vector<RichText> Read(const ZipArchive& archive, const std::string& workbookPart);
  // The strings of one part's bytes (streamed, one `si` at a time).
  // `partSize`, the part's inflated size when known, bounds the room reserved
  // up front for the count of strings the part announces.
  static std::vector<RichText> Parse(Formats::ByteSource& source, std::uint64_t partSize = 0);
  // Each string past a cell's inline room as a text of its own, by index
  // (null for the short ones; empty when all are short): cells that show one
  // keep it alive alone, where a reference into the table would keep every
  // string of the book for as long as any such cell lives.
  static std::vector<Core::Model::Cell::SharedText> LongTexts(const std::vector<RichText>& strings);
  // The long string at `index` as cells hold it: its text from `longTexts`,
  // else a copy of its own.
  static Core::Model::Cell::SharedText LongText(const std::vector<RichText>& strings,
                                                const std::vector<Core::Model::Cell::SharedText>& longTexts,
                                                std::size_t index);
};

}  // namespace Ruvex::Excel
