/*
 * Reads the present values of cells from one sheet of a kept comparison, going back to the
 * workbook rather than to the comparison's result. The request is checked and the side and target
 * are resolved to a path and a sheet name before the workbook is read. The cells that lie in the
 * ranges are then collected, cut to the cap in row and column order, and grouped by row. The tool
 * definition at the end maps the arguments of a call onto the same method.
 */
#include <algorithm>
#include <set>
#include <vector>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Tools/SessionTools.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

namespace {

using Core::Common::UserSideException;

// Both ends of a span are inclusive. This is a plain membership test, so a cell that lies in two
// overlapping ranges is still returned once.
bool InAny(const std::vector<SessionTools::CellRange>& ranges, int row, int column) {
  return std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
    return row >= range.Rows.first && row <= range.Rows.second && column >= range.Columns.first &&
           column <= range.Columns.second;
  });
}

// Cell is borrowed from the loaded sheet, so the sheet has to stay alive until the result is
// built. It is null for an unknown value that has no filled cell.
struct Found {
  std::pair<int, int> Position;  // (row, column), 0-based
  const Core::Model::Cell* Cell;
  bool Unknown;
};

// The map is created with its first entry, so a row without comments, links or hints leaves that
// field unset. Entries are appended without a lookup and keep the order of the calls.
template <class Map>
void Put(std::optional<Map>& map, const std::string& key, const std::string& value) {
  if (!map) map.emplace();
  map->emplace_back(key, value);
}

}  // namespace

Results::ReadCellsResult SessionTools::ReadCells(Sessions::SessionStore& store, const ReadCellsRequest& request) {
  if (!request.Ranges || request.Ranges->empty())
    throw UserSideException("ranges を1つ以上指定してください（例: [\"A150\", \"386\", \"C-F\"]）。");
  const auto session = store.Get(request.ComparisonId);
  // " a " becomes "A" here. The checks below and the target resolvers compare the letter exactly,
  // so they need this form, while the error messages quote the side as written.
  const std::string side = Core::Text::ToUpperInvariant(Core::Text::Trim(request.Side));
  const bool threeWay = session->IsThreeWay() || session->IsThreeWayFolder();
  if (threeWay && side != "O" && side != "A" && side != "B")
    throw UserSideException("side '" + request.Side + "' が不正です（\"O\"・\"A\"・\"B\" のどれか）。");
  if (!threeWay && side != "A" && side != "B")
    throw UserSideException("side '" + request.Side + "' が不正です（\"A\" か \"B\"）。");
  const ReadTarget target =
      threeWay ? ThreeWayReadTarget(*session, request.Target, side) : ResolveReadTarget(*session, request.Target, side);
  std::vector<CellRange> ranges;
  // Parsed before the workbook is read, so a malformed range is refused without loading the sheet.
  for (const std::string& range : *request.Ranges) ranges.push_back(ParseCellRange(range));
  session->RequireSource(target.Path, false);

  Excel::ExcelReader::SheetPtr sheet;
  try {
    sheet = Excel::ExcelReader::ReadSheet(target.Path, target.Sheet, false, store.Password(target.Path));
  } catch (const Excel::SheetNotFoundException& missing) {
    // The target was resolved from what the comparison recorded, but the file is read as it is
    // now, so the sheet may have gone since.
    std::string message = "シート '" + target.Sheet + "' が見つかりません（" + target.Path +
                          "）。元ファイルが変更された可能性があります。";
    if (missing.Candidates() && !missing.Candidates()->empty()) {
      std::string names;
      for (const auto& name : *missing.Candidates()) names += (names.empty() ? "" : ", ") + name;
      message += "候補: " + names;
    }
    throw UserSideException(message);
  }

  // Every position to return, with its cell (none for an unknown value
  // without one); only the first CellCap are put in order, so a whole-sheet
  // range of a large sheet is counted, not sorted.
  std::set<std::pair<int, int>> unknown;
  for (const auto& [row, column] : sheet->UncachedFormulaCells())
    if (InAny(ranges, row, column)) unknown.emplace(row, column);
  std::vector<Found> found;
  std::set<std::pair<int, int>> covered;
  for (const auto& cell : sheet->Cells()) {
    // An empty cell is skipped before it can be marked as covered. If its formula value is
    // unknown, the loop after this one still adds its position, with a null cell.
    if (cell.IsEmpty() || !InAny(ranges, cell.Row(), cell.Column())) continue;
    const std::pair<int, int> position{cell.Row(), cell.Column()};
    const bool isUnknown = unknown.contains(position);
    if (isUnknown) covered.insert(position);
    found.push_back({position, &cell, isUnknown});
  }
  for (const auto& position : unknown)
    if (!covered.contains(position)) found.push_back({position, nullptr, true});
  // Counted before the cut. With 1200 positions and a cap of 500, taken lies 500 entries in, only
  // those are sorted and returned, and the result is marked as truncated.
  const int total = static_cast<int>(found.size());
  const auto taken = found.begin() + std::min(total, CellCap);
  // Pairs compare by row and then by column, so (4, 9) comes before (5, 0). The loop below relies
  // on this order to keep a row together.
  std::partial_sort(found.begin(), taken, found.end(),
                    [](const Found& x, const Found& y) { return x.Position < y.Position; });

  Results::ReadCellsResult result{
      .comparisonId = session->Id, .side = side, .sheet = target.Sheet, .ranges = *request.Ranges};
  for (auto it = found.begin(); it != taken; ++it) {
    const auto [row, column] = it->Position;
    const Core::Model::Cell* cell = it->Cell;
    // Only the last entry is compared, which is enough because the positions are sorted. Row 149
    // here is reported as row 150.
    if (result.rows.empty() || result.rows.back().row != row + 1) result.rows.push_back({.row = row + 1});
    auto& view = result.rows.back();
    const std::string letters = Core::Model::A1::ColumnToLetters(column);
    // A cell can be listed as unknown and still add its content, comment or link below.
    if (it->Unknown) {
      if (!view.unknown) view.unknown.emplace();
      view.unknown->push_back(letters);
    }
    if (!cell) continue;
    if (!cell->Content().empty()) view.cells.emplace_back(letters, cell->Content());
    if (cell->Comment()) Put(view.comments, letters, *cell->Comment());
    if (cell->Link()) Put(view.links, letters, *cell->Link());
    if (cell->LinkTooltip()) Put(view.hints, letters, *cell->LinkTooltip());
  }
  // Exactly 500 cells are a full result, not a truncated one.
  result.truncated = total > CellCap;
  if (result.truncated)
    result.note = "セル数が上限 " + std::to_string(CellCap) + " を超えたため打ち切りました。ranges を狭めてください。";
  else if (total == 0)
    result.note = "指定範囲に値のあるセルはありません。";
  // The flag for sources that had changed on loading belongs to the whole session, so it counts
  // only when the workbook read is itself one of the sources. A workbook inside a compared folder
  // depends on the check of its own path.
  const bool isSource = target.Path == session->SrcA || target.Path == session->SrcB || target.Path == session->SrcO;
  if (session->FileChangedSinceCompare(target.Path) || (session->SourcesChangedWhenLoaded() && isSource)) {
    const std::string changed =
        "このファイルは比較の後に更新されています。返した値は今のファイルの内容で、比較結果（get_"
        "details）とは違う場合が"
        "あります。";
    // The warning goes in front of a note about truncation or an empty result, so neither is lost.
    result.note = result.note ? changed + " " + *result.note : changed;
  }
  return result;
}

ToolDefinition SessionTools::ReadCellsTool() {
  return {.Name = "read_cells",
          .Description = "比較したシートの今のセル値（コメント・リンクも）を範囲で読む。空セルは返さない。",
          .Parameters =
              {{.Name = "comparisonId", .Type = SchemaType::String(), .Description = ToolParameters::ComparisonId},
               {.Name = "side", .Type = SchemaType::String(), .Description = R"("A" か "B"（3-way は "O" も）)"},
               {.Name = "ranges",
                .Type = SchemaType::ArrayOf(SchemaType::String()),
                .Description = R"("A140:I160"・"B5"・"140-160"（行）・"C-F"（列）の配列（和集合）)"},
               {.Name = "target",
                .Type = SchemaType::String().OrNull(),
                .Description = "対象シート（get_details の target と同じ。シート比較は省略）",
                .Default = Json(nullptr)}},
          .Body = [](const ToolCall& call) {
            // Ranges and target are not demanded here. ReadCells refuses missing ranges with an
            // example, and the resolver decides whether the kind of comparison needs a target.
            return McpJsonContext::ToJson(
                ReadCells(call.Services.Store(), {.ComparisonId = call.Arguments.RequiredText("comparisonId"),
                                                  .Side = call.Arguments.RequiredText("side"),
                                                  .Ranges = call.Arguments.Texts("ranges"),
                                                  .Target = call.Arguments.Text("target")}));
          }};
}

}  // namespace Ruvex::Mcp::Tools
