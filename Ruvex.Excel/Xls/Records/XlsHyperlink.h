#pragma once
// What the comparison keeps of a BIFF8 HLINK record (the hyperlink of a cell
// range) and of its HLINKTOOLTIP: the range, the link's target (a URL, a file
// path with its parent-folder steps, or a moniker saved as text), the location
// inside the workbook, and the tooltip. A walk that runs off the end of the
// bytes gives no target.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Excel::Xls {

struct XlsCellRange {
  int FirstRow = 0, LastRow = 0, FirstColumn = 0, LastColumn = 0;
  bool Contains(int row, int column) const noexcept {
    return FirstRow <= row && row <= LastRow && FirstColumn <= column && column <= LastColumn;
  }
};

struct XlsHyperlink {
  XlsCellRange Range;
  std::optional<std::string> Target;
  std::string Location;  // cut at its first NUL

  // The target, "#" and the location, or whichever of them there is.
  std::string Link() const;
  // body: the HLINK record body. Raises XlsRecordException when it holds no range.
  static XlsHyperlink Parse(std::string_view body);
};

struct XlsTooltip {
  XlsCellRange Range;
  std::string Text;
  // serialized: the whole record, header included; none without text.
  static std::optional<XlsTooltip> Parse(std::string_view serialized);
};

// UTF-16LE bytes (an odd last byte ignored) cut at the first NUL.
std::string NullTerminated(std::string_view bytes);

}  // namespace Ruvex::Excel::Xls
