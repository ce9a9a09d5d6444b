#pragma once
// Format texts a report builder assembles cell by cell, parsed once each.
// A report of many differences uses a few dozen distinct texts.

#include <string>
#include <string_view>
#include <unordered_map>

#include "Ruvex.Excel/Report/CellFormat.h"

namespace Ruvex::Excel::Report {

class FormatCache {
 public:
  const CellFormat& operator()(const std::string& text) {
    auto it = formats_.find(text);
    if (it == formats_.end()) it = formats_.emplace(text, CellFormat::Parse(text)).first;
    return it->second;
  }

 private:
  std::unordered_map<std::string, CellFormat> formats_;
};

}  // namespace Ruvex::Excel::Report
