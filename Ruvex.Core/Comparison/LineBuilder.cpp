#include "Ruvex.Core/Comparison/LineBuilder.h"

#include <algorithm>

namespace Ruvex::Core::Comparison {

namespace {

// Line index and cross index of a cell, or false when the cell is left out.
bool Place(Axis axis, const Model::Cell& cell, const CrossAxisMap::Side& side, bool mapCross, int& line, int& cross) {
  line = axis == Axis::Row ? cell.Row() : cell.Column();
  cross = axis == Axis::Row ? cell.Column() : cell.Row();
  // Cells of a cross line without partner take no part.
  if (cross < side.Size() && side.At(cross) == CrossAxisMap::OneSided) return false;
  if (mapCross) {
    cross = side.At(cross);
    if (cross < 0) return false;
  }
  return true;
}

template <class MakeToken>
LineList BuildLines(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed, bool mapCross,
                    MakeToken makeToken) {
  const auto& sheet = *grid.Sheet();
  const auto& cells = sheet.Cells();
  int lines = axis == Axis::Row ? sheet.RowCount() : sheet.ColumnCount();
  for (const auto& cell : cells) lines = std::max(lines, (axis == Axis::Row ? cell.Row() : cell.Column()) + 1);

  // Two passes: count, then fill buckets of exact size.
  std::vector<int> counts(static_cast<std::size_t>(lines), 0);
  int line = 0, cross = 0;
  for (const auto& cell : cells)
    if (Place(axis, cell, side, mapCross, line, cross)) ++counts[static_cast<std::size_t>(line)];
  std::vector<std::vector<LineToken>> buckets(static_cast<std::size_t>(lines));
  for (std::size_t k = 0; k < buckets.size(); ++k) buckets[k].reserve(static_cast<std::size_t>(counts[k]));
  for (std::size_t k = 0; k < cells.size(); ++k)
    if (Place(axis, cells[k], side, mapCross, line, cross))
      buckets[static_cast<std::size_t>(line)].push_back(makeToken(k, cells[k], cross));

  LineList result(static_cast<std::size_t>(lines), Line::Empty());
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

}  // namespace

LineList LineBuilder::Build(Axis axis, Axis /*crossAxis*/, const SheetGrid& grid, const CrossAxisMap::Side& side,
                            bool contentKeyed, const WeightFunction& weight, const InternFunction& intern,
                            bool mapCross, const KeyFunction& key) {
  return BuildLines(axis, grid, side, contentKeyed, mapCross, [&](std::size_t, const Model::Cell& cell, int cross) {
    const Weights w = weight(cell);
    LineToken token;
    token.CrossIndex = cross;
    std::optional<std::string> explicitKey = key ? key(cell) : std::nullopt;
    token.ContentId = intern(explicitKey ? std::string_view(*explicitKey) : std::string_view(cell.Content()));
    token.CommentId = cell.Comment() ? intern(*cell.Comment()) : -1;
    token.LinkId = cell.Link() ? intern(*cell.Link()) : -1;
    token.WContent = w.Content, token.WComment = w.Comment, token.WLink = w.Link;
    return token;
  });
}

LineList LineBuilder::Build(Axis axis, const SheetGrid& grid, const CrossAxisMap::Side& side, bool contentKeyed,
                            bool mapCross, const std::vector<LineToken>& cellTokens) {
  return BuildLines(axis, grid, side, contentKeyed, mapCross, [&](std::size_t k, const Model::Cell&, int cross) {
    LineToken token = cellTokens[k];
    token.CrossIndex = cross;
    return token;
  });
}

}  // namespace Ruvex::Core::Comparison
