// Screens, bounds, work areas and title matching of the macOS window platform:
// pure functions, kept apart from the script runs.

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>
#include "Ruvex.Core/Text/Trim.h"

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.UseCase/Windows/MacWindowPlatform.h"

namespace Ruvex::UseCase {

namespace {

// A number as the invariant rules read it: optional sign, digits with an
// optional decimal point, optional exponent, white space around.
std::optional<double> ParseNumber(std::string_view text) {
  text = Ruvex::Core::Text::TrimAsciiSpace(text);
  // from_chars takes a minus sign but no plus, so the plus is removed here. Without the second
  // test "+-5" would then read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be reached, or "12px" would read as 12. from_chars also accepts "inf" and "nan",
  // which the finite test turns away.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// NaN never equals itself, so a plain comparison would make a frame holding one differ from its
// own copy.
bool SameOrBothNaN(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return Core::Text::ToUpperInvariant(text).starts_with(Core::Text::ToUpperInvariant(prefix));
}

}  // namespace

bool MacWindowPlatform::ScreenFrame::operator==(const ScreenFrame& o) const {
  return SameOrBothNaN(FrameX, o.FrameX) && SameOrBothNaN(FrameY, o.FrameY) &&
         SameOrBothNaN(FrameWidth, o.FrameWidth) && SameOrBothNaN(FrameHeight, o.FrameHeight) &&
         SameOrBothNaN(VisibleX, o.VisibleX) && SameOrBothNaN(VisibleY, o.VisibleY) &&
         SameOrBothNaN(VisibleWidth, o.VisibleWidth) && SameOrBothNaN(VisibleHeight, o.VisibleHeight);
}

std::optional<std::vector<MacWindowPlatform::ScreenFrame>> MacWindowPlatform::ParseScreens(const std::string& json) {
  // With exceptions switched off, bad JSON comes back as a discarded value instead of a throw.
  const auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
  std::vector<ScreenFrame> screens;
  for (const auto& item : doc) {
    if (!item.is_object()) return std::nullopt;
    double values[8];
    // These names and their order must match the keys written by the Screens script and the fields
    // of ScreenFrame. One missing or non-numeric member rejects the whole list.
    const char* names[8] = {"fx", "fy", "fw", "fh", "vx", "vy", "vw", "vh"};
    for (int i = 0; i < 8; ++i) {
      const auto member = item.find(names[i]);
      if (member == item.end() || !member->is_number()) return std::nullopt;
      values[i] = member->get<double>();
    }
    screens.push_back({values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]});
  }
  return screens;
}

std::optional<MacWindowPlatform::Bounds> MacWindowPlatform::ParseBounds(const std::string& text) {
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  while (true) {
    const auto comma = rest.find(',');
    // Empty pieces are skipped, so only the pieces with text count towards the four.
    if (const auto part = Ruvex::Core::Text::TrimAsciiSpace(rest.substr(0, comma)); !part.empty())
      parts.push_back(part);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (parts.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const auto number = ParseNumber(parts[i]);
    if (!number) return std::nullopt;
    v[i] = *number;
  }
  return Bounds{v[0], v[1], v[2], v[3]};
}

// Flips the y axis: the top edge is the primary height less the area's upper edge. With a primary
// height of 900, a visible y of 70 and a height of 800, the top is 900 - 870 = 30.
MacWindowPlatform::WorkArea MacWindowPlatform::ToTopLeft(const ScreenFrame& s, double primaryHeight) {
  return {s.VisibleX, primaryHeight - (s.VisibleY + s.VisibleHeight), s.VisibleWidth, s.VisibleHeight};
}

MacWindowPlatform::WorkArea MacWindowPlatform::PickWorkArea(const std::vector<ScreenFrame>& screens, double x,
                                                            double y) {
  // The first screen is taken as the primary one, so the list must not be empty; Place checks that
  // beforehand.
  const double primaryHeight = screens.front().FrameHeight;
  for (const auto& s : screens) {
    const double top = primaryHeight - (s.FrameY + s.FrameHeight);
    // Left and top edges are inside, right and bottom edges outside, so a point on the border of
    // two adjacent screens belongs to just one. The test uses the full frame, though the result is
    // the visible area.
    if (s.FrameX <= x && x < s.FrameX + s.FrameWidth && top <= y && y < top + s.FrameHeight)
      return ToTopLeft(s, primaryHeight);
  }
  // A point on no screen, as for a window dragged mostly out of view, falls back to the first
  // screen.
  return ToTopLeft(screens.front(), primaryHeight);
}

std::pair<MacWindowPlatform::WorkArea, MacWindowPlatform::WorkArea> MacWindowPlatform::Split(const WorkArea& a) {
  // Rounding down keeps the dividing edge whole, and the right part takes the remainder: a width
  // of 1441 gives 720 and 721, with no gap or overlap.
  const double half = std::floor(a.Width * 0.5);
  return {{a.Left, a.Top, half, a.Height}, {a.Left + half, a.Top, a.Width - half, a.Height}};
}

std::array<MacWindowPlatform::WorkArea, 3> MacWindowPlatform::SplitInThirds(const WorkArea& a) {
  // The last third absorbs what rounding leaves: 1000 gives 333, 333 and 334.
  const double third = std::floor(a.Width / 3);
  return {{{a.Left, a.Top, third, a.Height},
           {a.Left + third, a.Top, third, a.Height},
           {a.Left + 2 * third, a.Top, a.Width - 2 * third, a.Height}}};
}

// A prefix is enough, so text that follows the file name in a window title does no harm. The
// second try drops the extension: "Report.xlsx" also finds a window named "Report".
bool MacWindowPlatform::MatchesTitle(const std::string& windowName, const std::string& title) {
  if (StartsWithIgnoringCase(windowName, title)) return true;
  const auto dot = title.rfind('.');
  const std::string stem = dot == std::string::npos ? title : title.substr(0, dot);
  // For ".profile" the stem is empty, and an empty prefix would match every window.
  return !stem.empty() && stem != title && StartsWithIgnoringCase(windowName, stem);
}

std::string MacWindowPlatform::AppNameOf(const std::string& bundlePath) {
  std::string_view path = bundlePath;
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // Trailing slashes had to go first, or the text after the last slash would be empty.
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
  if (const auto dot = path.rfind('.'); dot != std::string_view::npos) path = path.substr(0, dot);
  return std::string(path);
}

}  // namespace Ruvex::UseCase
