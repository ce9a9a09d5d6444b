#pragma once
// The Power Query queries of a workbook: the DataMashup item (an XML element
// holding base64 of the binary container) read into one query per member of
// the M section documents, each with its formula lines.
//
// The scanner works on UTF-8 text with byte positions; every delimiter it looks
// for is ASCII, so a position never lands inside a code point.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Ruvex.Core/Model/PowerQuery.h"

namespace Ruvex::Excel {

namespace Formats {
class ByteSource;
}

class PowerQuerySource {
 public:
  using Queries = std::vector<Core::Model::PowerQuery>;

  // None when the item's root is not a DataMashup element, also when such an
  // item is not well-formed (it is not ours). Broken base64 or container data
  // raise CorruptPackageException::QueryDataBroken; a malformed DataMashup
  // item raises XmlParseException; an unknown version or an unreadable section
  // document raises InvalidDataException.
  static std::optional<Queries> TryRead(Formats::ByteSource& xml);
  static std::optional<Queries> TryRead(std::string_view xml);
  static Queries ReadBinary(std::string_view binary);
  static Queries ParseSection(std::string_view text);

  // Scanner steps over a section document; each returns the position after
  // what it skipped.
  static std::size_t SkipTrivia(std::string_view text, std::size_t i);
  static std::size_t ScanToSemicolon(std::string_view text, std::size_t i);
  static std::size_t SkipBracket(std::string_view text, std::size_t i);
  static std::size_t SkipString(std::string_view text, std::size_t i);
  static std::pair<std::string, std::size_t> ReadName(std::string_view text, std::size_t i);
  static bool IsKeywordAt(std::string_view text, std::size_t i, std::string_view keyword);
  static bool At(std::string_view text, std::size_t i, std::string_view word);
  static std::vector<std::string> ToLines(std::string_view expression);
};

}  // namespace Ruvex::Excel
