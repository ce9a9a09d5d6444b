/*
 * Fixes, record by record, which keys reach the JSON text and in what order. Each Write overload
 * opens an object through Members, chains its Add calls and closes the object with End. Add calls
 * back into McpJsonContext::Write for a value that is present, so the type of the member picks the
 * next overload, and nested records and lists descend that way to the scalar writers. The
 * functions share only the JsonWriter passed in, whose begin and end calls must stay balanced.
 * Keys are string literals, so renaming a C++ member does not rename its key.
 */
#include "Ruvex.Mcp/Results/McpJsonContext.h"

namespace Ruvex::Mcp {

using UseCase::JsonWriter;

void McpJsonContext::Write(JsonWriter& out, const UseCase::RowSide& side) {
  // The temporary Members lives until the end of this full expression, which is why the chained
  // references stay valid; one kept in a variable past the semicolon would dangle. End has to
  // close the chain, because Members has no destructor that closes the object.
  Members(out)
      .Add("name", side.name)
      .Add("at", side.at)
      .Add("gap", side.gap)
      .Add("value", side.value)
      .Add("unknown", side.unknown)
      .Add("absent", side.absent)
      .Add("link", side.link)
      .Add("hint", side.hint)
      .Add("strike", side.strike)
      .Add("type", side.type)
      .Add("element", side.element)
      .Add("refersTo", side.refersTo)
      .Add("values", side.values)
      .Add("categories", side.categories)
      .End();
}

void McpJsonContext::Write(JsonWriter& out, const UseCase::AxisAlignment& axis) {
  Members(out)
      .Add("countA", axis.countA)
      .Add("countB", axis.countB)
      .Add("matched", axis.matched)
      .Add("movedAtoB", axis.movedAtoB)
      .Add("surplusA", axis.surplusA)
      .Add("surplusB", axis.surplusB)
      .End();
}

void McpJsonContext::Write(JsonWriter& out, const UseCase::MovePair& move) {
  Members(out).Add("a", move.a).Add("b", move.b).End();
}

void McpJsonContext::Write(JsonWriter& out, const UseCase::LineScoreView& score) {
  Members(out).Add("a", score.a).Add("b", score.b).Add("agree", score.agree).Add("diff", score.diff).End();
}

// Also reached from the three-way payload below, through the optional "twoWay" member, so these
// two keys appear there one level down.
void McpJsonContext::Write(JsonWriter& out, const UseCase::TwoWayIds& ids) {
  Members(out).Add("oa", ids.oa).Add("ob", ids.ob).End();
}

void McpJsonContext::Write(JsonWriter& out, const Results::KindCount& count) {
  Members(out)
      .Add("compared", count.compared)
      .Add("changed", count.changed)
      .Add("conflict", count.conflict)
      .Add("unreadable", count.unreadable)
      .End();
}

// "hasMore" is written as stored and not worked out here, so whoever fills the record has to keep
// it in step. With offset 20, limit 20, returned 5 and total 25 it should hold false, as 20 + 5 is
// not below 25. Zeros and false are written too, since none of these members is optional.
void McpJsonContext::Write(JsonWriter& out, const Results::PageInfo& page) {
  Members(out)
      .Add("offset", page.offset)
      .Add("limit", page.limit)
      .Add("returned", page.returned)
      .Add("total", page.total)
      .Add("hasMore", page.hasMore)
      .End();
}

void McpJsonContext::Write(JsonWriter& out, const Results::SheetScoresView& scores) {
  Members(out)
      .Add("matchedRows", scores.matchedRows)
      .Add("matchedColumns", scores.matchedColumns)
      .Add("weakestRows", scores.weakestRows)
      .Add("weakestColumns", scores.weakestColumns)
      .End();
}

// One chain serves both shapes of mark, because an unset optional adds no key. A two-way mark that
// only differs in content comes out as {"content":"differs"}, with no trace of the three-way
// members. A stored false would still be written, so flags meant to show only when true must be
// left unset otherwise.
void McpJsonContext::Write(JsonWriter& out, const Results::MarkView& mark) {
  Members(out)
      .Add("content", mark.content)
      .Add("naming", mark.naming)
      .Add("a", mark.a)
      .Add("aRenamed", mark.aRenamed)
      .Add("b", mark.b)
      .Add("bRenamed", mark.bRenamed)
      .Add("relation", mark.relation)
      .Add("renameRelation", mark.renameRelation)
      .Add("conflict", mark.conflict)
      .Add("hasConflicts", mark.hasConflicts)
      .Add("uncertain", mark.uncertain)
      .End();
}

// The mark goes out twice when both members are set: as the structured object under "mark",
// through the MarkView overload, and under "markText".
void McpJsonContext::Write(JsonWriter& out, const Results::RowView& row) {
  Members(out)
      .Add("kind", row.kind)
      .Add("path", row.path)
      .Add("o", row.o)
      .Add("a", row.a)
      .Add("b", row.b)
      .Add("mark", row.mark)
      .Add("markText", row.markText)
      .Add("unreadable", row.unreadable)
      .Add("error", row.error)
      .End();
}

void McpJsonContext::Write(JsonWriter& out, const Results::RowsResult& result) {
  Members(out)
      .Add("comparisonId", result.comparisonId)
      .Add("scope", result.scope)
      .Add("target", result.target)
      .Add("filter", result.filter)
      .Add("rows", result.rows)
      .Add("page", result.page)
      .Add("warning", result.warning)
      .End();
}

void McpJsonContext::Write(JsonWriter& out, const Results::AlignmentResult& result) {
  Members(out)
      .Add("comparisonId", result.comparisonId)
      .Add("nameA", result.nameA)
      .Add("nameB", result.nameB)
      .Add("state", result.state)
      .Add("rows", result.rows)
      .Add("columns", result.columns)
      .Add("warning", result.warning)
      .End();
}

void McpJsonContext::Write(JsonWriter& out, const Results::ScoresPage& page) {
  Members(out).Add("rows", page.rows).Add("columns", page.columns).End();
}

void McpJsonContext::Write(JsonWriter& out, const Results::ScoresResult& result) {
  Members(out)
      .Add("comparisonId", result.comparisonId)
      .Add("nameA", result.nameA)
      .Add("nameB", result.nameB)
      .Add("scores", result.scores)
      .Add("page", result.page)
      .Add("warning", result.warning)
      .End();
}

// Both labels are plain strings, so "a" and "b" are both written even when one is empty.
void McpJsonContext::Write(JsonWriter& out, const Results::MatchedPair& pair) {
  Members(out).Add("a", pair.a).Add("b", pair.b).End();
}

// Both lists are plain vectors and are written even when empty. If row 5 was asked for and has no
// partner, the result is {"resolved":[],"unmatched":["5"]}, assuming its label is "5".
void McpJsonContext::Write(JsonWriter& out, const Results::MatchedAxis& axis) {
  Members(out).Add("resolved", axis.resolved).Add("unmatched", axis.unmatched).End();
}

// "rows" and "columns" are optional axes, so a reader can tell an axis that was not asked for (no
// key) from one that was asked for without success (an object with an empty "resolved").
void McpJsonContext::Write(JsonWriter& out, const Results::MatchedResult& result) {
  Members(out)
      .Add("comparisonId", result.comparisonId)
      .Add("nameA", result.nameA)
      .Add("nameB", result.nameB)
      .Add("rows", result.rows)
      .Add("columns", result.columns)
      .Add("warning", result.warning)
      .End();
}

// The cell maps become objects keyed by column letters, with the values as JSON strings. A row 3
// holding only 12 in column B gives {"row":3,"cells":{"B":"12"}}. An optional map that is set but
// empty would still show as {}, so it must stay unset to disappear.
void McpJsonContext::Write(JsonWriter& out, const Results::RowCellsView& row) {
  Members(out)
      .Add("row", row.row)
      .Add("cells", row.cells)
      .Add("comments", row.comments)
      .Add("links", row.links)
      .Add("hints", row.hints)
      .Add("unknown", row.unknown)
      .End();
}

// "truncated" is a plain bool and is written as false too, so a reader need not infer completeness
// from a missing key.
void McpJsonContext::Write(JsonWriter& out, const Results::ReadCellsResult& result) {
  Members(out)
      .Add("comparisonId", result.comparisonId)
      .Add("side", result.side)
      .Add("sheet", result.sheet)
      .Add("ranges", result.ranges)
      .Add("rows", result.rows)
      .Add("truncated", result.truncated)
      .Add("note", result.note)
      .End();
}

void McpJsonContext::Write(JsonWriter& out, const Results::WeightsView& weights) {
  Members(out)
      .Add("columnWeightsA", weights.columnWeightsA)
      .Add("columnWeightsB", weights.columnWeightsB)
      .Add("rowWeightsA", weights.rowWeightsA)
      .Add("rowWeightsB", weights.rowWeightsB)
      .End();
}

// PinsView::From leaves a list unset when it has no entries, so an empty array does not appear for
// views built there.
void McpJsonContext::Write(JsonWriter& out, const Results::PinsView& pins) {
  Members(out)
      .Add("rowPins", pins.rowPins)
      .Add("colPins", pins.colPins)
      .Add("rowAntiPins", pins.rowAntiPins)
      .Add("colAntiPins", pins.colAntiPins)
      .End();
}

void McpJsonContext::Write(JsonWriter& out, const Results::EffectiveSettingsView& settings) {
  Members(out)
      .Add("considerRowGaps", settings.considerRowGaps)
      .Add("considerColumnGaps", settings.considerColumnGaps)
      .Add("useRarityWeight", settings.useRarityWeight)
      .Add("compareByFormula", settings.compareByFormula)
      .Add("enableFuzzyNameMatching", settings.enableFuzzyNameMatching)
      .Add("detectMoves", settings.detectMoves)
      .Add("maxRcIterations", settings.maxRcIterations)
      .Add("moveFloor", settings.moveFloor)
      .Add("moveOpenCost", settings.moveOpenCost)
      .Add("weights", settings.weights)
      .Add("sheetWeights", settings.sheetWeights)
      .Add("pins", settings.pins)
      .Add("sheetPins", settings.sheetPins)
      .Add("compareExtras", settings.compareExtras)
      .End();
}

// "scores" and "notices" depend on how the result was built: ResultBuilder passes scores for a
// sheet comparison and none for workbooks, folders or trees, and it leaves the notices unset when
// there are none.
void McpJsonContext::Write(JsonWriter& out, const Results::CompareResult& result) {
  Members(out)
      .Add("comparisonId", result.comparisonId)
      .Add("kind", result.kind)
      .Add("hasDiff", result.hasDiff)
      .Add("counts", result.counts)
      .Add("diffText", result.diffText)
      .Add("outputPaths", result.outputPaths)
      .Add("reportPath", result.reportPath)
      .Add("note", result.note)
      .Add("scores", result.scores)
      .Add("effectiveSettings", result.effectiveSettings)
      .Add("notices", result.notices)
      .End();
}

namespace {

// Both three-way payloads: the folder one has no two-way halves.
template <class Result>
void WriteThreeWay(McpJsonContext::JsonWriter& out, const Result& result,
                   const std::optional<UseCase::TwoWayIds>& twoWay) {
  // Both result types are written through this one chain, so a member named here must exist in
  // each of them under the same name, or one of the two instantiations fails to compile. What only
  // one type has must come in as a parameter, as twoWay does.
  McpJsonContext::Members(out)
      .Add("comparisonId", result.comparisonId)
      .Add("kind", result.kind)
      .Add("hasDiff", result.hasDiff)
      .Add("hasConflict", result.hasConflict)
      .Add("counts", result.counts)
      .Add("conflicts", result.conflicts)
      .Add("conflictsTruncated", result.conflictsTruncated)
      .Add("diffText", result.diffText)
      .Add("outputPaths", result.outputPaths)
      .Add("reportPath", result.reportPath)
      .Add("note", result.note)
      .Add("twoWay", twoWay)
      .Add("effectiveSettings", result.effectiveSettings)
      .Add("notices", result.notices)
      .End();
}

}  // namespace

void McpJsonContext::Write(JsonWriter& out, const Results::ThreeWayCompareResult& result) {
  WriteThreeWay(out, result, result.twoWay);
}

// The empty optional makes Add skip "twoWay", so the key is missing and not null. The rest of the
// payload keeps the same keys and order as the other three-way result.
void McpJsonContext::Write(JsonWriter& out, const Results::ThreeWayFolderCompareResult& result) {
  WriteThreeWay(out, result, std::nullopt);
}

// Both lists are written even when empty, so a run without failures shows "failed":[].
void McpJsonContext::Write(JsonWriter& out, const Results::OpenResult& result) {
  Members(out).Add("comparisonId", result.comparisonId).Add("opened", result.opened).Add("failed", result.failed).End();
}

void McpJsonContext::Write(JsonWriter& out, const Results::CleanupResult& result) {
  Members(out).Add("deletedIds", result.deletedIds).Add("note", result.note).End();
}

void McpJsonContext::Write(JsonWriter& out, const Tools::ProtectedScanResult& scan) {
  Members(out).Add("protectedFiles", scan.protectedFiles).Add("note", scan.note).End();
}

void McpJsonContext::Write(JsonWriter& out, const Tools::HelpResult& help) {
  Members(out).Add("version", help.version).Add("help", help.help).End();
}

// PinsView fills these records from optional indices, so an anti-pin may have one side only. With
// just A set to row 3 the output is {"a":3}.
void McpJsonContext::Write(JsonWriter& out, const Tools::RowPinInput& pin) {
  Members(out).Add("a", pin.a).Add("b", pin.b).End();
}

// Same shape as the row pin but with column letters, so the values are JSON strings:
// {"a":"C","b":"D"}.
void McpJsonContext::Write(JsonWriter& out, const Tools::ColumnPinInput& pin) {
  Members(out).Add("a", pin.a).Add("b", pin.b).End();
}

}  // namespace Ruvex::Mcp
