#pragma once
// One machine-readable row of a comparison result: what the item is, where it
// lies ("/"-joined path of its containers), how it looks on each side and how
// it was classified. The rows of a result come in document order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.UseCase/Results/RowSide.h"
#include "Ruvex.UseCase/Results/StoredMark.h"

namespace Ruvex::UseCase {

struct ComparisonRow {
  std::string kind;  // "folder", "book", "sheet", "row", "cell", ...
  std::string path;
  std::optional<RowSide> o;  // three-way rows only
  std::optional<RowSide> a;
  std::optional<RowSide> b;
  std::optional<StoredMark> mark;
  std::optional<std::vector<std::string>> unreadable;  // side letters; absent rather than empty
  OptionalText error;
  // Nesting in the result tree; set by the row builder, never stored.
  int Depth = 0;

  // The path segment a container row adds: "macro:Module1" for the kinds
  // "macro" and "query", the bare name for every other kind.
  static std::string Segment(std::string_view kind, std::string_view name);

  friend bool operator==(const ComparisonRow&, const ComparisonRow&) = default;
};

}  // namespace Ruvex::UseCase
