#include <map>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Arguments/McpOptions.h"
#include "Ruvex.Mcp/Arguments/PinParse.h"
#include "Ruvex.Mcp/Arguments/SheetInputs.h"
#include "Ruvex.Mcp/Arguments/WeightParse.h"
#include "Ruvex.Mcp/Results/EffectiveSettingsView.h"
#include "Ruvex.Mcp/Results/McpJsonContext.h"
#include "Ruvex.Mcp/Results/SessionSnapshots.h"
#include "Ruvex.Mcp/Sessions/SessionExecutor.h"
#include "Ruvex.Mcp/Tools/SessionTools.h"
#include "Ruvex.Mcp/Tools/ThreeWayFolderTools.h"
#include "Ruvex.Mcp/Tools/ThreeWayTools.h"
#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

namespace {

using Core::Common::UserSideException;
using Core::Comparison::ComparisonOptions;
using Core::Comparison::SheetPins;
using Core::Comparison::SheetWeightFactors;
using Sessions::ComparisonSession;
using UseCase::ComparisonKind;

// Each axis that the input names replaces the base's; "[]" clears it.
SheetPins PinsOver(const SheetPins& base, const SheetPinsInput& input) {
  SheetPins pins = base;
  if (input.rowPins) pins.RowPins = PinParse::RowPins(input.rowPins, "rowPins");
  if (input.colPins) pins.ColumnPins = PinParse::ColumnPins(input.colPins, "colPins");
  if (input.rowAntiPins) pins.RowAntiPins = PinParse::RowAntiPins(input.rowAntiPins, "rowAntiPins");
  if (input.colAntiPins) pins.ColumnAntiPins = PinParse::ColumnAntiPins(input.colAntiPins, "colAntiPins");
  return pins;
}

Core::Comparison::PerSheetWeightFactorsMap MergePerSheet(ComparisonSession& session,
                                                         const Core::Comparison::PerSheetWeightFactorsMap& current,
                                                         const Json* input) {
  std::map<std::string, SheetWeightFactors> merged(current->begin(), current->end());
  for (const auto& [key, weights] : SheetInputs::Weights(input)) {
    const auto snapshot = SessionTools::RequireASideSheetName(session, key, "sheetWeights");
    const auto found = merged.find(key);
    const SheetWeightFactors& base = found == merged.end() ? SheetWeightFactors::Empty() : found->second;
    merged[key] = WeightParse::Merge(key, snapshot, base, weights);
  }
  return Core::Comparison::PerSheetWeightFactorsMap(std::move(merged));
}

Core::Comparison::PerSheetPinsMap MergePerSheetPins(ComparisonSession& session,
                                                    const Core::Comparison::PerSheetPinsMap& current,
                                                    const Json* input) {
  std::map<std::string, SheetPins> merged(current->begin(), current->end());
  for (const auto& [key, pins] : SheetInputs::Pins(input)) {
    SessionTools::RequireASideSheetName(session, key, "sheetPins");
    const auto found = merged.find(key);
    merged[key] = PinsOver(found == merged.end() ? SheetPins::Empty() : found->second, pins);
  }
  return Core::Comparison::PerSheetPinsMap(std::move(merged));
}

// A sheet comparison keeps the one pair's weights and pins in the options themselves.
void MergeIntoSheet(ComparisonSession& session, ComparisonOptions& options, const Json* weights, const Json* pins) {
  for (const auto& [key, input] : SheetInputs::Weights(weights)) {
    const auto snapshot = SessionTools::RequireASideSheetName(session, key, "sheetWeights");
    const SheetWeightFactors merged = WeightParse::Merge(key, snapshot,
                                                         {options.ColumnWeightFactorsA, options.ColumnWeightFactorsB,
                                                          options.RowWeightFactorsA, options.RowWeightFactorsB},
                                                         input);
    options.ColumnWeightFactorsA = merged.ColumnFactorsA;
    options.ColumnWeightFactorsB = merged.ColumnFactorsB;
    options.RowWeightFactorsA = merged.RowFactorsA;
    options.RowWeightFactorsB = merged.RowFactorsB;
  }
  for (const auto& [key, input] : SheetInputs::Pins(pins)) {
    SessionTools::RequireASideSheetName(session, key, "sheetPins");
    const SheetPins merged =
        PinsOver({options.RowPins, options.ColumnPins, options.RowAntiPins, options.ColumnAntiPins}, input);
    options.RowPins = merged.RowPins;
    options.ColumnPins = merged.ColumnPins;
    options.RowAntiPins = merged.RowAntiPins;
    options.ColumnAntiPins = merged.ColumnAntiPins;
  }
}

std::string AdjustThreeWay(Sessions::SessionStore& store, ComparisonSession& session, const Json* settings,
                           bool weightsOrPins) {
  if (weightsOrPins) {
    if (session.IsThreeWay())
      throw UserSideException(
          "3-way の比較では重み・ピンを指定できません（settings "
          "だけを変更できます）。行・列の対応を直したいときは、O⇔A "
          "の比較 " +
          (session.TwoWay ? session.TwoWay->oa.value_or("") : std::string()) + "・O⇔B の比較 " +
          (session.TwoWay ? session.TwoWay->ob.value_or("") : std::string()) + " に対して adjust を使ってください。");
    throw UserSideException(
        "フォルダの 3-way の比較では重み・ピンを指定できません（settings "
        "だけを変更できます）。行・列の対応を直したいときは、そのブックの 3 つのパスで compare_workbooks_3way "
        "を実行し、返った twoWay の比較ID に対して adjust を使ってください。");
  }
  if (!settings) throw UserSideException("変更する条件（settings）を指定してください。");
  const ComparisonOptions options =
      McpOptions::FromJson(settings).ToOptions(session.Options.value_or(ComparisonOptions::Default()));
  SessionTools::RequireChange(session, options);
  session.RequireSources();
  if (session.IsThreeWayFolder())
    return McpJsonContext::ToJson(ThreeWayFolderTools::Run(store, {.Kind = session.Kind,
                                                                   .Options = options,
                                                                   .PathO = session.SrcO.value_or(""),
                                                                   .PathA = session.SrcA.value_or(""),
                                                                   .PathB = session.SrcB.value_or(""),
                                                                   .ParentId = session.Id}));
  return McpJsonContext::ToJson(ThreeWayTools::Run(store, {.Kind = session.Kind,
                                                           .Options = options,
                                                           .PathO = session.SrcO.value_or(""),
                                                           .PathA = session.SrcA.value_or(""),
                                                           .PathB = session.SrcB.value_or(""),
                                                           .SheetO = session.SheetO,
                                                           .SheetA = session.SheetA,
                                                           .SheetB = session.SheetB,
                                                           .ParentId = session.Id}));
}

}  // namespace

std::string SessionTools::Adjust(Sessions::SessionStore& store, const AdjustRequest& request) {
  const auto session = store.Get(request.ComparisonId);
  const bool weightsOrPins = request.SheetWeights || request.SheetPins;
  if (session->IsThreeWay() || session->IsThreeWayFolder())
    return AdjustThreeWay(store, *session, request.Settings, weightsOrPins);
  if (!request.Settings && !weightsOrPins)
    throw UserSideException("変更する条件（settings / sheetWeights / sheetPins）を 1 つ以上指定してください。");
  if (weightsOrPins && session->IsFolderKind())
    throw UserSideException(
        "フォルダ比較では重み・ピンを使えません（settings "
        "だけ変更できます）。特定のブックの行/列の対応を調整するには、そのブックを compare_workbooks "
        "で比較し直してから adjust してください。");
  ComparisonOptions options =
      McpOptions::FromJson(request.Settings).ToOptions(session->Options.value_or(ComparisonOptions::Default()));
  if (session->Kind == ComparisonKind::Workbook) {
    if (request.SheetWeights)
      options.PerSheetWeightFactors = MergePerSheet(*session, options.PerSheetWeightFactors, request.SheetWeights);
    if (request.SheetPins) options.PerSheetPins = MergePerSheetPins(*session, options.PerSheetPins, request.SheetPins);
  } else if (session->Kind == ComparisonKind::Sheet) {
    MergeIntoSheet(*session, options, request.SheetWeights, request.SheetPins);
  }
  RequireChange(*session, options);
  return McpJsonContext::ToJson(Sessions::SessionExecutor::ForkRecompute(store, *session, options));
}

void SessionTools::RequireChange(const ComparisonSession& session, const ComparisonOptions& options) {
  if (session.SourcesChangedWhenLoaded() || session.SourcesChangedSinceCompare()) return;
  const ComparisonOptions current = session.Options.value_or(ComparisonOptions::Default());
  if (McpJsonContext::ToJson(Results::EffectiveSettingsView::From(current)) !=
      McpJsonContext::ToJson(Results::EffectiveSettingsView::From(options)))
    return;
  throw UserSideException(
      "指定した条件は今の条件と同じで、元ファイルも比較の後に変わっていないため、比べ直していません（結果は比較ID '" +
      session.Id + "' と同じです）。");
}

UseCase::SheetSnapshot SessionTools::RequireASideSheetName(ComparisonSession& session, const std::string& key,
                                                           const std::string& argument) {
  const auto sheets = Results::SessionSnapshots::Build(session);
  for (const auto& sheet : *sheets)
    if (sheet.nameA == key) return sheet;
  for (const auto& sheet : *sheets)
    if (sheet.nameB == key) {
      if (sheet.nameA)
        throw UserSideException(argument + " のキーは A 側シート名で指定してください：'" + key + "' の A 側は '" +
                                *sheet.nameA + "' です。");
      break;
    }
  std::string names;
  for (const auto& sheet : *sheets)
    if (sheet.nameA) names += (names.empty() ? "" : ", ") + *sheet.nameA;
  throw UserSideException("シート '" + key + "' が見つかりません。候補: " + names);
}

ToolDefinition SessionTools::AdjustTool() {
  return {.Name = "adjust",
          .Description =
              "既存の比較を条件を変えてやり直す（新しい "
              "ID・前の比較は残る）。指定した条件だけ変わる。sheetWeights＝行・列の重み（倍率 1 超で重視・0 "
              "で無視）、sheetPins＝対応の強制と禁止。キーは A "
              "側のシート名（シート比較でも）。★重みは対応付けに効くもので、差分の表示から列を隠す機能ではない（表示だ"
              "けなら get_details の excludeCols）。列・行がずれているときは側別（columnWeightsA/B）で。",
          .Parameters =
              {{.Name = "comparisonId", .Type = SchemaType::String(), .Description = ToolParameters::ComparisonId},
               {.Name = "settings", .Type = ToolParameters::Settings(), .Default = Json(nullptr)},
               {.Name = "sheetWeights",
                .Type = ToolParameters::SheetWeights(),
                .Description = R"(A 側シート名→重み。例 {"売上":{"columnWeights":{"C":3.0}}})",
                .Default = Json(nullptr)},
               {.Name = "sheetPins",
                .Type = ToolParameters::SheetPins(),
                .Description =
                    R"(A 側シート名→ピン。例 {"売上":{"rowPins":[{"a":12,"b":15}]}}。軸ごと丸ごと置換（[] で解除）)",
                .Default = Json(nullptr)}},
          .Body = [](const ToolCall& call) {
            return Adjust(call.Services.Store(), {.ComparisonId = call.Arguments.RequiredText("comparisonId"),
                                                  .Settings = call.Arguments.Value("settings"),
                                                  .SheetWeights = call.Arguments.Value("sheetWeights"),
                                                  .SheetPins = call.Arguments.Value("sheetPins")});
          }};
}

}  // namespace Ruvex::Mcp::Tools
