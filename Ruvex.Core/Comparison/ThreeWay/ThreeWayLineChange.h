#pragma once
// One added, deleted or moved row or column of a three-way sheet result, with
// the place of each of its three sides in that side's own sheet.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayStates.h"

namespace Ruvex::Core::Comparison::ThreeWay {

// A line of one side's sheet, or the gap just after it (Index -1 with IsGap:
// the gap before the first line).
struct LinePlace {
  int Index = -1;
  bool IsGap = true;

  static constexpr LinePlace Line(int index) { return {index, false}; }
  static constexpr LinePlace Gap(int after) { return {after, true}; }

  // The order along the sheet: gap before line 0 is 1, line 0 is 2, the gap after it 3, ...
  constexpr std::int64_t Key() const { return (static_cast<std::int64_t>(Index) + 1) * 2 + (IsGap ? 1 : 0); }

  std::string ToString() const;
  friend constexpr bool operator==(const LinePlace&, const LinePlace&) = default;
};

struct ThreeWayLineSide {
  LineState State = LineState::Unchanged;
  LinePlace Place;

  std::string ToString() const;
  friend constexpr bool operator==(const ThreeWayLineSide&, const ThreeWayLineSide&) = default;
};

struct ThreeWayLineChange {
  LineChangeKind Kind = LineChangeKind::Added;
  ThreeWayClass Class = ThreeWayClass::A;
  ThreeWayLineSide O;  // a deletion's or move's O line, or the O gap an addition sits in
  ThreeWayLineSide A;
  ThreeWayLineSide B;

  // 1, but a conflicting addition stands for one line on each side that added.
  int Count() const;

  std::string ToString() const;
  friend constexpr bool operator==(const ThreeWayLineChange&, const ThreeWayLineChange&) = default;
};

}  // namespace Ruvex::Core::Comparison::ThreeWay

template <>
struct std::hash<Ruvex::Core::Comparison::ThreeWay::LinePlace> {
  std::size_t operator()(const Ruvex::Core::Comparison::ThreeWay::LinePlace& p) const noexcept {
    return std::hash<std::int64_t>{}(p.Key());
  }
};
