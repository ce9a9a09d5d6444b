/*
 * Checks that a tree built event by event equals the one nlohmann's own parser builds from the
 * same text. Each case is read twice: sax_parse drives Replay, whose callbacks pass values, keys
 * and brackets on to a JsonTreeBuilder, and Json::parse supplies the expected tree. Replay notes
 * the deepest nesting on the way, and at the end the builder must have nothing left open.
 */
#include "Ruvex.UseCase/Json/JsonTreeBuilder.h"

#include <gtest/gtest.h>

namespace Ruvex::UseCase {
namespace {

// Replays a document's events into a builder, the way nlohmann's parser hands them.
class Replay {
 public:
  bool null() { return Value(Json(nullptr)); }
  bool boolean(bool value) { return Value(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return Value(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Value(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Value(Json(value)); }
  bool string(Json::string_t& value) { return Value(Json(value)); }
  // JSON text has no binary values, so the parser does not call this here; false would stop the
  // parse.
  bool binary(Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return Opened(tree.Open(Json::object())); }
  bool start_array(std::size_t) { return Opened(tree.Open(Json::array())); }
  bool key(Json::string_t& name) {
    tree.Key(name);
    return true;
  }
  bool end_object() { return Closed(); }
  bool end_array() { return Closed(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

  JsonTreeBuilder tree;
  std::size_t deepest = 0;

 private:
  bool Value(Json&& value) {
    tree.Add(std::move(value));
    return true;
  }
  bool Opened(Json* opened) {
    EXPECT_EQ(tree.Innermost(), opened);
    // Measured right after an opening bracket, the only moment nesting grows: [1,[2,[3]],{"a":[]}]
    // reaches 3 at [3] and again at the empty array.
    deepest = std::max(deepest, tree.Depth());
    return true;
  }
  bool Closed() {
    tree.Close();
    return true;
  }
};

TEST(JsonTreeBuilderTests, BuildsTheDocumentTheParserReads) {
  const struct {
    const char* text;
    std::size_t depth;
  } cases[] = {
      {"3", 0},
      {"\"x\"", 0},
      {"null", 0},
      {"[]", 1},
      {"{}", 1},
      {"[1,[2,[3]],{\"a\":[]}]", 3},
      {"{\"b\":1,\"a\":{\"c\":[true,false]},\"b\":2}", 3},  // a repeated key takes the last value
      {"{\"z\":{},\"y\":[{},{}],\"x\":0.5}", 3},
  };
  for (const auto& c : cases) {
    Replay replay;
    ASSERT_TRUE(Json::sax_parse(std::string_view(c.text), &replay)) << c.text;
    EXPECT_EQ(replay.tree.Root(), Json::parse(c.text)) << c.text;
    EXPECT_EQ(DumpJson(replay.tree.Root()), DumpJson(Json::parse(c.text))) << c.text;  // members in order
    EXPECT_EQ(replay.deepest, c.depth) << c.text;
    EXPECT_EQ(replay.tree.Depth(), 0u) << c.text;
    // A bare value such as 3 never opens a container, so this holds for it too.
    EXPECT_EQ(replay.tree.Innermost(), nullptr) << c.text;
  }
}

}  // namespace
}  // namespace Ruvex::UseCase
