// The argument check and the call wrapper's refusals, with their exact texts,
// against the registry's own schemas.

#include <gtest/gtest.h>

#include "Ruvex.Mcp/McpError.h"
#include "Ruvex.Mcp/ToolArguments.h"
#include "Ruvex.Mcp/ToolRegistry.h"
#include "Ruvex.Mcp/tests/McpTestSupport.h"

namespace Ruvex::Mcp {
namespace {

using Testing::Parse;
using Testing::SchemaOf;

constexpr const char* Ran = "(ran)";

// Stands in for the tool itself: it has the real tool's description and
// answers Ran, so a case shows whether the wrapper let the call through.
class PassingTool final : public McpTool {
 public:
  // The schema is looked up by the tool's name, so a case is checked against the real arguments
  // while nothing of the real tool is run.
  explicit PassingTool(std::string name) : description_{name, "", SchemaOf(name)} {}
  const ToolDescription& Description() const override { return description_; }
  // The request is ignored, so this answer says just one thing: the call reached the tool.
  ToolResult Invoke(const ToolCallRequest&, const CancellationToken&) override { return {Ran, false}; }

 private:
  ToolDescription description_;
};

// What the assistant reads for this call: Ran, or the refusal.
std::string Outcome(const std::string& tool, const std::optional<std::string>& arguments) {
  // The wrapper takes ownership of the tool, and each call of Outcome builds a new pair, so cases
  // cannot affect one another.
  ToolRegistry::ErrorMessagePassthrough wrapper(std::make_unique<PassingTool>(tool));
  // Starts as a call without an argument object and stays so when no arguments are given, which is
  // a different case from an empty object.
  ToolCallRequest request(tool, std::nullopt);
  if (arguments) {
    ParsedMessage parsed = Parse(*arguments);
    // The numbers are passed along beside the parsed document. Range refusals quote a number as it
    // was written, such as 3e9 or -3.0E+9, and a parsed double no longer holds that spelling.
    request = ToolCallRequest(tool, std::move(parsed.Document), std::move(parsed.Numbers));
  }
  try {
    return wrapper.Invoke(request, CancellationToken()).Text;
  } catch (const McpError& refusal) {
    // Only the refusal type is turned into text; an exception of another type leaves this function
    // and fails the test.
    return refusal.what();
  }
}

// One row of the table: a call and the full text expected back.
struct CheckCase {
  const char* tool;
  const char* arguments;  // null: a call without an argument object
  // Either Ran or the complete refusal; a partial text would not match.
  const char* outcome;
};

// Row order does not matter, but some rows show which check wins: {"foo":1} also lacks both paths,
// yet only the unknown name is reported. For limit, 2147483647 passes and 2147483648 gets the
// range text, while the string "3000000000" is refused as a string without a range. The literal
// 3.0 is no integer, though 3e9 is treated as one out of range. Weights are plain numbers, so 3.0,
// "0.5" and "1e2" pass and "Infinity" does not. When a text changes, the rows that quote it must
// change too.
const CheckCase Cases[] = {
    // Unknown names: exact comparison, all of them, before anything else.
    {"compare_workbooks", R"({"pathA":"/a.xlsx","pathB":"/b.xlsx","foo":1})",
     "引数 'foo' は compare_workbooks にはありません。使える引数: pathA, pathB, settings, passwordA, passwordB"},
    {"delete_result_folders", R"({"x":1})",
     "引数 'x' は delete_result_folders にはありません。delete_result_folders は引数を取りません。"},
    {"delete_result_folders", R"({"force":true})",
     "引数 'force' は delete_result_folders にはありません。delete_result_folders は引数を取りません。"},
    {"compare_workbooks", R"({"pathA":"/a.xlsx","x":1,"pathB":"/b.xlsx","y":2})",
     "引数 'x', 'y' は compare_workbooks にはありません。使える引数: pathA, pathB, settings, passwordA, passwordB"},
    {"compare_workbooks", R"({"PathA":"/a.xlsx","pathB":"/b.xlsx"})",
     "引数 'PathA' は compare_workbooks にはありません。使える引数: pathA, pathB, settings, passwordA, passwordB"},
    {"compare_workbooks", R"({"foo":1})",
     "引数 'foo' は compare_workbooks にはありません。使える引数: pathA, pathB, settings, passwordA, passwordB"},
    // Missing required arguments, all in one sentence.
    {"compare_workbooks", R"({"pathA":"/a.xlsx"})",
     "引数 'pathB' がありません。compare_workbooks の必須の引数: pathA, pathB"},
    {"compare_workbooks", nullptr, "引数 'pathA', 'pathB' がありません。compare_workbooks の必須の引数: pathA, pathB"},
    {"compare_workbooks", "{}", "引数 'pathA', 'pathB' がありません。compare_workbooks の必須の引数: pathA, pathB"},
    {"delete_result_folders", nullptr, Ran},
    // Null: accepted where the default was null, refused where a default is kept.
    {"compare_folders", R"({"pathA":"/a","pathB":"/b","settings":null})", Ran},
    {"compare_folders", R"({"pathA":"/a","pathB":"/b","recursive":null})",
     "引数 'recursive' に null は使えません。真偽値（true か false）で指定してください。"},
    {"get_details", R"({"comparisonId":"x","limit":null})",
     "引数 'limit' に null は使えません。整数で指定してください。"},
    {"get_details", R"({"comparisonId":null})", "引数 'comparisonId' に null は使えません。文字列で指定してください。"},
    {"list_sheets", R"({"path":"/a.xlsx","password":null})", Ran},
    // Integers: 32-bit, also written as strings with at most a sign.
    {"get_details", R"({"comparisonId":"x","limit":"200"})", Ran},
    {"get_details", R"({"comparisonId":"x","limit":"+5","offset":"-0"})", Ran},
    {"get_details", R"({"comparisonId":"x","limit":"abc"})",
     "引数 'limit' は整数で指定してください（渡された値は文字列）。"},
    {"get_details", R"({"comparisonId":"x","limit":" 5"})",
     "引数 'limit' は整数で指定してください（渡された値は文字列）。"},
    {"get_details", R"({"comparisonId":"x","limit":"5.0"})",
     "引数 'limit' は整数で指定してください（渡された値は文字列）。"},
    {"get_details", R"({"comparisonId":"x","limit":"3000000000"})",
     "引数 'limit' は整数で指定してください（渡された値は文字列）。"},
    {"get_details", R"({"comparisonId":"x","limit":3.0})", "引数 'limit' は整数で指定してください（渡された値は数）。"},
    {"get_details", R"({"comparisonId":"x","limit":2.5})", "引数 'limit' は整数で指定してください（渡された値は数）。"},
    {"get_details", R"({"comparisonId":"x","limit":2147483647,"offset":-2147483648})", Ran},
    {"get_details", R"({"comparisonId":"x","limit":2147483648})",
     "引数 'limit' は -2147483648〜2147483647 の整数で指定してください（渡された値: 2147483648）。"},
    {"get_details", R"({"comparisonId":"x","limit":3000000000})",
     "引数 'limit' は -2147483648〜2147483647 の整数で指定してください（渡された値: 3000000000）。"},
    {"get_details", R"({"comparisonId":"x","limit":3e9})",
     "引数 'limit' は -2147483648〜2147483647 の整数で指定してください（渡された値: 3e9）。"},
    {"get_details", R"({"comparisonId":"x","offset":-3.0E+9})",
     "引数 'offset' は -2147483648〜2147483647 の整数で指定してください（渡された値: -3.0E+9）。"},
    {"get_details", R"({"comparisonId":"x","limit":99999999999999999999999})",
     "引数 'limit' は -2147483648〜2147483647 の整数で指定してください（渡された値: 99999999999999999999999）。"},
    {"get_details", R"({"comparisonId":"x","limit":true})",
     "引数 'limit' は整数で指定してください（渡された値は真偽値）。"},
    // Only the first problem, in argument order and, inside an object, in key order.
    {"get_details", R"({"comparisonId":"x","offset":"a","limit":"b"})",
     "引数 'offset' は整数で指定してください（渡された値は文字列）。"},
    {"compare_workbooks", R"({"pathA":"/a","pathB":"/b","settings":{"detectMoves":"x","considerRowGaps":"y"}})",
     "引数 'settings.detectMoves' は真偽値（true か false）で指定してください（渡された値は文字列）。"},
    // Keys inside objects: exact first, then ignoring case; closed objects.
    {"compare_workbooks", R"({"pathA":"/a","pathB":"/b","settings":{"detectMove":true}})",
     "キー 'settings.detectMove' は使えません。settings で使えるキー: considerRowGaps, considerColumnGaps, "
     "compareByFormula, compareExtras, enableFuzzyNameMatching, detectMoves"},
    {"compare_workbooks", R"({"pathA":"/a","pathB":"/b","settings":{"DetectMoves":true,"detectmoves":null}})", Ran},
    {"compare_workbooks", R"({"pathA":"/a","pathB":"/b","settings":{"DetectMoves":"yes"}})",
     "引数 'settings.detectMoves' は真偽値（true か false）で指定してください（渡された値は文字列）。"},
    {"compare_workbooks", R"({"pathA":"/a","pathB":"/b","settings":[]})",
     "引数 'settings' はオブジェクト（{…}）で指定してください（渡された値は配列）。"},
    {"compare_workbooks", R"({"pathA":5,"pathB":"/b"})", "引数 'pathA' は文字列で指定してください（渡された値は数）。"},
    // Map entries, arrays and nested records name their whole path.
    {"adjust", R"({"comparisonId":"x","sheetPins":{"売上":{"rowPins":[{"a":3000000000,"b":1}]}}})",
     "引数 'sheetPins[\"売上\"].rowPins[0].a' は -2147483648〜2147483647 の整数で指定してください（渡された値: "
     "3000000000）。"},
    {"adjust", R"({"comparisonId":"x","sheetPins":{"売上":{"rowPins":[{"a":1,"c":2}]}}})",
     "キー 'sheetPins[\"売上\"].rowPins[0].c' は使えません。sheetPins[\"売上\"].rowPins[0] で使えるキー: a, b"},
    {"adjust", R"({"comparisonId":"x","sheetPins":{"売上":{"rowPins":[null]}}})",
     "引数 'sheetPins[\"売上\"].rowPins[0]' に null は使えません。オブジェクト（{…}）で指定してください。"},
    {"adjust", R"({"comparisonId":"x","sheetPins":{"売上":{"rowPins":null,"colPins":[{"a":"C","b":"D"}]}}})", Ran},
    {"adjust", R"({"comparisonId":"x","sheetWeights":{"売上":{"columnWeights":{"C":3.0,"D":"0.5","E":"1e2"}}}})", Ran},
    {"adjust", R"({"comparisonId":"x","sheetWeights":{"売上":{"columnWeights":{"C":"x"}}}})",
     "引数 'sheetWeights[\"売上\"].columnWeights[\"C\"]' は数で指定してください（渡された値は文字列）。"},
    {"adjust", R"({"comparisonId":"x","sheetWeights":{"売上":{"columnWeights":{"C":"Infinity"}}}})",
     "引数 'sheetWeights[\"売上\"].columnWeights[\"C\"]' は数で指定してください（渡された値は文字列）。"},
    {"compare_folders", R"({"pathA":"/a","pathB":"/b","passwords":{"/a/x.xlsx":5}})",
     "引数 'passwords[\"/a/x.xlsx\"]' は文字列で指定してください（渡された値は数）。"},
    {"compare_folders", R"({"pathA":"/a","pathB":"/b","passwords":{"/a/x.xlsx":null}})",
     "引数 'passwords[\"/a/x.xlsx\"]' に null は使えません。文字列で指定してください。"},
    {"read_cells", R"({"comparisonId":"x","side":"A","ranges":["A1",5]})",
     "引数 'ranges[1]' は文字列で指定してください（渡された値は数）。"},
    {"read_cells", R"({"comparisonId":"x","side":"A","ranges":"A1"})",
     "引数 'ranges' は配列（[…]）で指定してください（渡された値は文字列）。"},
    // A number too large for a double is a number, of no type the schema allows.
    {"get_details", R"({"comparisonId":"x","limit":1e400})",
     "引数 'limit' は整数で指定してください（渡された値は数）。"},
    {"get_details", R"({"comparisonId":"x","offset":-1E+400})",
     "引数 'offset' は整数で指定してください（渡された値は数）。"},
    {"adjust", R"({"comparisonId":"x","sheetWeights":{"売上":{"columnWeights":{"C":1e400}}}})",
     "引数 'sheetWeights[\"売上\"].columnWeights[\"C\"]' は数で指定してください（渡された値は数）。"},
};

// Carries no state of its own; it ties the rows to the parameterised test below.
class CheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, AnswersExactly) {
  const CheckCase& c = GetParam();
  // A null pointer must become nullopt here, because building a std::string from null is
  // undefined. The message prints the call, since the row's index alone would not tell which case
  // failed.
  EXPECT_EQ(Outcome(c.tool, c.arguments ? std::optional<std::string>(c.arguments) : std::nullopt), c.outcome)
      << c.tool << " " << (c.arguments ? c.arguments : "(no arguments)");
}

// Takes its rows from the array, so a case added there runs without a change here.
INSTANTIATE_TEST_SUITE_P(Calls, CheckTable, ::testing::ValuesIn(Cases));

// A schema of our own that uses references, to show how they are followed.
const Json& ReferenceSchema() {
  // Parsed once, on the first call, and kept until the program ends, so the references handed to a
  // checker stay valid. The paths after "#" start at the root of this document, which is why the
  // checker needs the whole schema as well as the part for one value. In such a path "~1" stands
  // for "/", so "a~1b" leads to the member "a/b". The member loop points at itself, to show that
  // following it comes to an end.
  static const Json schema = Json::parse(R"({
    "type": "object",
    "properties": {
      "first": {"type": "object", "properties": {"n": {"type": "integer"}}},
      "second": {"$ref": "#/properties/first"},
      "broken": {"$ref": "#/properties/nowhere"},
      "a/b": {"type": "string"},
      "slash": {"$ref": "#/properties/a~1b"},
      "t~1": {"type": "boolean"},
      "tilde": {"$ref": "#/properties/t~01"},
      "loop": {"$ref": "#/properties/loop"},
      "either": {"type": ["integer", "string", "null"]}
    }
  })");
  return schema;
}

// Checks one value against the property of that name, which must exist in the schema above. The
// name also becomes the start of the path quoted in a refusal, as in 'second.n'.
std::optional<std::string> CheckValue(const std::string& name, const char* value, bool numbersFromStrings = true) {
  // The first switch decides whether a string such as "7" may stand for a number; tests turn it
  // off through the parameter.
  const ToolArguments::Checker checker(ReferenceSchema(), numbersFromStrings, true);
  return checker.Value(name, Json::parse(value), ReferenceSchema()["properties"][name]);
}

TEST(ToolArgumentsChecker, FollowsLocalReferences) {
  // The reference is followed to the schema of first, but the refusal names second, the argument
  // the caller actually wrote.
  EXPECT_EQ(CheckValue("second", R"({"n":"x"})"), "引数 'second.n' は整数で指定してください（渡された値は文字列）。");
  EXPECT_EQ(CheckValue("slash", "5"), "引数 'slash' は文字列で指定してください（渡された値は数）。");
  // "~1" is read before "~0": "t~01" names the member "t~1", not "t/".
  EXPECT_EQ(CheckValue("tilde", "5"), "引数 'tilde' は真偽値（true か false）で指定してください（渡された値は数）。");
  // A reference that leads nowhere, or only to itself, leaves the value unchecked.
  EXPECT_EQ(CheckValue("broken", "5"), std::nullopt);
  // Finishing at all is part of this check: a checker that kept following the reference would not
  // return.
  EXPECT_EQ(CheckValue("loop", "5"), std::nullopt);
}

// A type list accepts a value that fits one of its types.
TEST(ToolArgumentsChecker, TypeListsAndTheNumberStringSwitch) {
  EXPECT_EQ(CheckValue("either", "\"x\""), std::nullopt);
  EXPECT_EQ(CheckValue("either", "null"), std::nullopt);
  // The refusal joins the allowed types with か and leaves out null, although null itself is
  // accepted as shown just before.
  EXPECT_EQ(CheckValue("either", "true"), "引数 'either' は整数 か 文字列で指定してください（渡された値は真偽値）。");
  EXPECT_EQ(CheckValue("first", R"({"n":"7"})"), std::nullopt);
  // The same value passed just above. With the switch off, the string is refused, and the path
  // leads to the nested key.
  EXPECT_EQ(CheckValue("first", R"({"n":"7"})", false),
            "引数 'first.n' は整数で指定してください（渡された値は文字列）。");
}

TEST(ToolArgumentsChecker, RequiredLists) {
  // The entry 1 is not a string and is skipped, while the names around it keep their order.
  EXPECT_EQ(ToolArguments::Required(Json::parse(R"({"required":["a",1,"b"]})")), (std::vector<std::string>{"a", "b"}));
  // A required list that is a plain string counts as empty; it is not read as a single name.
  EXPECT_TRUE(ToolArguments::Required(Json::parse(R"({"required":"a"})")).empty());
  // A schema that is an array instead of an object has no required names either, and asking for
  // them does not throw.
  EXPECT_TRUE(ToolArguments::Required(Json::parse("[]")).empty());
  // A schema that is no object checks nothing.
  EXPECT_EQ(ToolArguments::Check("t", Json::parse("true"), nullptr, ToolRegistry::ToolJson()), std::nullopt);
}

// Covers two refusals for nested objects: a required key missing inside an argument, and a key
// given to an object that allows none.
TEST(ToolArgumentsChecker, NestedObjectRequiredKeysAndClosedObjectsWithoutKeys) {
  const Json schema = Json::parse(R"({
    "type": "object",
    "properties": {
      "pin": {"type": "object", "properties": {"a": {"type": "integer"}, "b": {"type": "integer"}},
              "required": ["a", "b"]},
      "none": {"type": "object", "properties": {}, "additionalProperties": false}
    }
  })");
  // Both switches are on, as in the calls above that leave the default.
  const ToolArguments::Checker checker(schema, true, true);
  // The key "B" is matched to b when case is ignored, so only a is reported missing. The list at
  // the end still names both required keys.
  EXPECT_EQ(checker.Value("pin", Json::parse(R"({"B":1})"), schema["properties"]["pin"]),
            "引数 'pin' にキー 'a' がありません。必須のキー: a, b");
  // With no keys to offer, the refusal says that the object takes none, instead of ending in an
  // empty list of usable keys.
  EXPECT_EQ(checker.Value("none", Json::parse(R"({"k":1})"), schema["properties"]["none"]),
            "キー 'none.k' は使えません。none はキーを取りません。");
}

}  // namespace
}  // namespace Ruvex::Mcp
