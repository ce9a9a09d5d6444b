#pragma once
// Turns the pins and anti-pins of adjust (rows by 1-based numbers, columns by
// letters) into the engine's 0-based pin maps and anti-pin lists. Only the
// form is checked here; whether pins lie inside the sheet, cross or clash is
// the engine's check when the sheet is compared. Each refusal is a
// UserSideException naming the argument path given last.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/Pins/AntiPin.h"
#include "Ruvex.Core/Comparison/Pins/PinMap.h"
#include "Ruvex.Mcp/Tools/ColumnPinInput.h"
#include "Ruvex.Mcp/Tools/RowPinInput.h"

namespace Ruvex::Mcp {

class PinParse {
 public:
  using RowPinList = std::optional<std::vector<Tools::RowPinInput>>;
  using ColumnPinList = std::optional<std::vector<Tools::ColumnPinInput>>;

  static Core::Comparison::PinMap RowPins(const RowPinList& pins, std::string_view path);
  static Core::Comparison::PinMap ColumnPins(const ColumnPinList& pins, std::string_view path);
  static Core::Comparison::AntiPinList RowAntiPins(const RowPinList& pins, std::string_view path);
  static Core::Comparison::AntiPinList ColumnAntiPins(const ColumnPinList& pins, std::string_view path);
  // 1-based row number to 0-based index.
  static int RowIndex(int row, std::string_view path);
  // Letters (blanks around them allowed, either case) to 0-based index.
  static int ColumnIndex(const std::string& letters, std::string_view path);
};

}  // namespace Ruvex::Mcp
