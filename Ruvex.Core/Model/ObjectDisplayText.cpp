/*
 * Builds the display text of a drawing object from a localized kind label in brackets, a blank and
 * the object's own text. OfWithStrikes returns the struck ranges beside the text and so has to
 * move them past the label, while OfDecorated writes them into the text as marks. Both take the
 * label from Prefix, so the two forms begin alike.
 */
#include "Ruvex.Core/Model/ObjectDisplayText.h"

#include <vector>

#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Core::Model {

using Localization::Loc;

std::string ObjectDisplayText::Prefix(const SheetObject& obj) {
  const char* key;
  switch (obj.Kind()) {
    case SheetObjectKind::Shape:
      key = "ObjKind.Shape";
      break;
    case SheetObjectKind::Connector:
      key = "ObjKind.Connector";
      break;
    case SheetObjectKind::Picture:
      key = "ObjKind.Picture";
      break;
    default:
      key = "ObjKind.SmartArt";
      break;
  }
  std::string prefix = "[";  // appended: GCC 12 warns falsely on a literal plus a string
  prefix += Loc::Get(key);
  prefix += ']';
  return prefix;
}

std::pair<std::string, std::optional<std::string>> ObjectDisplayText::OfWithStrikes(const SheetObject& obj) {
  const std::string prefix = Prefix(obj);
  // Without text the label stands alone, with no trailing blank.
  if (obj.Text().empty()) return {prefix, std::nullopt};
  std::string text = prefix + " " + obj.Text();
  if (!obj.Strikes()) return {std::move(text), std::nullopt};
  // Shift the ranges by the prefix and its blank, counted in UTF-16 units.
  const long long shift = static_cast<long long>(Text::Utf16Length(prefix)) + 1;
  std::vector<StrikeRanges::Range> ranges;
  // Sums are 64-bit because a parsed end may lie near INT32_MAX. With a label of 7 units the shift
  // is 8, so "0-3" becomes 8 to 11.
  for (const auto& [start, end] : StrikeRanges::Parse(*obj.Strikes())) {
    // Ranges before the object's text must not mark the prefix.
    const long long s = (start < 0 ? 0 : start) + shift, e = static_cast<long long>(end) + shift;
    if (s > INT32_MAX) continue;
    ranges.emplace_back(static_cast<int>(s), static_cast<int>(e > INT32_MAX ? INT32_MAX : e));
  }
  const auto length = static_cast<long long>(Text::Utf16Length(text));
  auto strikes = StrikeRanges::Normalize(ranges, length > INT32_MAX ? INT32_MAX : static_cast<int>(length));
  return {std::move(text), std::move(strikes)};
}

std::string ObjectDisplayText::OfDecorated(const SheetObject& obj) {
  // Decorate sees the object's text before the label is added, so its ranges need no shift.
  if (obj.Text().empty() || !obj.Strikes()) return OfWithStrikes(obj).first;
  return Prefix(obj) + " " + StrikeRanges::Decorate(obj.Text(), *obj.Strikes());
}

}  // namespace Ruvex::Core::Model
