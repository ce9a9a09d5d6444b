/*
 * Supplies the steps that turn a sheet's cells into tokens grouped by row or column: finding a
 * cell's place, sizing the result and making a token from its weights and interned texts. Build
 * hands its token maker to BuildWith, which calls Place first and sets the cross index afterwards.
 */
#include "Ruvex.Core/Comparison/LineBuilder.h"

#include <algorithm>

namespace Ruvex::Core::Comparison {

bool LineBuilder::Place(Axis axis, const Model::Cell& cell, const CrossAxisMap::Side& side, bool mapCross, int& line,
                        int& cross) noexcept {
  line = axis == Axis::Row ? cell.Row() : cell.Column();
  cross = axis == Axis::Row ? cell.Column() : cell.Row();
  // Cells of a cross line without partner take no part.
  if (cross < side.Size() && side.At(cross) == CrossAxisMap::OneSided) return false;
  // From here cross is the ordinal of a pair rather than a sheet index, which makes positions in
  // two sheets comparable; a negative one means no pair.
  if (mapCross) {
    cross = side.At(cross);
    if (cross < 0) return false;
  }
  return true;
}

int LineBuilder::LineCount(Axis axis, const SheetGrid& grid) noexcept {
  const auto& sheet = *grid.Sheet();
  int lines = axis == Axis::Row ? sheet.RowCount() : sheet.ColumnCount();
  // A cell may lie beyond the sheet's stated extent: with 10 rows and a cell in row 14 the count
  // is 15. BuildWith indexes its result by line and relies on this.
  for (const auto& cell : sheet.Cells()) lines = std::max(lines, (axis == Axis::Row ? cell.Row() : cell.Column()) + 1);
  return lines;
}

LineList LineBuilder::Finish(std::vector<std::vector<LineToken>>& buckets, bool contentKeyed) {
  LineList result(buckets.size(), Line::Empty());
  for (std::size_t k = 0; k < buckets.size(); ++k) {
    auto& tokens = buckets[k];
    if (tokens.empty()) continue;
    if (contentKeyed)
      std::sort(tokens.begin(), tokens.end(), [](const LineToken& x, const LineToken& y) {
        return x.ContentId != y.ContentId ? x.ContentId < y.ContentId : x.CrossIndex < y.CrossIndex;
      });
    else
      std::sort(tokens.begin(), tokens.end(),
                [](const LineToken& x, const LineToken& y) { return x.CrossIndex < y.CrossIndex; });
    result[k] = std::make_shared<const Line>(std::move(tokens));
  }
  return result;
}

LineList LineBuilder::Build(Axis axis, Axis /*crossAxis*/, const SheetGrid& grid, const CrossAxisMap::Side& side,
                            bool contentKeyed, const WeightFunction& weight, const InternFunction& intern,
                            bool mapCross, const KeyFunction& key) {
  return BuildWith(axis, grid, side, contentKeyed, mapCross, [&](std::size_t, const Model::Cell& cell) {
    const Weights w = weight(cell);
    LineToken token;
    // Held in a local so that the string_view below stays valid while intern runs.
    std::optional<std::string> explicitKey = key ? key(cell) : std::nullopt;
    token.ContentId = intern(explicitKey ? std::string_view(*explicitKey) : std::string_view(cell.Content()));
    // -1 stands for no comment; an empty comment still goes through intern.
    token.CommentId = cell.Comment() ? intern(*cell.Comment()) : -1;
    token.LinkId = cell.Link() ? intern(*cell.Link()) : -1;
    token.WContent = w.Content, token.WComment = w.Comment, token.WLink = w.Link;
    return token;
  });
}

}  // namespace Ruvex::Core::Comparison
