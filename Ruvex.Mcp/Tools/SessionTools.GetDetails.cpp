/*
 * Answers a request for the details of one kept comparison. The arguments are checked against the
 * requested scope first, then the session is fetched from the store, and the request splits in
 * two: the rows scope goes to the row pager, while alignment, scores and matched are narrowed to a
 * single two-sided sheet pair and rendered from its snapshot. Bad input at any stage ends in a
 * UserSideException whose text tells the caller what to pass instead. A warning about changed
 * source files travels with the answer and does not block it.
 */
#include <algorithm>
#include <set>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/StrJoin.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Results/SessionRows.h"
#include "Ruvex.Mcp/Results/SessionSnapshots.h"
#include "Ruvex.Mcp/Results/SnapshotDetail.h"
#include "Ruvex.Mcp/Tools/DetailTexts.h"
#include "Ruvex.Mcp/Tools/SessionTools.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

namespace {

using Core::Common::UserSideException;
using Sessions::ComparisonSession;
using UseCase::ComparisonKind;
using UseCase::SheetSnapshot;
using namespace DetailTexts;

// The arguments each scope accepts; target is accepted by all.
const std::vector<std::pair<std::string, std::vector<std::string>>>& ScopeTable() {
  // The inner lists serve both as the check and as the text of the refusal, so their order is the
  // order a caller reads. An argument added to a scope has to be entered here, or CheckArguments
  // refuses it.
  static const std::vector<std::pair<std::string, std::vector<std::string>>> table{
      {"rows", {"target", "filter", "kinds", "rows", "excludeCols", "offset", "limit"}},
      {"alignment", {"target"}},
      {"scores", {"target", "offset", "limit"}},
      {"matched", {"target", "rows", "cols"}}};
  return table;
}

// The kind words in the order the messages list them.
const std::vector<std::string>& KindList() {
  // These words are both the accepted values and the list shown in errors. The description of
  // kinds in GetDetailsTool repeats them by hand, so the two have to be changed together.
  static const std::vector<std::string> kinds{"folder", "book",        "sheet",      "row",      "column",
                                              "cell",   "cellComment", "objectText", "chart",    "chartElement",
                                              "name",   "macro",       "query",      "codeLine", "styles"};
  return kinds;
}

// Text of nothing but white space counts as not given, so a blank optional argument is neither
// refused by CheckArguments nor used as a filter.
bool Given(const std::optional<std::string>& text) { return text && !Core::Text::Trim(*text).empty(); }

// The returned reference points into the static table and stays valid after the call. Scope names
// are matched exactly, and an unknown one throws here, which is why later code can assume one of
// the four.
const std::vector<std::string>& AcceptedBy(const std::string& scope) {
  for (const auto& [name, accepted] : ScopeTable())
    if (name == scope) return accepted;
  throw UserSideException("scope '" + scope + "' は未知です（rows・alignment・scores・matched）。");
}

// Runs before the session is looked up, and guarantees what the paging code relies on: offset is
// at least 0, limit is at least 1, and the scope is known.
void CheckArguments(const SessionTools::DetailsRequest& request) {
  if (request.Offset < 0)
    throw UserSideException("offset は 0 以上で指定してください: " + std::to_string(request.Offset));
  if (request.Limit < 1) throw UserSideException("limit は 1 以上で指定してください: " + std::to_string(request.Limit));
  const auto& accepted = AcceptedBy(request.Scope);
  // Filter, Offset and Limit have no absent state, so they count as given only when they differ
  // from the default. An explicit limit of 200 therefore passes with alignment, while 50 is
  // refused. The literals have to equal the defaults in GetDetailsTool. target is left out because
  // each scope takes it.
  const std::pair<const char*, bool> passed[] = {{"filter", request.Filter != "changed"},
                                                 {"kinds", Given(request.Kinds)},
                                                 {"rows", Given(request.Rows)},
                                                 {"cols", Given(request.Cols)},
                                                 {"excludeCols", Given(request.ExcludeCols)},
                                                 {"offset", request.Offset != 0},
                                                 {"limit", request.Limit != 200}};
  // With scope "matched" and limit 50, "limit" is missing from target, rows and cols, so the call
  // throws and lists those three. The first misplaced argument ends the check.
  for (const auto& [name, given] : passed)
    if (given && std::find(accepted.begin(), accepted.end(), name) == accepted.end())
      throw UserSideException("scope '" + request.Scope + "' では " + name +
                              " を使えません（使える引数: " + Core::Text::StrJoin(accepted, "・") + "）。");
}

// An empty optional means no kinds were named, which is different from an empty set. The set is
// therefore never returned empty, and repeated words collapse into one.
std::optional<std::set<std::string>> KindsOf(const std::optional<std::string>& kinds) {
  if (!Given(kinds)) return std::nullopt;
  std::set<std::string> set;
  for (const std::string& word : Pieces(*kinds, ',')) {
    // Words have to match the list exactly. One unknown word rejects the whole request, so a
    // misspelling cannot quietly narrow the answer.
    if (std::find(KindList().begin(), KindList().end(), word) == KindList().end())
      throw UserSideException("kinds の '" + word + "' は未知です（" + Core::Text::StrJoin(KindList(), "・") + "）。");
    set.insert(word);
  }
  // Text that is not blank can still yield no words, for instance when it holds only separators.
  // It is refused here because an empty set would read as a filter that matches nothing.
  if (set.empty())
    throw UserSideException("kinds '" + *kinds + "' に行の種類がありません（" + Core::Text::StrJoin(KindList(), "・") +
                            "）。");
  return set;
}

// Passes the sheet through unchanged when both sides exist. A sheet found on one side has no
// counterpart, so alignment, scores and matched rows would have no meaning for it.
SheetSnapshot TwoSided(SheetSnapshot sheet) {
  if (sheet.state == "onlyA" || sheet.state == "onlyB")
    throw UserSideException("シート '" + NameOf(sheet) + "' は片側にしか無いので、行・列の対応はありません。");
  return sheet;
}

// The sheet pair a folder or tree target names, walking the kept container.
SheetSnapshot FolderTreeScope(const UseCase::ContainerSnapshot& root, const std::optional<std::string>& target,
                              const std::string& scope) {
  // Built up front because two exits share it: a path that stops at a file or runs past its sheet,
  // and a path that ends on a folder.
  const std::string deeper =
      "scope '" + scope + "' は target にシートまで（例 \"sub/book.xlsx/Sheet1\"）を指定してください。";
  const std::vector<std::string> pieces = target ? Pieces(*target, '/') : std::vector<std::string>{};
  const UseCase::ContainerSnapshot* node = &root;
  // Each piece is tried as a subfolder before it is tried as a file, so a folder wins over a file
  // of the same name. For "sub/book.xlsx/Sheet1" piece 0 moves node down to sub, piece 1 is found
  // among its files, and piece 2 is taken as the sheet.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    const auto folder = std::find_if(node->subfolders.begin(), node->subfolders.end(),
                                     [&](const auto& sub) { return Named(sub, piece); });
    if (folder != node->subfolders.end()) {
      node = &folder->node;
      continue;
    }
    const auto file =
        std::find_if(node->files.begin(), node->files.end(), [&](const auto& item) { return Named(item, piece); });
    if (file == node->files.end())
      throw UserSideException("'" + piece + "' が見つかりません。候補（ファイル/サブフォルダ）: " + Candidates(*node));
    // Exactly one piece has to follow the file, which also keeps pieces[i + 1] in range.
    // "sub/book.xlsx" has 2 pieces and finds the file at i = 1, so 2 differs from 3 and the caller
    // is asked for a sheet.
    if (pieces.size() != i + 2) throw UserSideException(deeper);
    const std::string& sheetName = pieces[i + 1];
    const auto sheet = std::find_if(file->sheets.begin(), file->sheets.end(),
                                    [&](const auto& item) { return Named(item, sheetName); });
    if (sheet == file->sheets.end())
      throw UserSideException("シート '" + sheetName + "' が見つかりません。候補: " + Names(file->sheets));
    return TwoSided(*sheet);
  }
  // Reached when there was no target or when every piece named a folder, so no sheet was picked.
  throw UserSideException(deeper);
}

// Reduces any session to one sheet pair, or throws. The order of the tests matters: three-way
// sessions are refused before the folder test, so the folder walk and the sheet lookups below run
// for two-way comparisons only.
SheetSnapshot SheetScope(ComparisonSession& session, const std::optional<std::string>& target,
                         const std::string& scope) {
  if (session.IsThreeWay() || session.IsThreeWayFolder()) {
    // When the session carries the ids of its two-way comparisons, the message names them so that
    // the caller can continue there. Otherwise the caller is told to run a three-way comparison of
    // the single book first, which returns such ids.
    if (session.TwoWay)
      throw UserSideException("scope '" + scope + "' は 2-way の比較だけです。行・列の対応は O⇔A の比較 " +
                              session.TwoWay->oa.value_or("") + "・O⇔B の比較 " + session.TwoWay->ob.value_or("") +
                              "（twoWay）に対して掘ってください。");
    throw UserSideException("scope '" + scope +
                            "' は 2-way の比較だけです。特定のブックの行・列の対応は、そのブックの 3 つのパスで "
                            "compare_workbooks_3way を実行し、返った twoWay の比較ID（O⇔A・O⇔B）で掘ってください。");
  }
  // FolderTreeScope returns the sheet by value, so the result does not point into the container
  // once this statement ends.
  if (session.IsFolderKind())
    return FolderTreeScope(*Results::SessionSnapshots::BuildContainer(session), target, scope);
  const auto sheets = Results::SessionSnapshots::Build(session);
  if (session.Kind == ComparisonKind::Sheet) {
    // The target is optional here because the session holds one sheet pair. When given, it has to
    // equal the name on either side exactly; a side without a name equals no target.
    if (target && *target != session.SheetA && *target != session.SheetB)
      throw UserSideException("この比較の対象シートは A '" + session.SheetA.value_or("") + "' / B '" +
                              session.SheetB.value_or("") + "' です。");
    // front() on an empty list is undefined behaviour, so a session without a sheet record has to
    // be turned away first.
    if (sheets->empty())
      throw UserSideException("この比較にはシートの記録がありません。compare_* をやり直してください。");
    return TwoSided(sheets->front());
  }
  // A missing target is looked up as an empty name, so a failed lookup ends in the message that
  // lists the candidate sheets instead of a separate error.
  const std::string wanted = target.value_or("");
  const auto found =
      std::find_if(sheets->begin(), sheets->end(), [&](const auto& sheet) { return Named(sheet, wanted); });
  if (found == sheets->end())
    throw UserSideException("シート '" + wanted + "' が見つかりません（scope '" + scope +
                            "' は target にシート名を指定）。候補: " + Names(*sheets));
  return TwoSided(*found);
}

// Cuts one page and describes it. Both bounds are clamped to the list: 450 items with offset 400
// and limit 200 give first 400 and count 50, and offset 500 gives first 450 and count 0. Relies on
// the checks in CheckArguments, since a negative offset would move the iterator before the start.
template <class T>
std::pair<std::vector<T>, Results::PageInfo> PageOf(const std::vector<T>& items, int offset, int limit) {
  const int total = static_cast<int>(items.size());
  const int first = std::min(offset, total);
  const int count = std::min(limit, total - first);
  std::vector<T> page(items.begin() + first, items.begin() + first + count);
  // The last value tells whether more items follow. 400 + 50 is not below 450, so that page is the
  // last; offset 0 with count 200 leaves more. The page reports the offset and limit as requested,
  // not as clamped.
  return {std::move(page), {offset, limit, count, total, static_cast<long long>(offset) + count < total}};
}

std::string SheetDetails(ComparisonSession& session, const SessionTools::DetailsRequest& request,
                         const std::optional<std::string>& warning) {
  // Resolving the sheet comes first for all three scopes, so a wrong target is reported before any
  // complaint about missing rows or cols.
  const SheetSnapshot sheet = SheetScope(session, request.Target, request.Scope);
  if (request.Scope == "alignment")
    return McpJsonContext::ToJson(Results::AlignmentResult{.comparisonId = session.Id,
                                                           .nameA = sheet.nameA,
                                                           .nameB = sheet.nameB,
                                                           .state = sheet.state,
                                                           .rows = sheet.rows,
                                                           .columns = sheet.columns,
                                                           .warning = warning});
  if (request.Scope == "scores") {
    // One offset and limit page both lists separately. With 300 row scores and 20 column scores,
    // offset 200 yields 100 rows and no columns, which is why the result carries a page record for
    // each list.
    auto [rows, rowPage] = PageOf(sheet.rowScores, request.Offset, request.Limit);
    auto [columns, columnPage] = PageOf(sheet.columnScores, request.Offset, request.Limit);
    return McpJsonContext::ToJson(Results::ScoresResult{.comparisonId = session.Id,
                                                        .nameA = sheet.nameA,
                                                        .nameB = sheet.nameB,
                                                        .scores = {.matchedRows = sheet.rows.matched,
                                                                   .matchedColumns = sheet.columns.matched,
                                                                   .weakestRows = std::move(rows),
                                                                   .weakestColumns = std::move(columns)},
                                                        .page = {rowPage, columnPage},
                                                        .warning = warning});
  }
  // Only matched gets this far: rows is handled by GetDetails, the other two returned above, and
  // CheckArguments refused unknown scopes.
  if (!request.Rows && !request.Cols)
    throw UserSideException(
        "matched には rows（行番号 例 \"5,100\"）か cols（列記号 例 \"C,E\"）を指定してください（同時指定も可）。");
  Results::MatchedResult matched{
      .comparisonId = session.Id, .nameA = sheet.nameA, .nameB = sheet.nameB, .warning = warning};
  // The two lookups are independent, so a request may fill rows, columns or both; the part that
  // was not asked for keeps its initial value.
  if (request.Rows)
    matched.rows = Results::SnapshotDetail::ResolveRows(sheet.rows, SessionTools::ParseIntList(*request.Rows));
  if (request.Cols)
    matched.columns =
        Results::SnapshotDetail::ResolveColumns(sheet.columns, SessionTools::ParseLetterList(*request.Cols));
  return McpJsonContext::ToJson(matched);
}

}  // namespace

// Either sign of change is enough: one noted when the session was loaded, or one found since the
// comparison. An empty optional means neither applies and no warning is attached.
std::optional<std::string> SessionTools::StaleWarning(const ComparisonSession& session) {
  if (!session.SourcesChangedWhenLoaded() && !session.SourcesChangedSinceCompare()) return std::nullopt;
  return "元ファイルが比較後に更新されています。この詳細は比較時点の結果で、現在のファイルの内容とは違う場合があります"
         "。現在の"
         "内容で比較し直すには compare_* をやり直すか adjust を実行してください。";
}

// Arguments are checked before the store is asked, so a malformed request fails with its own
// message even when the comparison id is also wrong.
std::string SessionTools::GetDetails(Sessions::SessionStore& store, const DetailsRequest& request) {
  CheckArguments(request);
  const auto session = store.Get(request.ComparisonId);
  const auto warning = StaleWarning(*session);
  if (request.Scope != "rows") return SheetDetails(*session, request, warning);
  // KindsOf throws while this request is being built, so an unknown kind stops the call before any
  // page is produced.
  Results::SessionRows::PageRequest page{.Target = request.Target,
                                         .Filter = request.Filter,
                                         .Kinds = KindsOf(request.Kinds),
                                         .Offset = request.Offset,
                                         .Limit = request.Limit,
                                         .Warning = warning};
  // A blank value leaves ExcludedColumns as it was instead of setting an empty set.
  if (Given(request.ExcludeCols)) {
    std::set<std::string> columns;
    // ParseLetterList keeps the case as typed, so the letters are folded here. "l,L" becomes the
    // single entry L.
    for (const auto& letters : ParseLetterList(*request.ExcludeCols))
      columns.insert(Core::Text::ToUpperInvariant(letters));
    page.ExcludedColumns = std::move(columns);
  }
  // The span stays 1-based with both ends included, and a blank value gives an empty optional,
  // meaning no limit on rows.
  page.RowRange = ParseRange(request.Rows);
  return McpJsonContext::ToJson(Results::SessionRows::Page(*session, page));
}

// The defaults in the parameter list are what a client reads; those in Body take effect when an
// argument is absent. Both state the same values and have to be changed together.
ToolDefinition SessionTools::GetDetailsTool() {
  return {
      .Name = "get_details",
      .Description =
          R"(比較結果の行を読む（CLI の行と同じ行・同じ印）。target 省略＝フォルダ・ブック・シート・名前の定義・マクロ・クエリ・書式の行（kinds を付けたら全体から）、target＝その行の path で、その下の行すべて。差分が不自然に多い・対応が疑わしいときは鵜呑みにせず、2-way の比較で scope "scores" を使って対応を確かめ、誤対応なら adjust で正すこと。)",
      .Parameters =
          {{.Name = "comparisonId", .Type = SchemaType::String(), .Description = ToolParameters::ComparisonId},
           {.Name = "scope",
            .Type = SchemaType::String(),
            .Description =
                "rows（行・既定）/ alignment（行・列の余剰と移動）/ scores（対応の確信度＝一致率の低い組から）/ "
                "matched（rows・cols の対応先）。alignment・scores・matched は 2-way の比較のシートだけ",
            .Default = Json("rows")},
           {.Name = "target",
            .Type = SchemaType::String().OrNull(),
            .Description = "行の path（get_details・compare_* が返した行の path。どの側の名前でも可）",
            .Default = Json(nullptr)},
           {.Name = "filter",
            .Type = SchemaType::String(),
            .Description = "rows：changed（変わった行・既定）/ conflict（競合の行）/ all（変わっていない組も）",
            .Default = Json("changed")},
           {.Name = "kinds",
            .Type = SchemaType::String().OrNull(),
            .Description = "rows：行の種類（カンマ区切り。folder・book・sheet・row・column・cell・cellComment・objectTe"
                           "xt・chart・chartElement・name・macro・query・codeLine・styles）",
            .Default = Json(nullptr)},
           {.Name = "rows",
            .Type = SchemaType::String().OrNull(),
            .Description = R"(rows＝セル・行の行番号の範囲 "150-200"。matched＝行番号 "5,100")",
            .Default = Json(nullptr)},
           {.Name = "cols",
            .Type = SchemaType::String().OrNull(),
            .Description = R"(matched＝列記号 "C,E")",
            .Default = Json(nullptr)},
           {.Name = "excludeCols",
            .Type = SchemaType::String().OrNull(),
            .Description = R"(rows でセル・列の行から外す列記号 "L,N"（対応付けは変わらない）)",
            .Default = Json(nullptr)},
           {.Name = "offset",
            .Type = SchemaType::Int32(),
            .Description = "ページング開始（既定 0）",
            .Default = Json(0)},
           {.Name = "limit", .Type = SchemaType::Int32(), .Description = "最大件数（既定 200）", .Default = Json(200)}},
      .Body = [](const ToolCall& call) {
        // "changed", 0 and 200 also appear in CheckArguments. If the limit default became 300 only
        // here, an omitted limit would count as given, and alignment and matched would refuse
        // every such call.
        return GetDetails(call.Services.Store(), {.ComparisonId = call.Arguments.RequiredText("comparisonId"),
                                                  .Scope = call.Arguments.Text("scope").value_or("rows"),
                                                  .Target = call.Arguments.Text("target"),
                                                  .Filter = call.Arguments.Text("filter").value_or("changed"),
                                                  .Kinds = call.Arguments.Text("kinds"),
                                                  .Rows = call.Arguments.Text("rows"),
                                                  .Cols = call.Arguments.Text("cols"),
                                                  .ExcludeCols = call.Arguments.Text("excludeCols"),
                                                  .Offset = call.Arguments.Integer("offset", 0),
                                                  .Limit = call.Arguments.Integer("limit", 200)});
      }};
}

}  // namespace Ruvex::Mcp::Tools
