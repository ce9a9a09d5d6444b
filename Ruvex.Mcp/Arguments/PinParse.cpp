/*
 * Converts the row and column pins a caller wrote into 0-based pairs for the comparison. The four
 * list readers share one course: an absent or empty list gives an empty result, each element is
 * checked for the sides it needs, and RowIndex or ColumnIndex converts each side. Pins need both
 * sides and go into a map keyed by the A side, while anti-pins need one side and go into a plain
 * list. The first bad element throws, so no partial result comes back.
 */
#include "Ruvex.Mcp/Arguments/PinParse.h"

#include <map>
#include <stdexcept>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/WhiteSpace.h"

namespace Ruvex::Mcp {

namespace {

using Core::Comparison::AntiPin;
using Core::Comparison::AntiPinList;
using Core::Comparison::PinMap;

// The path is joined directly to the message, so each message brings its own leading blank.
[[noreturn]] void RefusePin(std::string_view path, std::string_view message) {
  throw Core::Common::UserSideException(std::string(path) + std::string(message));
}

}  // namespace

int PinParse::RowIndex(int row, std::string_view path) {
  // Row 1 becomes index 0; zero and negative numbers are refused with the number as given.
  if (row > 0) return row - 1;
  RefusePin(path, " の行番号は 1 以上で指定してください: " + std::to_string(row));
}

int PinParse::ColumnIndex(const std::string& letters, std::string_view path) {
  try {
    // Exceptions of the letter conversion are turned into a refusal that names the argument path
    // and quotes the letters untrimmed, so the caller sees what was sent.
    return Core::Model::A1::ColumnFromLetters(Core::Text::Trim(letters));
  } catch (const std::exception&) {
    // Empty, not letters, or too many letters for a column.
    RefusePin(path, " の列記号として不正です: '" + letters + "'");
  }
}

PinMap PinParse::RowPins(const std::optional<std::vector<Tools::RowPinInput>>& pins, std::string_view path) {
  if (!pins || pins->empty()) return {};
  std::map<int, int> map;
  for (const Tools::RowPinInput& pin : *pins) {
    if (!pin.a || !pin.b)
      RefusePin(path,
                " の各要素には a（A 側行番号）と b（B 側行番号）の両方が必要です（片側のみの指定はアンチピン用）。");
    const int a = RowIndex(*pin.a, path);
    const int b = RowIndex(*pin.b, path);
    // emplace leaves an existing entry alone and reports false, so a second pin for the same A row
    // is refused even when its B row is the same. A B row used twice is not noticed here. The
    // message shows the 1-based number, not the index.
    if (!map.emplace(a, b).second) RefusePin(path, " に A 側 行" + std::to_string(*pin.a) + " が重複しています。");
  }
  return PinMap(std::move(map));
}

PinMap PinParse::ColumnPins(const std::optional<std::vector<Tools::ColumnPinInput>>& pins, std::string_view path) {
  if (!pins || pins->empty()) return {};
  std::map<int, int> map;
  for (const Tools::ColumnPinInput& pin : *pins) {
    if (!pin.a || !pin.b)
      RefusePin(path,
                " の各要素には a（A 側列記号）と b（B 側列記号）の両方が必要です（片側のみの指定はアンチピン用）。");
    const int a = ColumnIndex(*pin.a, path);
    const int b = ColumnIndex(*pin.b, path);
    // Duplicates are found by index, so "c" and " C " collide, and the message shows both as "C".
    if (!map.emplace(a, b).second)
      RefusePin(path, " に A 側 " + Core::Text::ToUpperInvariant(Core::Text::Trim(*pin.a)) + "列 が重複しています。");
  }
  return PinMap(std::move(map));
}

AntiPinList PinParse::RowAntiPins(const std::optional<std::vector<Tools::RowPinInput>>& pins, std::string_view path) {
  if (!pins || pins->empty()) return {};
  std::vector<AntiPin> list;
  list.reserve(pins->size());
  for (const Tools::RowPinInput& pin : *pins) {
    if (!pin.a && !pin.b)
      RefusePin(path,
                " の各要素には a・b の少なくとも一方が必要です（両方＝その対だけ禁止・片方のみ＝その行の全面禁止）。");
    // A side left out stays nullopt, which bans the whole row: a = 3 alone gives (2, none), while
    // a = 3 with b = 5 gives (2, 4) and bans just that pair.
    const std::optional<int> a = pin.a ? std::optional<int>(RowIndex(*pin.a, path)) : std::nullopt;
    const std::optional<int> b = pin.b ? std::optional<int>(RowIndex(*pin.b, path)) : std::nullopt;
    list.emplace_back(a, b);
  }
  return AntiPinList(std::move(list));
}

AntiPinList PinParse::ColumnAntiPins(const std::optional<std::vector<Tools::ColumnPinInput>>& pins,
                                     std::string_view path) {
  if (!pins || pins->empty()) return {};
  std::vector<AntiPin> list;
  list.reserve(pins->size());
  for (const Tools::ColumnPinInput& pin : *pins) {
    if (!pin.a && !pin.b)
      RefusePin(path,
                " の各要素には a・b の少なくとも一方が必要です（両方＝その対だけ禁止・片方のみ＝その列の全面禁止）。");
    const std::optional<int> a = pin.a ? std::optional<int>(ColumnIndex(*pin.a, path)) : std::nullopt;
    const std::optional<int> b = pin.b ? std::optional<int>(ColumnIndex(*pin.b, path)) : std::nullopt;
    // Repeated entries are kept, since a list of bans, unlike a pin map, has no key that must be
    // unique.
    list.emplace_back(a, b);
  }
  return AntiPinList(std::move(list));
}

}  // namespace Ruvex::Mcp
