/*
 * Translates the cell references of a chart formula from one sheet's lines to another's and writes
 * them back in a single spelling. Rewrite drives it: it trims the text, splits it at top-level
 * commas, parses each piece into an Area, maps the area through the SheetMap found for its sheet,
 * and joins the results. The mapping rests on two AxisMap objects per sheet, one for rows and one
 * for columns, held as pointers to const. A piece that fails to parse returns the whole text
 * untouched, while a failed mapping leaves that area on its old coordinates.
 */
#include "Ruvex.Core/Comparison/Objects/ChartReferenceMapper.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Core::Comparison {

namespace {

constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Trims Unicode white space at both ends, whole code points only.
std::string_view Trim(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t next = start;
    if (!u_isUWhiteSpace(static_cast<UChar32>(Text::DecodeNext(s, next)))) break;
    start = next;
  }
  std::size_t end = s.size();
  while (end > start) {
    std::size_t begin = end - 1;  // step back to the start of the last code point
    while (begin > start && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    std::size_t pos = begin;
    const char32_t cp = Text::DecodeNext(s, pos);
    // The decoded code point must end exactly at `end`; otherwise the tail is no whole code point
    // and is kept as it is.
    if (pos != end || !u_isUWhiteSpace(static_cast<UChar32>(cp))) break;
    end = begin;
  }
  return s.substr(start, end - start);
}

bool IsLetter(char32_t cp) { return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_L_MASK) != 0; }
bool IsNumber(char32_t cp) { return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_N_MASK) != 0; }

std::size_t CountLetters(std::string_view s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size() && IsAsciiLetter(s[i])) ++i;
  return i - from;
}
std::size_t CountDigits(std::string_view s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size() && IsAsciiDigit(s[i])) ++i;
  return i - from;
}

// Filling and looking up sheets_ both go through this, so sheet names that differ only in case
// meet in one entry.
std::string Key(std::string_view sheetName) { return Text::ToUpperInvariant(sheetName); }

}  // namespace

// ---- AxisMap ---------------------------------------------------------------

ChartReferenceMapper::AxisMap::AxisMap(const std::vector<std::pair<int, int>>& mapped, int largestIndex)
    : largest_(largestIndex) {
  // Only an index that was really inserted goes into sorted_, so it holds each key of map_ once
  // and map_.at on its elements cannot throw.
  for (const auto& [a, b] : mapped)
    if (map_.try_emplace(a, b).second) sorted_.push_back(a);
  std::sort(sorted_.begin(), sorted_.end());
}

std::size_t ChartReferenceMapper::AxisMap::LowerBound(int x) const {
  return static_cast<std::size_t>(std::lower_bound(sorted_.begin(), sorted_.end(), x) - sorted_.begin());
}

std::optional<int> ChartReferenceMapper::AxisMap::Outside(int x) const {
  if (sorted_.empty()) return std::nullopt;
  const int k0 = sorted_.front(), kN = sorted_.back();
  if (x < k0) {
    // The sum is done in 64 bits so that it cannot overflow before it is clamped to the axis.
    const std::int64_t v = static_cast<std::int64_t>(map_.at(k0)) - (static_cast<std::int64_t>(k0) - x);
    return static_cast<int>(std::max<std::int64_t>(v, 0));
  }
  if (x <= kN) return std::nullopt;
  const std::int64_t v = static_cast<std::int64_t>(map_.at(kN)) + (static_cast<std::int64_t>(x) - kN);
  return static_cast<int>(std::min<std::int64_t>(v, largest_));
}

// An unmapped line between mapped ones has no counterpart and gives nothing; it is not moved to a
// neighbour.
std::optional<int> ChartReferenceMapper::AxisMap::Single(int x) const {
  const auto it = map_.find(x);
  if (it != map_.end()) return it->second;
  return Outside(x);
}

std::optional<std::pair<int, int>> ChartReferenceMapper::AxisMap::Range(int a, int b) const {
  if (sorted_.empty()) return std::nullopt;
  std::optional<int> start = Outside(a);
  if (!start) {
    const std::size_t pos = LowerBound(a);
    if (pos >= sorted_.size() || sorted_[pos] > b) return std::nullopt;
    start = map_.at(sorted_[pos]);
  }
  std::optional<int> end = Outside(b);
  if (!end) {
    // The position equals the number of mapped indexes up to and including b; INT32_MAX is handled
    // apart because b + 1 would overflow.
    const std::size_t pos = b == INT32_MAX ? sorted_.size() : LowerBound(b + 1);
    if (pos == 0 || sorted_[pos - 1] < a) return std::nullopt;
    end = map_.at(sorted_[pos - 1]);
  }
  return std::make_pair(*start, *end);
}

// ---- CellRef and Area --------------------------------------------------------

std::string ChartReferenceMapper::CellRef::ToString() const {
  std::string out;
  if (ColumnAbsolute) out += '$';
  out += Model::A1::ColumnToLetters(Column);
  if (RowAbsolute) out += '$';
  // Rows are stored from 0 and written from 1.
  out += std::to_string(static_cast<long long>(Row) + 1);
  return out;
}

std::optional<ChartReferenceMapper::CellRef> ChartReferenceMapper::Area::ParseCell(std::string_view text) {
  // One cell: optional "$", 1-3 ASCII letters, optional "$", 1-7 ASCII digits, nothing else.
  std::size_t i = 0;
  const bool columnAbsolute = i < text.size() && text[i] == '$';
  if (columnAbsolute) ++i;
  const std::size_t letters = CountLetters(text, i);
  if (letters < 1 || letters > 3) return std::nullopt;
  const std::string_view column = text.substr(i, letters);
  i += letters;
  const bool rowAbsolute = i < text.size() && text[i] == '$';
  if (rowAbsolute) ++i;
  const std::size_t digits = CountDigits(text, i);
  // Seven digits at most keep the number within int, and the digits must reach the end of the
  // text, so "A1x" is refused.
  if (digits < 1 || digits > 7 || i + digits != text.size()) return std::nullopt;
  int number = 0;
  for (std::size_t k = i; k < text.size(); ++k) number = number * 10 + (text[k] - '0');
  // Row 0 does not exist in the written form, so "A0" is no cell.
  if (number - 1 < 0) return std::nullopt;
  return CellRef{number - 1, Model::A1::ColumnFromLetters(Text::ToUpperInvariant(column)), rowAbsolute, columnAbsolute};
}

std::optional<ChartReferenceMapper::Area> ChartReferenceMapper::Area::TryParse(std::string_view reference) {
  Area area;
  std::string_view cells = reference;
  // The last '!' separates sheet and cells, because a quoted sheet name may itself contain one.
  const std::size_t bang = reference.rfind('!');
  if (bang != std::string_view::npos) {
    std::string_view sheet = reference.substr(0, bang);
    cells = reference.substr(bang + 1);
    std::string name;
    // The length test keeps a lone apostrophe from counting as both the opening and the closing
    // quote.
    if (Text::Utf16Length(sheet) > 1 && sheet.front() == '\'' && sheet.back() == '\'') {
      sheet = sheet.substr(1, sheet.size() - 2);
      for (std::size_t k = 0; k < sheet.size(); ++k) {
        name += sheet[k];
        // A doubled apostrophe stands for one: 'It''s' becomes It's. ToString doubles it again.
        if (sheet[k] == '\'' && k + 1 < sheet.size() && sheet[k + 1] == '\'') ++k;
      }
    } else {
      name = sheet;
    }
    // A '[' or ':' in the sheet part points to another workbook or a span of sheets, which a
    // single sheet name cannot express.
    if (name.empty() || name.find('[') != std::string::npos || name.find(':') != std::string::npos) return std::nullopt;
    area.SheetName = std::move(name);
  }
  const std::size_t colon = cells.find(':');
  const std::string_view first = cells.substr(0, colon);
  const auto firstCell = ParseCell(first);
  if (!firstCell) return std::nullopt;
  area.First = *firstCell;
  if (colon != std::string_view::npos) {
    const std::string_view last = cells.substr(colon + 1);
    if (last.find(':') != std::string_view::npos) return std::nullopt;
    const auto lastCell = ParseCell(last);
    if (!lastCell) return std::nullopt;
    area.Last = *lastCell;
  }
  return area;
}

std::string ChartReferenceMapper::Area::ToString() const {
  std::string out;
  if (SheetName) {
    // Quotes are written only where the name needs them, so 'Sheet1'!A1 and Sheet1!A1 end up as
    // the same text.
    if (IsPlainSheetName(*SheetName) && !LooksLikeReference(*SheetName)) {
      out = *SheetName;
    } else {
      out += '\'';
      for (const char c : *SheetName) {
        out += c;
        if (c == '\'') out += '\'';
      }
      out += '\'';
    }
    out += '!';
  }
  out += First.ToString();
  if (Last) {
    out += ':';
    out += Last->ToString();
  }
  return out;
}

std::optional<ChartReferenceMapper::Area> ChartReferenceMapper::Area::MapTo(const Area& area, const SheetMap& map) {
  if (area.Last) {
    // The corners may be written in either order, but Range needs the lower index first. The '$'
    // flags are not swapped along: they stay with the first and last position.
    const auto rows =
        map.Rows->Range(std::min(area.First.Row, area.Last->Row), std::max(area.First.Row, area.Last->Row));
    const auto columns = map.Columns->Range(std::min(area.First.Column, area.Last->Column),
                                            std::max(area.First.Column, area.Last->Column));
    // Both axes must have a counterpart; an area is never mapped on one axis alone.
    if (!rows || !columns) return std::nullopt;
    Area out;
    out.SheetName = map.NameB;
    out.First = CellRef{rows->first, columns->first, area.First.RowAbsolute, area.First.ColumnAbsolute};
    out.Last = CellRef{rows->second, columns->second, area.Last->RowAbsolute, area.Last->ColumnAbsolute};
    return out;
  }
  const auto row = map.Rows->Single(area.First.Row);
  const auto column = map.Columns->Single(area.First.Column);
  if (!row || !column) return std::nullopt;
  Area out;
  out.SheetName = map.NameB;
  out.First = CellRef{*row, *column, area.First.RowAbsolute, area.First.ColumnAbsolute};
  return out;
}

bool ChartReferenceMapper::IsPlainSheetName(std::string_view name) {
  if (name.empty()) return false;
  std::size_t pos = 0;
  const char32_t first = Text::DecodeNext(name, pos);
  // A leading digit or dot makes quotes necessary, although both are accepted later in the name.
  if (first != U'_' && !IsLetter(first)) return false;
  while (pos < name.size()) {
    const char32_t cp = Text::DecodeNext(name, pos);
    if (cp != U'_' && cp != U'.' && !IsLetter(cp) && !IsNumber(cp)) return false;
  }
  return true;
}

// Such names need quotes even though their characters are plain: "Q1" reads as a cell, "R1C1" and
// "RC" as row-and-column notation.
bool ChartReferenceMapper::LooksLikeReference(std::string_view name) {
  // [A-Za-z]{1,3}[0-9]+
  const std::size_t letters = CountLetters(name, 0);
  if (letters >= 1 && letters <= 3) {
    const std::size_t digits = CountDigits(name, letters);
    if (digits >= 1 && letters + digits == name.size()) return true;
  }
  // [Rr][0-9]*[Cc][0-9]*
  if (name.empty() || (name[0] != 'R' && name[0] != 'r')) return false;
  std::size_t i = 1 + CountDigits(name, 1);
  if (i >= name.size() || (name[i] != 'C' && name[i] != 'c')) return false;
  ++i;
  i += CountDigits(name, i);
  return i == name.size();
}

// ---- The mapper ----------------------------------------------------------------

ChartReferenceMapper::ChartReferenceMapper(const std::vector<SheetPair>& pairs) {
  for (const auto& p : pairs) {
    if (!p.Comparison) throw Common::ArgumentNullException("pairs");
    const std::string key = Key(p.NameA);
    // The first pair of a name wins; testing before the insertion also spares building two axis
    // maps that would be thrown away.
    if (sheets_.contains(key)) continue;
    const SheetComparison& c = *p.Comparison;
    sheets_.emplace(
        key, SheetMap{p.NameB, std::make_shared<const AxisMap>(AxisMap::From(*c.RowPairs, *c.MovedRows, LastRow)),
                      std::make_shared<const AxisMap>(AxisMap::From(*c.ColumnPairs, *c.MovedColumns, LastColumn))});
  }
}

ChartReferenceMapper::ChartReferenceMapper(const std::vector<std::pair<std::string, SheetMap>>& sheets) {
  for (const auto& [nameA, map] : sheets) sheets_.try_emplace(Key(nameA), map);
}

const ChartReferenceMapper& ChartReferenceMapper::Empty() {
  // Built on the first call and shared from then on; without sheets, Find returns null for every
  // name.
  static const ChartReferenceMapper empty{std::vector<std::pair<std::string, SheetMap>>{}};
  return empty;
}

// The pointer leads into sheets_, so it must not outlive the mapper.
const ChartReferenceMapper::SheetMap* ChartReferenceMapper::Find(std::string_view sheetA) const {
  if (sheets_.empty()) return nullptr;
  const auto it = sheets_.find(Key(sheetA));
  return it == sheets_.end() ? nullptr : &it->second;
}

std::optional<std::vector<std::string>> ChartReferenceMapper::SplitTopLevel(std::string_view text) {
  std::vector<std::string> pieces;
  std::string current;
  bool quoted = false;
  for (const char c : text) {
    // A doubled apostrophe flips the state twice and so stays inside the quotes. 'A,B'!A1,C1
    // splits into 'A,B'!A1 and C1.
    if (c == '\'') quoted = !quoted;
    if (c == ',' && !quoted) {
      pieces.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (quoted) return std::nullopt;
  // The last piece is added even when empty, so empty text gives one empty piece, which then fails
  // to parse in Rewrite.
  pieces.push_back(std::move(current));
  return pieces;
}

std::optional<std::string> ChartReferenceMapper::Rewrite(const std::optional<std::string>& text, bool mapSheets) const {
  if (!text || text->empty() || (*text)[0] != '=') return text;
  std::string_view body = Trim(std::string_view(*text).substr(1));
  if (body.size() > 1 && body.front() == '(' && body.back() == ')') body = body.substr(1, body.size() - 2);
  const auto pieces = SplitTopLevel(body);
  if (!pieces) return text;
  std::vector<std::string> written;
  written.reserve(pieces->size());
  for (const auto& piece : *pieces) {
    auto area = Area::TryParse(Trim(piece));
    // One unreadable piece leaves the whole text alone, so a result never mixes rewritten and raw
    // pieces.
    if (!area) return text;
    // References without a sheet name are not mapped, since nothing tells which sheet's pairing
    // applies.
    if (mapSheets && area->SheetName) {
      if (const SheetMap* map = Find(*area->SheetName)) {
        if (auto mapped = Area::MapTo(*area, *map)) area = std::move(mapped);
      }
    }
    written.push_back(area->ToString());
  }
  // Parentheses are kept only for several areas: "=(A1)" becomes "=A1", and "=( A1 , B2 )" becomes
  // "=(A1,B2)".
  if (written.size() == 1) return "=" + written.front();
  std::string out = "=(";
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (i > 0) out += ",";
    out += written[i];
  }
  return out + ")";
}

}  // namespace Ruvex::Core::Comparison
