#pragma once
// One window of a spreadsheet application (or Finder), known by the
// application's script name and the window's name as the application reports it.

#include <compare>
#include <cstdint>
#include <set>
#include <string>

namespace Ruvex::UseCase {

struct WindowRef {
  std::string App;
  std::int64_t Handle = 0;  // 0 where windows are addressed by name
  std::string Title;

  auto operator<=>(const WindowRef&) const = default;
  bool operator==(const WindowRef&) const = default;
};

using WindowSet = std::set<WindowRef>;

}  // namespace Ruvex::UseCase
