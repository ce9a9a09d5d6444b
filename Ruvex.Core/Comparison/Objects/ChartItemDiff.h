/*
 * Defines the record for a single difference between two charts, along with its kinds and field
 * flags. The static builders start from Of and fill in only the indexes that suit the kind,
 * leaving the rest absent, so equality and sorting can work on one flat struct.
 */
#pragma once
// One way in which two paired charts differ: which item, and the indexes of the
// series, shapes and data labels involved, in the charts' lists as read.

#include <cstdint>
#include <optional>
#include <string>

namespace Ruvex::Core::Comparison {

// The values matter: chart diffs are ordered by them as a last key.
enum class ChartDiffKind { Changed = 0, OnlyA = 1, OnlyB = 2 };

enum class ChartItemKind {
  Title = 0,
  AxisTitles = 1,
  SeriesOnlyA = 2,
  SeriesOnlyB = 3,
  SeriesChanged = 4,
  ShapeOnlyA = 5,
  ShapeOnlyB = 6,
  ShapeChanged = 7,
  DataLabelOnlyA = 8,
  DataLabelOnlyB = 9,
  DataLabelChanged = 10,
  LabelRangeChanged = 11,
};

// Flags: which fields of a changed series differ.
enum class ChartSeriesFields : std::uint8_t { None = 0, Name = 1, Values = 2, Categories = 4 };

// A scoped enum has no bit operators of its own. Name | Categories gives 1 | 4 = 5.
constexpr ChartSeriesFields operator|(ChartSeriesFields a, ChartSeriesFields b) {
  return static_cast<ChartSeriesFields>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr ChartSeriesFields operator&(ChartSeriesFields a, ChartSeriesFields b) {
  return static_cast<ChartSeriesFields>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
// True if at least one bit is shared, so a combined f asks for any of its fields, and None gives
// false.
constexpr bool HasField(ChartSeriesFields set, ChartSeriesFields f) { return (set & f) != ChartSeriesFields::None; }

struct ChartItemDiff {
  ChartItemKind Kind = ChartItemKind::Title;
  std::optional<int> SeriesA;
  std::optional<int> SeriesB;
  ChartSeriesFields Fields = ChartSeriesFields::None;
  std::optional<int> ShapeA;
  std::optional<int> ShapeB;
  std::optional<int> LabelA;
  std::optional<int> LabelB;

  bool operator==(const ChartItemDiff&) const = default;

  static ChartItemDiff Of(ChartItemKind kind) {
    ChartItemDiff d;
    d.Kind = kind;
    return d;
  }
  // For a one-sided series the index of the other side is nullopt.
  static ChartItemDiff Series(ChartItemKind kind, std::optional<int> a, std::optional<int> b,
                              ChartSeriesFields fields = ChartSeriesFields::None) {
    ChartItemDiff d = Of(kind);
    d.SeriesA = a;
    d.SeriesB = b;
    d.Fields = fields;
    return d;
  }
  static ChartItemDiff Shape(ChartItemKind kind, std::optional<int> a, std::optional<int> b) {
    ChartItemDiff d = Of(kind);
    d.ShapeA = a;
    d.ShapeB = b;
    return d;
  }
  // Both series indexes are plain ints because labels are compared only within a paired series;
  // just the label index can be missing on one side.
  static ChartItemDiff Label(ChartItemKind kind, int seriesA, int seriesB, std::optional<int> a, std::optional<int> b) {
    ChartItemDiff d = Of(kind);
    d.SeriesA = seriesA;
    d.SeriesB = seriesB;
    d.LabelA = a;
    d.LabelB = b;
    return d;
  }
};

const char* ToString(ChartItemKind kind);
std::string ToString(const ChartItemDiff& item);

}  // namespace Ruvex::Core::Comparison
