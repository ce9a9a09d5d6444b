/*
 * Turns a finished three-way comparison into the payload handed back to the client. The book and
 * folder entry points each supply a mark and a callback that renders their text; a shared template
 * fills the fields common to both payload types, and the entry point then adds what differs. Rows,
 * paths and options are taken from the session, so it must be filled in before either is called.
 */
#include "Ruvex.Mcp/Results/ThreeWayResultBuilder.h"

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Mcp/Results/ResultBuilder.h"
#include "Ruvex.Mcp/Results/SessionRows.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"

namespace Ruvex::Mcp::Results {

namespace {

using Sessions::ComparisonSession;
using UseCase::ComparisonKind;
using UseCase::ThreeWayCliText;
namespace ThreeWay = Core::Comparison::ThreeWay;

// Fills what both payloads share; `text` renders the report when the mark differs.
template <class Result, class Text>
Result Build(ComparisonSession& session, const ThreeWay::ThreeWayMark& mark, const Text& text, bool folder) {
  const auto rows = SessionRows::Of(session);
  const auto conflicts = SessionRows::Conflicts(*rows);
  Result result;
  result.comparisonId = session.Id;
  result.hasDiff = mark.Any();
  result.hasConflict = mark.IsConflict();
  result.counts = SessionRows::Counts(*rows, true);
  // With 51 conflict rows, 50 are listed and the truncated flag is set; with exactly 50 the flag
  // stays absent rather than becoming false.
  const std::size_t listed = std::min<std::size_t>(conflicts.size(), ThreeWayResultBuilder::ConflictLimit);
  for (std::size_t i = 0; i < listed; ++i) {
    const auto& row = *conflicts[i];
    result.conflicts.push_back(RowView::From(row, row.mark ? SessionRows::MarkText(*row.mark) : std::string()));
  }
  const bool truncated = conflicts.size() > static_cast<std::size_t>(ThreeWayResultBuilder::ConflictLimit);
  if (truncated) result.conflictsTruncated = true;
  // The callback runs only for a differing mark, so no report is rendered just to be thrown away.
  result.diffText = result.hasDiff ? ResultBuilder::Cap(text()) : std::string();
  result.outputPaths = session.OutputPaths;
  result.reportPath = session.ReportPath;
  // The note gets the full number of conflict rows, not the number listed. The last argument
  // singles out a book whose mark conflicts although no row does, which would otherwise look
  // contradictory to the reader; folder runs never set it.
  result.note = ThreeWayResultBuilder::Note(session, static_cast<int>(conflicts.size()), truncated, folder,
                                            !folder && result.hasConflict && conflicts.empty());
  result.effectiveSettings =
      EffectiveSettingsView::From(session.Options ? *session.Options : Core::Comparison::ComparisonOptions::Default());
  result.notices = ResultBuilder::Notices(session);
  return result;
}

}  // namespace

ThreeWayCompareResult ThreeWayResultBuilder::For(ComparisonSession& session,
                                                 const ThreeWay::ThreeWayBookComparison& book) {
  const bool sheet = session.Kind == ComparisonKind::Sheet3;
  // The lambda captures by reference, which holds because Build calls it before returning.
  auto result = Build<ThreeWayCompareResult>(
      session, ThreeWay::ThreeWayMarks::Of(book),
      [&] { return sheet ? ThreeWayCliText::RenderSheet(book) : ThreeWayCliText::RenderBook(book, false); }, false);
  result.kind = sheet ? "sheet3" : "workbook3";
  result.twoWay = session.TwoWay;
  return result;
}

ThreeWayFolderCompareResult ThreeWayResultBuilder::ForFolder(ComparisonSession& session,
                                                             const ThreeWay::ThreeWayTreeComparison& tree) {
  const bool recursive = session.Kind == ComparisonKind::Tree3;
  auto result = Build<ThreeWayFolderCompareResult>(
      session, ThreeWay::ThreeWayMarks::Of(tree),
      [&] {
        if (!recursive) return ThreeWayCliText::RenderFolder(tree, false);
        return ThreeWayCliText::RenderTree(tree, session.SrcO.value_or("/"), session.SrcA.value_or("/"),
                                           session.SrcB.value_or("/"), false);
      },
      true);
  result.kind = recursive ? "tree3" : "folder3";
  return result;
}

// Appends its pieces in a fixed order: fork, truncation, conflict without rows, how to read the
// details, next steps. The first three are conditional and can be combined. With 73 conflict rows
// the text says that 73 exist and the first 50 are listed, and gives offset 50 for reading on.
std::string ThreeWayResultBuilder::Note(const ComparisonSession& session, int conflictRows, bool truncated, bool folder,
                                        bool conflictWithoutRows) {
  const std::string limit = std::to_string(ConflictLimit);
  std::string note;
  if (session.ParentId)
    note += "これは新しい比較 " + session.Id + "（" + *session.ParentId + " からフォーク）。前の比較 " +
            *session.ParentId + " はそのまま残っています。";
  if (truncated)
    note += "競合は全部で " + std::to_string(conflictRows) + " 行あり、最初の " + limit +
            " 行だけを conflicts に載せました。続きは get_details(comparisonId, filter:\"conflict\", offset:" + limit +
            ") で読めます。";
  if (conflictWithoutRows)
    note +=
        "conflicts は空ですが hasConflict は true です。A と B "
        "がブックの別々の部分（別々のシートなど）を変更しているため、競合の印が付いた行は無く、ブックの競合（シート・"
        "ブックの競合）になります。";
  note +=
      "詳細は get_details(comparisonId) で行を読めます（target "
      "省略＝フォルダ・ブック・シートなどの行、target＝その行の "
      "path でその下の行すべて。filter:\"conflict\" で競合だけ・kinds で行の種類を絞る・offset/limit で順に読む）。";
  if (folder) {
    note +=
        "O・A・B の出力のフォルダと比較結果レポートは open_in_excel(comparisonId) "
        "で開けます。行・列の対応の深掘りや重み・ピンの調整は、そのブックの 3 つのパスで compare_workbooks_3way "
        "を実行し、返った twoWay の比較ID で行えます。";
  } else {
    note += "着色ブック（O・A・B）と比較結果レポートは open_in_excel(comparisonId) で開けます。";
    // Row and column alignment is examined on the two-way halves, so this advice appears only when
    // the session has kept their IDs.
    if (session.TwoWay)
      note += "行・列の対応の深掘り（scope \"alignment\"・\"scores\"・\"matched\"）や重み・ピンの調整は、O⇔A の比較 " +
              session.TwoWay->oa.value_or("") + "・O⇔B の比較 " + session.TwoWay->ob.value_or("") +
              " に対して 2-way の道具で行えます。";
  }
  return note;
}

}  // namespace Ruvex::Mcp::Results
