#pragma once
// The binary stream behind a Power Query DataMashup item: a version (0), the
// length of the package parts, the package parts (a zip archive), then
// permissions and metadata that are not read here. In the package parts every
// formulas/*.m entry is an M section document.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Excel::Formats {

// The stream is too short or its package-parts length does not fit it.
class BrokenDataMashupException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MashupDocument {
  std::string EntryName;  // full name in the package parts
  std::string Text;       // UTF-8
};

class DataMashup {
 public:
  static constexpr std::size_t DocumentLimit = 64u << 20;

  // The package parts' bytes. Raises BrokenDataMashupException for fewer than
  // 8 bytes or a length out of range, InvalidDataException for a version other
  // than 0.
  static std::string_view PackageParts(std::string_view binary);

  // The section documents of the package parts in ordinal order of their full
  // names, decoded as UTF-8 unless a byte-order mark says otherwise.
  // InvalidDataException when the parts are no zip archive or an entry is damaged.
  static std::vector<MashupDocument> FormulaDocuments(std::string_view packageParts);

  // Whether a package-parts entry name names a section document.
  static bool IsFormulaDocument(std::string_view entryName);
};

}  // namespace Ruvex::Excel::Formats
