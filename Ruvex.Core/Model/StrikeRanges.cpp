/*
 * Converts struck ranges between number pairs and their text form, and applies that form to a
 * text. Normalize writes a canonical string, Parse reads any string leniently, and Decorate parses
 * one and inserts marks. Parse does not sort or merge, so Decorate has to cope with overlaps and
 * ends beyond the text itself.
 */
#include "Ruvex.Core/Model/StrikeRanges.h"

#include <algorithm>

#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Core::Model {

namespace {
void Append(std::string& out, const StrikeRanges::Range& r) {
  if (!out.empty()) out += ',';
  out += std::to_string(r.first);
  out += '-';
  out += std::to_string(r.second);
}
}  // namespace

std::optional<std::string> StrikeRanges::Normalize(std::span<const Range> ranges, int length) {
  if (length <= 0) return std::nullopt;
  std::vector<Range> kept;
  kept.reserve(ranges.size());
  for (auto [start, end] : ranges) {
    start = std::max(start, 0);
    end = std::min(end, length);
    if (start < end) kept.emplace_back(start, end);
  }
  if (kept.empty()) return std::nullopt;
  // Sorting by start lets one pass merge everything. With length 10, the ranges 5-12, 0-3 and 3-4
  // are clamped and sorted to 0-3, 3-4 and 5-10, and come out as "0-4,5-10".
  std::sort(kept.begin(), kept.end());
  std::string out;
  Range current = kept.front();
  for (std::size_t i = 1; i < kept.size(); ++i) {
    if (kept[i].first > current.second) {
      Append(out, current);
      current = kept[i];
    } else {
      current.second = std::max(current.second, kept[i].second);
    }
  }
  Append(out, current);
  return out;
}

std::optional<std::string> StrikeRanges::Whole(int length) {
  if (length <= 0) return std::nullopt;
  return "0-" + std::to_string(length);
}

std::vector<StrikeRanges::Range> StrikeRanges::Parse(std::string_view text) {
  std::vector<Range> result;
  std::size_t pos = 0;
  // pos ends one past the size after the last item. A trailing comma gives one more, empty item,
  // which is skipped for having no dash.
  while (pos <= text.size() && !text.empty()) {
    const std::size_t comma = std::min(text.find(',', pos), text.size());
    const std::string_view item = text.substr(pos, comma - pos);
    pos = comma + 1;
    const std::size_t dash = item.find('-');
    // A leading dash would mean a negative start, so such an item is dropped.
    if (dash == std::string_view::npos || dash == 0) continue;
    const auto start = Common::ParseInt32(item.substr(0, dash));
    const auto end = Common::ParseInt32(item.substr(dash + 1));
    if (!start || !end || *start >= *end) continue;
    result.emplace_back(*start, *end);
  }
  return result;
}

std::string StrikeRanges::Decorate(std::string_view text, std::string_view strikes) {
  const auto ranges = Parse(strikes);
  if (ranges.empty()) return std::string(text);
  const auto length = static_cast<std::int64_t>(Text::Utf16Length(text));
  // Ranges count UTF-16 units but substr counts bytes, so each position is converted before
  // cutting.
  const auto byteAt = [&](std::int64_t units) {
    return Text::ByteOffsetOfUtf16(text, static_cast<std::size_t>(units));
  };
  std::string out;
  out.reserve(text.size() + 4 * ranges.size());
  std::int64_t cursor = 0;
  for (const auto& [start, rawEnd] : ranges) {
    // A range that starts inside one already written is skipped whole: "0-4,2-6" on "abcdef" gives
    // "~~abcd~~ef".
    if (start >= length || start < cursor) continue;
    const std::int64_t end = std::min<std::int64_t>(rawEnd, length);
    out.append(text.substr(byteAt(cursor), byteAt(start) - byteAt(cursor)));
    out += "~~";
    out.append(text.substr(byteAt(start), byteAt(end) - byteAt(start)));
    out += "~~";
    cursor = end;
  }
  out.append(text.substr(byteAt(cursor)));
  return out;
}

}  // namespace Ruvex::Core::Model
