/*
 * Tells the two axes of a sheet apart and gives the opposite one or a printable name.
 */
#pragma once

namespace Ruvex::Core::Comparison {

enum class Axis { Row = 0, Column = 1 };

constexpr Axis CrossOf(Axis axis) noexcept { return axis == Axis::Row ? Axis::Column : Axis::Row; }
constexpr const char* ToString(Axis axis) noexcept { return axis == Axis::Row ? "Row" : "Column"; }

}  // namespace Ruvex::Core::Comparison
