#pragma once
// XML helpers of the painting tests that look at documents in memory.

#include <string>

#include "Ruvex.Excel/Painting/Package/XmlDom.h"

namespace Ruvex::Excel::PaintTesting {

inline const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The saved document without its XML declaration.
inline std::string Body(const XmlDocument& doc) {
  std::string all = XmlDom::SaveToString(doc);
  return all.substr(all.find("?>") + 2);
}

}  // namespace Ruvex::Excel::PaintTesting
