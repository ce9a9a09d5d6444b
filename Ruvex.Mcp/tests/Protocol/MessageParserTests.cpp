// Reading a line of the protocol: numbers kept as written, nesting capped,
// invalid UTF-8 replaced.

#include <gtest/gtest.h>

#include "Ruvex.Mcp/Protocol/MessageParser.h"

namespace Ruvex::Mcp {
namespace {

ParsedMessage Parsed(std::string_view line) {
  auto result = MessageParser::Parse(line);
  EXPECT_TRUE(std::holds_alternative<ParsedMessage>(result)) << line;
  return std::holds_alternative<ParsedMessage>(result) ? std::move(std::get<ParsedMessage>(result)) : ParsedMessage{};
}

TEST(MessageParser, KeepsTheWrittenFormOfNumbersThroughAMove) {
  ParsedMessage message = Parsed(R"({"a":{"b":[1,3e9,{"c~/d":1.50}]},"n":7,"big":18446744073709551616})");
  const Json arguments = std::move(message.Document["a"]);
  EXPECT_EQ(message.Numbers.TextOf(arguments["b"][1]), "3e9");
  EXPECT_EQ(message.Numbers.TextOf(arguments["b"][2]["c~/d"]), "1.50");
  EXPECT_EQ(message.Numbers.TextOf(arguments["b"][0]), "1");
  EXPECT_EQ(message.Numbers.TextOf(message.Document["big"]), "18446744073709551616");
}

TEST(MessageParser, ALaterMemberOfTheSameNameWins) {
  ParsedMessage message = Parsed(R"({"x":1.0,"x":"text","y":2.0,"y":3e1})");
  EXPECT_EQ(message.Document["x"], "text");
  EXPECT_EQ(message.Numbers.TextOf(message.Document["y"]), "3e1");
}

TEST(MessageParser, RefusesDeepNestingAndBrokenText) {
  const std::string deep =
      std::string(MessageParser::MaxDepth + 1, '[') + std::string(MessageParser::MaxDepth + 1, ']');
  const auto tooDeep = MessageParser::Parse(deep);
  ASSERT_TRUE(std::holds_alternative<MessageParseError>(tooDeep));
  EXPECT_NE(std::get<MessageParseError>(tooDeep).Reason.find("deeper"), std::string::npos);
  const std::string deepest = std::string(MessageParser::MaxDepth, '[') + std::string(MessageParser::MaxDepth, ']');
  EXPECT_TRUE(std::holds_alternative<ParsedMessage>(MessageParser::Parse(deepest)));

  for (const char* broken : {"", "{", R"({"a":})", "[1,]", "{} {}", "1e400", R"({"secret":"s3cret)"}) {
    const auto parsed = MessageParser::Parse(broken);
    ASSERT_TRUE(std::holds_alternative<MessageParseError>(parsed)) << broken;
    // The reason goes to the log and to the client: it never quotes the text.
    EXPECT_EQ(std::get<MessageParseError>(parsed).Reason.find("s3cret"), std::string::npos);
  }
}

TEST(MessageParser, ReplacesInvalidUtf8) {
  ParsedMessage message = Parsed("{\"name\":\"a\xff\xc3(b\"}");
  EXPECT_EQ(message.Document["name"], "a\xEF\xBF\xBD\xEF\xBF\xBD(b");
}

}  // namespace
}  // namespace Ruvex::Mcp
