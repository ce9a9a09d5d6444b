// Reading a line of the protocol: numbers kept as written, nesting capped,
// invalid UTF-8 replaced.

#include <gtest/gtest.h>

#include <limits>

#include "Ruvex.Mcp/Protocol/MessageParser.h"

namespace Ruvex::Mcp {
namespace {

// Parses single protocol lines and checks both outcomes of the variant that MessageParser::Parse
// returns: a ParsedMessage, whose Numbers gives back the written text of a number node in
// Document, or a MessageParseError with a Reason. Tests of accepted lines go through this helper,
// which records a failure naming the line and then returns an empty message, so std::get does not
// throw. Refused lines call Parse directly.
ParsedMessage Parsed(std::string_view line) {
  auto result = MessageParser::Parse(line);
  EXPECT_TRUE(std::holds_alternative<ParsedMessage>(result)) << line;
  return std::holds_alternative<ParsedMessage>(result) ? std::move(std::get<ParsedMessage>(result)) : ParsedMessage{};
}

TEST(MessageParser, KeepsTheWrittenFormOfNumbersThroughAMove) {
  // 18446744073709551616 is 2^64, one above the largest unsigned 64-bit integer.
  ParsedMessage message = Parsed(R"({"a":{"b":[1,3e9,{"c~/d":1.50}]},"n":7,"big":18446744073709551616})");
  // The subtree leaves Document before its numbers are looked up, so the lookup has to keep
  // working once the nodes have a new owner.
  const Json arguments = std::move(message.Document["a"]);
  EXPECT_EQ(message.Numbers.TextOf(arguments["b"][1]), "3e9");
  EXPECT_EQ(message.Numbers.TextOf(arguments["b"][2]["c~/d"]), "1.50");
  EXPECT_EQ(message.Numbers.TextOf(arguments["b"][0]), "1");
  EXPECT_EQ(message.Numbers.TextOf(message.Document["big"]), "18446744073709551616");
}

TEST(MessageParser, ALaterMemberOfTheSameNameWins) {
  // The text kept for y must be that of the later 3e1, not of the 2.0 read first.
  ParsedMessage message = Parsed(R"({"x":1.0,"x":"text","y":2.0,"y":3e1})");
  EXPECT_EQ(message.Document["x"], "text");
  EXPECT_EQ(message.Numbers.TextOf(message.Document["y"]), "3e1");
}

TEST(MessageParser, RefusesDeepNestingAndBrokenText) {
  // The cap is inclusive: MaxDepth + 1 open brackets are refused, exactly MaxDepth are still read.
  const std::string deep =
      std::string(MessageParser::MaxDepth + 1, '[') + std::string(MessageParser::MaxDepth + 1, ']');
  const auto tooDeep = MessageParser::Parse(deep);
  ASSERT_TRUE(std::holds_alternative<MessageParseError>(tooDeep));
  EXPECT_NE(std::get<MessageParseError>(tooDeep).Reason.find("deeper"), std::string::npos);
  const std::string deepest = std::string(MessageParser::MaxDepth, '[') + std::string(MessageParser::MaxDepth, ']');
  EXPECT_TRUE(std::holds_alternative<ParsedMessage>(MessageParser::Parse(deepest)));

  // 1e400x and [1e400,] join an out-of-range number to broken syntax, so accepting the number must
  // not let the text through.
  for (const char* broken : {"", "{", R"({"a":})", "[1,]", "{} {}", "1e400x", "[1e400,]", R"({"secret":"s3cret)"}) {
    const auto parsed = MessageParser::Parse(broken);
    ASSERT_TRUE(std::holds_alternative<MessageParseError>(parsed)) << broken;
    // The reason goes to the log and to the client: it never quotes the text.
    EXPECT_EQ(std::get<MessageParseError>(parsed).Reason.find("s3cret"), std::string::npos);
  }
}

TEST(MessageParser, KeepsANumberTooLargeForADoubleAsWritten) {
  // Valid JSON, just out of a double's range: the message stands, the number
  // reads as an infinity that keeps its text, and strings are left alone.
  ParsedMessage message = Parsed(R"({"a":[1e400,"1e400",-2E+999,0.5],"b":{"c":1)" + std::string(400, '0') + "}}");
  const Json& list = message.Document["a"];
  ASSERT_TRUE(list[0].is_number_float());
  EXPECT_EQ(list[0].get<double>(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(message.Numbers.TextOf(list[0]), "1e400");
  EXPECT_EQ(list[1], "1e400");
  EXPECT_EQ(list[2].get<double>(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(message.Numbers.TextOf(list[2]), "-2E+999");
  EXPECT_EQ(message.Numbers.TextOf(list[3]), "0.5");
  EXPECT_EQ(message.Numbers.TextOf(message.Document["b"]["c"]), "1" + std::string(400, '0'));
  EXPECT_TRUE(Parsed("1e400").Document.is_number_float());
}

TEST(MessageParser, ReplacesInvalidUtf8) {
  ParsedMessage message = Parsed("{\"name\":\"a\xff\xc3(b\"}");
  // \xff cannot start a sequence and \xc3 lacks its continuation byte, so each turns into one
  // U+FFFD (EF BF BD) and the ( after them survives.
  EXPECT_EQ(message.Document["name"], "a\xEF\xBF\xBD\xEF\xBF\xBD(b");
}

}  // namespace
}  // namespace Ruvex::Mcp
