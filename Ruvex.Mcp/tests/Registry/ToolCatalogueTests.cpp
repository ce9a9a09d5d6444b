// The tool list as the assistant sees it: the 14 tools in registry order with
// their names, descriptions and input schemas, and the normalisation that
// makes the schemas plain.

#include <gtest/gtest.h>

#include "Ruvex.Mcp/McpServices.h"
#include "Ruvex.Mcp/Registry/ToolRegistry.h"

namespace Ruvex::Mcp {
namespace {

// Holds the published tool list as a literal table and compares it with what the registry really
// describes. ListedTools builds the tools and collects their descriptions; the first test walks
// that list and Catalogue() side by side by index, so position counts as much as content. The flat
// table stops at the top-level properties, and a second test follows the nested objects below
// them. The remaining tests call the registry's static helpers directly: the node normalisation
// and the checks of argument names against a schema.
struct ExpectedProperty {
  const char* name;
  // Compared as a plain string, so a type that is still an array such as ["string","null"] fails
  // the test.
  const char* type;
  const char* description;  // null: none
  // JSON text rather than a bare value: "rows" needs its inner quotes to parse as a string, while
  // 200 parses as a number and false as a boolean.
  const char* defaultJson;  // null: no "default" member
};

struct ExpectedTool {
  const char* name;
  const char* description;
  // Matched to the schema by index, so these stand in the order in which the schema lists its
  // properties.
  std::vector<ExpectedProperty> properties;
  // In schema order as well; empty for a tool that can be called without arguments.
  std::vector<std::string> required;
};

// Built once, on the first call, and handed out by reference, so references to its entries stay
// valid for the rest of the run. A tool that is added, dropped or moved in the registry needs the
// same change at the same position here.
const std::vector<ExpectedTool>& Catalogue() {
  static const std::vector<ExpectedTool> tools = {
      {"get_help",
       "Ruvex の使い方を返す。topic "
       "省略＝比較の範囲（何を比べ、何を比べないか）と基本の流れ。「差分なし」を伝える前に一度呼ぶこと（書式などは比較"
       "していないため）。",
       {{"topic", "string",
         R"("3way"（3-way の見方）/"adjust"（重み・ピンの書き方）/"details"（get_details の行と scope の中身）)",
         nullptr}},
       {}},
      {"compare_sheets",
       "2 つのブックから 1 シートずつ選んで比較する（同じブックの 2 シートでもよい）。",
       {{"pathA", "string", "A 側ブックの絶対パス", nullptr},
        {"sheetA", "string", "A 側のシート名", nullptr},
        {"pathB", "string", "B 側ブックの絶対パス", nullptr},
        {"sheetB", "string", "B 側のシート名", nullptr},
        {"settings", "object", nullptr, nullptr},
        {"passwordA", "string", "パスワード（保護ブックのみ）", nullptr},
        {"passwordB", "string", "パスワード（保護ブックのみ）", nullptr}},
       {"pathA", "sheetA", "pathB", "sheetB"}},
      {"compare_workbooks",
       "2 つの Excel ブックの全シートを、シート名で対応づけて比較する（名前が少し違うシートも組にする）。",
       {{"pathA", "string", "A 側ブックの絶対パス", nullptr},
        {"pathB", "string", "B 側ブックの絶対パス", nullptr},
        {"settings", "object", nullptr, nullptr},
        {"passwordA", "string", "パスワード（保護ブックのみ）", nullptr},
        {"passwordB", "string", "パスワード（保護ブックのみ）", nullptr}},
       {"pathA", "pathB"}},
      {"compare_folders",
       "2 つのフォルダの Excel ファイルをファイル名で対応づけて比較する（recursive でサブフォルダも）。",
       {{"pathA", "string", "A 側フォルダの絶対パス", nullptr},
        {"pathB", "string", "B 側フォルダの絶対パス", nullptr},
        {"recursive", "boolean", "サブフォルダも含める（既定 false）", "false"},
        {"settings", "object", nullptr, nullptr},
        {"passwords", "object", "保護ブックの絶対パス→パスワード（無い保護ブックは読めないブック＝error）", nullptr}},
       {"pathA", "pathB"}},
      {"list_protected_files",
       "2 つのフォルダ内のパスワード保護ブックを比較せずに洗い出す（compare_folders の passwords に渡すため）。",
       {{"pathA", "string", "A 側フォルダの絶対パス", nullptr},
        {"pathB", "string", "B 側フォルダの絶対パス", nullptr},
        {"recursive", "boolean", "サブフォルダも含める（既定 false）", "false"}},
       {"pathA", "pathB"}},
      {"compare_workbooks_3way",
       "3-way 比較：元のブック O を 2 人が別々に直して A と B になったとき、誰が何を変えたか（A変更・B変更・AB変更 "
       "の同値／競合）を CLI と同じ行と印で返す。",
       {{"pathO", "string", "O（元のブック）の絶対パス", nullptr},
        {"pathA", "string", "A の絶対パス", nullptr},
        {"pathB", "string", "B の絶対パス", nullptr},
        {"settings", "object", nullptr, nullptr},
        {"passwordO", "string", "パスワード（保護ブックのみ）", nullptr},
        {"passwordA", "string", "パスワード（保護ブックのみ）", nullptr},
        {"passwordB", "string", "パスワード（保護ブックのみ）", nullptr}},
       {"pathO", "pathA", "pathB"}},
      {"compare_sheets_3way",
       "3-way 比較をシート 1 枚ずつで行う（O・A・B のシートを名指し）。",
       {{"pathO", "string", "O（元のブック）の絶対パス", nullptr},
        {"sheetO", "string", "O のシート名", nullptr},
        {"pathA", "string", "A の絶対パス", nullptr},
        {"sheetA", "string", "A のシート名", nullptr},
        {"pathB", "string", "B の絶対パス", nullptr},
        {"sheetB", "string", "B のシート名", nullptr},
        {"settings", "object", nullptr, nullptr},
        {"passwordO", "string", "パスワード（保護ブックのみ）", nullptr},
        {"passwordA", "string", "パスワード（保護ブックのみ）", nullptr},
        {"passwordB", "string", "パスワード（保護ブックのみ）", nullptr}},
       {"pathO", "sheetO", "pathA", "sheetA", "pathB", "sheetB"}},
      {"compare_folders_3way",
       "フォルダの 3-way 比較（recursive でサブフォルダも）。ブックをファイル名で対応づけ、中身は "
       "compare_workbooks_3way と同じく分ける。",
       {{"pathO", "string", "O（元のフォルダ）の絶対パス", nullptr},
        {"pathA", "string", "A の絶対パス", nullptr},
        {"pathB", "string", "B の絶対パス", nullptr},
        {"recursive", "boolean", "サブフォルダも含める（既定 false）", "false"},
        {"settings", "object", nullptr, nullptr},
        {"passwords", "object", "保護ブックの絶対パス→パスワード（無い保護ブックは読めないブック＝error）", nullptr}},
       {"pathO", "pathA", "pathB"}},
      {"get_details",
       R"(比較結果の行を読む（CLI の行と同じ行・同じ印）。target 省略＝フォルダ・ブック・シート・名前の定義・マクロ・クエリ・書式の行（kinds を付けたら全体から）、target＝その行の path で、その下の行すべて。差分が不自然に多い・対応が疑わしいときは鵜呑みにせず、2-way の比較で scope "scores" を使って対応を確かめ、誤対応なら adjust で正すこと。)",
       {{"comparisonId", "string", "比較ID", nullptr},
        {"scope", "string",
         "rows（行・既定）/ alignment（行・列の余剰と移動）/ scores（対応の確信度＝一致率の低い組から）/ "
         "matched（rows・cols の対応先）。alignment・scores・matched は 2-way の比較のシートだけ",
         R"("rows")"},
        {"target", "string", "行の path（get_details・compare_* が返した行の path。どの側の名前でも可）", nullptr},
        {"filter", "string", "rows：changed（変わった行・既定）/ conflict（競合の行）/ all（変わっていない組も）",
         R"("changed")"},
        {"kinds", "string",
         "rows：行の種類（カンマ区切り。folder・book・sheet・row・column・cell・cellComment・objectText・chart・chartEl"
         "ement・name・macro・query・codeLine・styles）",
         nullptr},
        {"rows", "string", R"(rows＝セル・行の行番号の範囲 "150-200"。matched＝行番号 "5,100")", nullptr},
        {"cols", "string", R"(matched＝列記号 "C,E")", nullptr},
        {"excludeCols", "string", R"(rows でセル・列の行から外す列記号 "L,N"（対応付けは変わらない）)", nullptr},
        {"offset", "integer", "ページング開始（既定 0）", "0"},
        {"limit", "integer", "最大件数（既定 200）", "200"}},
       {"comparisonId"}},
      {"read_cells",
       "比較したシートの今のセル値（コメント・リンクも）を範囲で読む。空セルは返さない。",
       {{"comparisonId", "string", "比較ID", nullptr},
        {"side", "string", R"("A" か "B"（3-way は "O" も）)", nullptr},
        {"ranges", "array", R"("A140:I160"・"B5"・"140-160"（行）・"C-F"（列）の配列（和集合）)", nullptr},
        {"target", "string", "対象シート（get_details の target と同じ。シート比較は省略）", nullptr}},
       {"comparisonId", "side", "ranges"}},
      {"adjust",
       "既存の比較を条件を変えてやり直す（新しい "
       "ID・前の比較は残る）。指定した条件だけ変わる。sheetWeights＝行・列の重み（倍率 1 超で重視・0 "
       "で無視）、sheetPins＝対応の強制と禁止。キーは A "
       "側のシート名（シート比較でも）。★重みは対応付けに効くもので、差分の表示から列を隠す機能ではない（表示だけなら "
       "get_details の excludeCols）。列・行がずれているときは側別（columnWeightsA/B）で。",
       {{"comparisonId", "string", "比較ID", nullptr},
        {"settings", "object", nullptr, nullptr},
        {"sheetWeights", "object", R"(A 側シート名→重み。例 {"売上":{"columnWeights":{"C":3.0}}})", nullptr},
        {"sheetPins", "object",
         R"(A 側シート名→ピン。例 {"売上":{"rowPins":[{"a":12,"b":15}]}}。軸ごと丸ごと置換（[] で解除）)", nullptr}},
       {"comparisonId"}},
      {"open_in_excel",
       "着色ブック（フォルダの比較は出力のフォルダ）と比較結果レポートを開く。",
       {{"comparisonId", "string", "比較ID", nullptr}},
       {"comparisonId"}},
      {"delete_result_folders",
       "作業用フォルダの比較結果（比較の記録と着色ブック・比較結果レポート・GUI/CLI "
       "の分も）をすべて消す。パスワード保護ブックの比較結果はパスワードが外れた状態で保存されるので、不要になったら消"
       "すこと。",
       {},
       {}},
      {"list_sheets",
       "ブックのシート名を順に返す。",
       {{"path", "string", "ブックの絶対パス", nullptr},
        {"password", "string", "パスワード（保護ブックのみ）", nullptr}},
       {"path"}}};
  return tools;
}

std::vector<ToolDescription> ListedTools() {
  // The path is a placeholder, because the tests only ask the tools for their descriptions and run
  // none of them.
  McpServices services("/nonexistent/work");
  std::vector<ToolDescription> listed;
  // The descriptions are collected in a vector of their own, which outlives both the tools and the
  // local services.
  for (const auto& tool : ToolRegistry::CreateAll(services)) listed.push_back(tool->Description());
  return listed;
}

TEST(ToolCatalogue, FourteenToolsInRegistryOrderWithTheirSchemas) {
  const std::vector<ToolDescription> listed = ListedTools();
  // Fatal on purpose: the loop indexes Catalogue() with positions of listed, so a longer list
  // would read past the end of the table.
  ASSERT_EQ(listed.size(), Catalogue().size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const ExpectedTool& expected = Catalogue()[i];
    const ToolDescription& tool = listed[i];
    // Adds the tool's name to each failure below, which would otherwise show only the differing
    // values. The property trace further down does the same one level deeper.
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(tool.Name, expected.name);
    EXPECT_EQ(tool.Description, expected.description);
    const Json& schema = tool.InputSchema;
    EXPECT_EQ(schema["type"], "object");
    // The schema closes the argument object, so a misspelt argument does not match it.
    EXPECT_EQ(schema["additionalProperties"], false);
    ASSERT_TRUE(schema["properties"].is_object());
    // Guards expected.properties[at] in the loop below in the same way as the check on the number
    // of tools.
    ASSERT_EQ(schema["properties"].size(), expected.properties.size());
    std::size_t at = 0;
    // The iterator and at advance together, which works only because the schema's members keep the
    // order they were declared in. pathA, sheetA, pathB, sheetB would come out differently if the
    // keys were sorted.
    for (auto property = schema["properties"].begin(); property != schema["properties"].end(); ++property, ++at) {
      const ExpectedProperty& want = expected.properties[at];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(property.key(), want.name);
      EXPECT_EQ(property.value()["type"], want.type);
      // A null in the table is a claim of its own: the member must be absent, not merely empty.
      // The settings objects are such a case, with no description at their own level.
      if (want.description)
        EXPECT_EQ(property.value().value("description", ""), want.description);
      else
        EXPECT_FALSE(property.value().contains("description"));
      // Parsing the expected text makes this a comparison of JSON values, so the type counts too:
      // a default of "200" as a string would not equal the number 200.
      if (want.defaultJson)
        EXPECT_EQ(property.value()["default"], Json::parse(want.defaultJson));
      else
        EXPECT_FALSE(property.value().contains("default"));
    }
    // Two forms pass for a tool without required arguments: no "required" member, or an empty
    // array. The contains test has to come first, since reading a missing key of a const Json is
    // undefined.
    if (expected.required.empty())
      EXPECT_FALSE(schema.contains("required") && !schema["required"].empty());
    else
      EXPECT_EQ(schema["required"].get<std::vector<std::string>>(), expected.required);
    // The session store is filled by the server and never shows.
    EXPECT_EQ(UseCase::DumpJson(schema).find("store"), std::string::npos);
  }
}

TEST(ToolCatalogue, NestedArgumentObjects) {
  const std::vector<ToolDescription> listed = ListedTools();
  // Position 3 is compare_folders; 9 and 10, used further down, are read_cells and adjust. The
  // first test pins these positions.
  const Json& folders = listed[3].InputSchema["properties"];
  const Json& settings = folders["settings"];
  EXPECT_EQ(settings["additionalProperties"], false);
  // The names are gathered in schema order and compared as a list, so reordering the switches
  // fails just as removing one does.
  std::vector<std::string> switches;
  for (auto member = settings["properties"].begin(); member != settings["properties"].end(); ++member) {
    switches.push_back(member.key());
    EXPECT_EQ(member.value()["type"], "boolean");
    // No switch carries a machine-readable default, although the description of compareByFormula
    // names false in words.
    EXPECT_FALSE(member.value().contains("default"));
  }
  EXPECT_EQ(switches, (std::vector<std::string>{"considerRowGaps", "considerColumnGaps", "compareByFormula",
                                                "compareExtras", "enableFuzzyNameMatching", "detectMoves"}));
  EXPECT_EQ(settings["properties"]["compareByFormula"]["description"],
            "数式セルは数式で比べる（既定 false＝計算結果の値）");
  // passwords is a map with free keys, the workbook paths, so additionalProperties holds a schema
  // for the values here instead of false.
  EXPECT_EQ(folders["passwords"]["additionalProperties"]["type"], "string");

  const Json& adjust = listed[10].InputSchema["properties"];
  // The keys of sheetPins are sheet names, which no schema can list. The shape of one sheet's pins
  // therefore sits under additionalProperties, and that inner object is closed again.
  const Json& pins = adjust["sheetPins"]["additionalProperties"];
  EXPECT_EQ(pins["type"], "object");
  EXPECT_EQ(pins["additionalProperties"], false);
  EXPECT_EQ(pins["properties"]["rowAntiPins"]["description"],
            R"(対応の禁止（{"a":20}＝A の行 20 をどこにも組ませない）)");
  // Row pins take row numbers and column pins take column letters, hence integer for a here and
  // string for b under colPins below.
  const Json& rowPin = pins["properties"]["rowPins"]["items"];
  EXPECT_EQ(rowPin["properties"]["a"]["type"], "integer");
  EXPECT_EQ(rowPin["additionalProperties"], false);
  EXPECT_EQ(pins["properties"]["colPins"]["items"]["properties"]["b"]["type"], "string");
  const Json& weights = adjust["sheetWeights"]["additionalProperties"];
  EXPECT_EQ(weights["properties"]["columnWeightsA"]["description"], "A 側だけ（列がずれているとき）");
  // Weights map a label to a factor. The labels are free, so only the type of the factor is fixed.
  EXPECT_EQ(weights["properties"]["rowWeights"]["additionalProperties"]["type"], "number");

  const Json& cells = listed[9].InputSchema["properties"];
  // The outer table can say only that ranges is an array; that each element is a string is checked
  // here.
  EXPECT_EQ(cells["ranges"]["items"]["type"], "string");
}

TEST(ToolRegistryNormalizeNode, TypeArraysAndNullDefaults) {
  // Comparing the dumped text shows dropped members and the order of the remaining ones in a
  // single string.
  const auto normalized = [](const char* node) {
    return UseCase::DumpJson(ToolRegistry::NormalizeNode(Json::parse(node)));
  };
  // A pair of one type and null collapses to the bare type, and a null default disappears with it.
  // The next case shows that the position of null in the array makes no difference.
  EXPECT_EQ(normalized(R"({"type":["string","null"],"default":null})"), R"({"type":"string"})");
  EXPECT_EQ(normalized(R"({"type":["null","object"]})"), R"({"type":"object"})");
  // With two types besides null there is no single type to collapse to, so the array stays whole,
  // null included. An array holding nothing but null is left alone too.
  EXPECT_EQ(normalized(R"({"type":["string","integer","null"]})"), R"({"type":["string","integer","null"]})");
  EXPECT_EQ(normalized(R"({"type":["null"]})"), R"({"type":["null"]})");
  // Only a null default is dropped; false is a real default and has to stay.
  EXPECT_EQ(normalized(R"({"type":"boolean","default":false})"), R"({"type":"boolean","default":false})");
  // A node that is not an object comes back unchanged, even when it holds the word type.
  EXPECT_EQ(normalized(R"(["type"])"), R"(["type"])");
}

TEST(ToolRegistryArguments, KnownAndUnknownNames) {
  const Json schema = Json::parse(R"({"type":"object","properties":{"pathA":{},"pathB":{}}})");
  EXPECT_EQ(ToolRegistry::KnownArguments(schema), (std::vector<std::string>{"pathA", "pathB"}));
  // Names are compared with case, so PathB is unknown although pathB is declared. The unknown
  // names keep the order of the request: y, PathB, x, with pathA taken out.
  EXPECT_EQ(ToolRegistry::UnknownArguments(schema, {"y", "pathA", "PathB", "x"}),
            (std::vector<std::string>{"y", "PathB", "x"}));
  // A schema that is not an object declares nothing to check against, so no name is reported as
  // unknown.
  EXPECT_TRUE(ToolRegistry::UnknownArguments(Json::parse("[]"), {"x"}).empty());
  // A schema without properties yields an empty list rather than an error, and so does a call that
  // carries no arguments at all.
  EXPECT_TRUE(ToolRegistry::KnownArguments(Json::parse(R"({"type":"object"})")).empty());
  EXPECT_TRUE(ToolRegistry::ArgumentNames(ToolCallRequest("t", std::nullopt)).empty());
}

}  // namespace
}  // namespace Ruvex::Mcp
