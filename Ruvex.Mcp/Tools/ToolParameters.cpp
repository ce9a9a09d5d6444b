#include "Ruvex.Mcp/Tools/ToolParameters.h"

namespace Ruvex::Mcp::Tools {

namespace {

SchemaType OptionalSwitch(const char* description) { return SchemaType::Boolean().OrNull().Described(description); }

// Row or column label to factor.
SchemaType Factors(const char* description) {
  return SchemaType::MapOf(SchemaType::Number()).OrNull().Described(description);
}

SchemaType RowPin() {
  return SchemaType::Record({{"a", SchemaType::Int32().OrNull()}, {"b", SchemaType::Int32().OrNull()}}).OrNull();
}

SchemaType ColumnPin() {
  return SchemaType::Record({{"a", SchemaType::String().OrNull()}, {"b", SchemaType::String().OrNull()}}).OrNull();
}

}  // namespace

SchemaType ToolParameters::Settings() {
  return SchemaType::Record(
             {
                 {"considerRowGaps", OptionalSwitch("行の挿入・削除を考慮する（既定 true）")},
                 {"considerColumnGaps", OptionalSwitch("列の挿入・削除を考慮する（既定 true）")},
                 {"compareByFormula", OptionalSwitch("数式セルは数式で比べる（既定 false＝計算結果の値）")},
                 {"compareExtras", OptionalSwitch("マクロ（VBA）・名前の定義・Power Query も比べる（既定 false）")},
                 {"enableFuzzyNameMatching", OptionalSwitch("シート名・ファイル名の曖昧一致（既定 true）")},
                 {"detectMoves", OptionalSwitch("行・列の移動を検出する（既定 true）")},
             })
      .OrNull();
}

ToolParameter ToolParameters::Password(const char* name) {
  return {.Name = name,
          .Type = SchemaType::String().OrNull(),
          .Description = "パスワード（保護ブックのみ）",
          .Default = Json(nullptr)};
}

ToolParameter ToolParameters::PasswordsByPath() {
  // A protected workbook's absolute path to its password.
  return {.Name = "passwords",
          .Type = SchemaType::MapOf(SchemaType::String()).OrNull(),
          .Description = "保護ブックの絶対パス→パスワード（無い保護ブックは読めないブック＝error）",
          .Default = Json(nullptr)};
}

SchemaType ToolParameters::SheetWeights() {
  const SchemaType weights = SchemaType::Record({
                                                    {"columnWeights", Factors("列記号→倍率（両側）")},
                                                    {"rowWeights", Factors("行番号→倍率（両側）")},
                                                    {"columnWeightsA", Factors("A 側だけ（列がずれているとき）")},
                                                    {"columnWeightsB", Factors("B 側だけ")},
                                                    {"rowWeightsA", Factors("A 側だけ")},
                                                    {"rowWeightsB", Factors("B 側だけ")},
                                                })
                                 .OrNull();
  return SchemaType::MapOf(weights).OrNull();
}

SchemaType ToolParameters::SheetPins() {
  const SchemaType pins =
      SchemaType::Record(
          {
              {"rowPins", SchemaType::ArrayOf(RowPin()).OrNull().Described("対応の強制（1 始まり・昇順）")},
              {"colPins", SchemaType::ArrayOf(ColumnPin()).OrNull().Described(R"(列の強制（例 [{"a":"C","b":"D"}]）)")},
              {"rowAntiPins", SchemaType::ArrayOf(RowPin()).OrNull().Described(
                                  R"(対応の禁止（{"a":20}＝A の行 20 をどこにも組ませない）)")},
              {"colAntiPins", SchemaType::ArrayOf(ColumnPin()).OrNull().Described("列の禁止")},
          })
          .OrNull();
  return SchemaType::MapOf(pins).OrNull();
}

}  // namespace Ruvex::Mcp::Tools
