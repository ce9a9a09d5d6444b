#pragma once
// The shared string table of a BIFF8 workbook (SST and its CONTINUE records):
// each string's text and its formatting runs (UTF-16 position and font
// index). Cells refer to the texts instead of copying them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

struct FontRun {
  int Position = 0;  // UTF-16 code units from the start of the text
  int Font = 0;      // BIFF8 font index
};

struct XlsString {
  std::string Text;
  std::vector<FontRun> Runs;
};

class XlsSharedStrings {
 public:
  XlsSharedStrings()
      : strings_(std::make_shared<std::vector<XlsString>>()),
        texts_(std::make_shared<std::vector<Core::Model::Cell::SharedText>>()) {}
  // Reads as many strings as the record holds, at most the count it declares.
  static XlsSharedStrings Read(const BiffRecord& sst);

  std::size_t Size() const noexcept { return strings_->size(); }
  const XlsString& At(std::size_t i) const { return (*strings_)[i]; }
  // The text of string i, one text for all the cells that show it when it
  // is longer than a cell holds itself.
  Core::Model::Cell::SharedText SharedText(std::size_t i) const {
    if (i < texts_->size() && (*texts_)[i]) return (*texts_)[i];
    return Core::Model::Cell::SharedText((*strings_)[i].Text);
  }

 private:
  std::shared_ptr<std::vector<XlsString>> strings_;
  // The long texts' shared forms, made once (none for a short one).
  std::shared_ptr<std::vector<Core::Model::Cell::SharedText>> texts_;
};

// A string of formatted text whose runs follow its characters (SST entries,
// and the rich strings of other records): count, flags, characters, runs.
XlsString ReadRichUnicodeString(class BiffFragments& in);

}  // namespace Ruvex::Excel::Xls
