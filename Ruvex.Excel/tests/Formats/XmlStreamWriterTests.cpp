// The writer's escaping of long texts, which it writes in bounded pieces,
// against a one-character-at-a-time escaper on random texts.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Ruvex.Excel/Formats/XmlStreamWriter.h"

namespace Ruvex::Excel::Formats {
namespace {

// Serves as the reference that the writer's output is compared with, deciding each character on
// its own. Ampersand, angle brackets and carriage return are escaped everywhere, while quote, tab
// and newline are escaped only when attribute is set. With raw set, an exact "&#38;" passes
// through unchanged, but any other ampersand still becomes "&amp;".
std::string EscapeOneByOne(std::string_view s, bool attribute, bool raw) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '&' && raw && s.substr(i, 5) == "&#38;") {
      out += "&#38;";
      // Together with the loop's own increment this skips all five characters: a match at 10
      // continues at 15.
      i += 4;
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"' && attribute) {
      out += "&quot;";
    } else if (c == '\t' && attribute) {
      out += "&#9;";
    } else if (c == '\n' && attribute) {
      out += "&#10;";
    } else if (c == '\r') {
      out += "&#13;";
    } else {
      out += c;
    }
  }
  return out;
}

TEST(XmlStreamWriterTests, LongTextsAreEscapedAsAWhole) {
  std::mt19937 random(8);
  // The multi-character pieces matter most, since a boundary between bounded writes can fall
  // inside "&#38;" or the three-byte UTF-8 character.
  const std::string pieces[] = {"a", "xyz", "&", "&#38;", "<", ">", "\"", "\t", "\n", "\r", "\xE3\x81\x82"};
  for (int round = 0; round < 12; ++round) {
    std::string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 70000)(random);
    while (text.size() < length) text += pieces[random() % std::size(pieces)];
    StringXmlOutput output;
    {
      XmlStreamWriter writer(output);
      writer.StartElement("", "e");
      writer.Attribute("", "a", text);
      writer.RawAttribute("", "r", text);
      writer.Text(text);
      writer.EndElement();
      writer.Flush();
    }
    EXPECT_EQ(output.Bytes(), "<e a=\"" + EscapeOneByOne(text, true, false) + "\" r=\"" +
                                  EscapeOneByOne(text, true, true) + "\">" + EscapeOneByOne(text, false, false) +
                                  "</e>")
        << round;
  }
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
