/*
 * Checks how Power Query formulas are read, from bare section text up to the whole XML item. The
 * helpers build the container in layers: Mashup zips the entries and puts a header before them,
 * Base64 encodes the result, and Item wraps it in the DataMashup element. Tests enter at the layer
 * they need: ParseSection for text, ReadBinary for the binary, TryRead for the XML. Three outcomes
 * are kept apart: no value for items of another kind, an exception for broken data, and an empty
 * list for a section without members.
 */
#include "Ruvex.Excel/Ooxml/PowerQuerySource.h"

#include <gtest/gtest.h>

#include <random>

#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"

namespace Ruvex::Excel {
namespace {

using Lines = std::vector<std::string>;
using Formats::InvalidDataException;

// Low byte first, as the header fields are laid out: 100 becomes the bytes 64 00 00 00 in hex.
std::string U32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// The zip must be finished before its size can go into the header. Two fixed entries outside the
// formulas folder come ahead of the caller's, so the reader has to pass over them.
std::string Mashup(const std::vector<std::pair<std::string, std::string>>& entries, std::uint32_t version = 0) {
  Formats::StringSink sink;
  Formats::ZipWriter zip(sink);
  zip.AddEntry("[Content_Types].xml", "<Types/>");
  zip.AddEntry("Config/Package.xml", "<Package/>");
  for (const auto& [name, text] : entries) zip.AddEntry(name, text);
  zip.Finish();
  const std::string parts = sink.Take();
  // Permissions, metadata and bindings follow; they are not read.
  return U32(version) + U32(static_cast<std::uint32_t>(parts.size())) + parts + U32(4) + "perm" + U32(0) + U32(0);
}

// Three bytes make one 24-bit group and four letters; a short last group is filled with zero bits
// and padded. Seven bytes give 12 letters, the last two of them '='.
std::string Base64(const std::string& bytes) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t g = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) g |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) g |= static_cast<unsigned char>(bytes[i + 2]);
    out += a[g >> 18];
    out += a[(g >> 12) & 63];
    out += i + 1 < bytes.size() ? a[(g >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? a[g & 63] : '=';
  }
  return out;
}

std::string Item(const std::string& binary) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<DataMashup "
         "xmlns=\"http://schemas.microsoft.com/DataMashup\">\n  " +
         Base64(binary) + "\n</DataMashup>";
}

void ExpectQuery(const Core::Model::PowerQuery& q, const std::string& name, const Lines& lines) {
  EXPECT_EQ(q.Name(), name);
  EXPECT_EQ(q.Lines(), lines);
}

TEST(PowerQuerySourceTests, ParsesSectionMembers) {
  const std::string text =
      "section Section1;\r\n\r\nshared Query1 = let Source = 1 in Source;\r\n"
      "[ Description = \"a;b]\" ] shared #\"My \"\"Quoted\"\" Query\" =\r\n  let\r\n    s = \"x;y\" // ; in a "
      "comment\r\n"
      "  in\r\n    s /* ; */ ;\r\n"
      "Plain=\r\n\r\n  1\r\n\r\n;";
  // A ; ends a member only outside strings, comments, brackets and quoted names, so the decoys in
  // the text must not split a query. A doubled quote in a quoted name stands for one, and shared
  // may be absent, as with Plain.
  const auto queries = PowerQuerySource::ParseSection(text);
  ASSERT_EQ(queries.size(), 3u);
  ExpectQuery(queries[0], "Query1", {"let Source = 1 in Source"});
  ExpectQuery(queries[1], "My \"Quoted\" Query", {"let", "    s = \"x;y\" // ; in a comment", "  in", "    s /* ; */"});
  ExpectQuery(queries[2], "Plain", {"1"});
}

TEST(PowerQuerySourceTests, SectionKeywordNeedsAWordEnd) {
  // "section1" is no keyword: it is read as a member name.
  const auto queries = PowerQuerySource::ParseSection("section1 = 2;");
  ASSERT_EQ(queries.size(), 1u);
  ExpectQuery(queries[0], "section1", {"2"});
  EXPECT_TRUE(PowerQuerySource::ParseSection("section S;").empty());
  // A dot or a letter beyond ASCII carries the word on, while the ideographic space U+3000 ends
  // it.
  EXPECT_TRUE(PowerQuerySource::IsKeywordAt("shared.x", 0, "shared") == false);
  EXPECT_TRUE(PowerQuerySource::IsKeywordAt("shared\u3000x", 0, "shared"));
  EXPECT_FALSE(PowerQuerySource::IsKeywordAt("sharedé", 0, "shared"));
}

TEST(PowerQuerySourceTests, ScannerFailuresNameWhatIsUnclosed) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"section S; /* open", "閉じていないコメントがあります。"},
      {"section S; Q = \"open;", "閉じていない文字列があります。"},
      {"section S; Q = 1", "メンバーの終わりの ; が見つかりません。"},
      {"section S; [ a = 1 Q = 1;", "閉じていない [ があります。"},
      {"section S; #\"open = 1;", "閉じていない引用識別子があります。"},
      {"section S; = 1;", "クエリ名が見つかりません。"},
      {"section S; Q 1;", "クエリ「Q」の = が見つかりません。"},
  };
  for (const auto& c : cases) {
    try {
      PowerQuerySource::ParseSection(c.text);
      ADD_FAILURE() << c.text;
    } catch (const InvalidDataException& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

TEST(PowerQuerySourceTests, ToLinesTrimsTheBlockNotTheIndentation) {
  // CRLF, a lone CR and a lone LF all break lines. The first line loses its indentation along with
  // the blank lines before it; later lines keep theirs and lose trailing spaces.
  EXPECT_EQ(PowerQuerySource::ToLines(" \r\n  let\r    a = 1  \n  in a \r\n \r\n"),
            (Lines{"let", "    a = 1", "  in a"}));
  EXPECT_TRUE(PowerQuerySource::ToLines("  \n ").empty());
}

TEST(PowerQuerySourceTests, ReadsFormulaDocumentsOfTheMashupInNameOrder) {
  const std::string binary = Mashup({
      {"formulas/extra.M", "section Extra; shared B = 2;"},
      {"Formulas/Section1.m", "\xEF\xBB\xBFsection Section1; shared A = 1;"},
      {"formulas/notes.txt", "section X; shared X = 0;"},
      {"other/Section1.m", "section X; shared Y = 0;"},
  });
  // Section1.m comes before extra.M although it was added later: capital F sorts before small f,
  // so case counts in the order. Folder and extension match in either case, the byte order mark is
  // skipped, and notes.txt and the other folder give nothing.
  const auto queries = PowerQuerySource::TryRead(Item(binary));
  ASSERT_TRUE(queries.has_value());
  ASSERT_EQ(queries->size(), 2u);
  ExpectQuery((*queries)[0], "A", {"1"});
  ExpectQuery((*queries)[1], "B", {"2"});
}

TEST(PowerQuerySourceTests, OtherItemsAreNoMashup) {
  EXPECT_FALSE(PowerQuerySource::TryRead("<DataMashup xmlns=\"urn:other\">AAAA</DataMashup>").has_value());
  EXPECT_FALSE(
      PowerQuerySource::TryRead("<?xml version=\"1.0\"?><!-- c --><b:Sources xmlns:b=\"urn:b\"/>").has_value());
  // Once the root is a DataMashup in its own namespace, unclosed XML is an error and no longer a
  // reason to answer with no value.
  EXPECT_THROW(PowerQuerySource::TryRead("<DataMashup xmlns=\"http://schemas.microsoft.com/DataMashup\">AA"),
               Formats::XmlParseException);
  // Other software's items are not ours to judge, well-formed or not.
  for (const char* other : {"<b:Sources", "<b:Sources xmlns:b=\"urn:b\"><b:Source></b:Sources>", "not xml at all",
                            "<?xml version=\"1.0\"?><!DOCTYPE x><x/>", "<Sources><a></b></Sources>"}) {
    EXPECT_FALSE(PowerQuerySource::TryRead(other).has_value()) << other;
  }
}

TEST(PowerQuerySourceTests, BrokenContainersAreCorruptQueryData) {
  const auto expectBroken = [](const std::string& item, bool withInner) {
    try {
      PowerQuerySource::TryRead(item);
      ADD_FAILURE() << "no failure";
    } catch (const CorruptPackageException& e) {
      EXPECT_EQ(e.Inner() != nullptr, withInner);
    }
  };
  expectBroken("<DataMashup xmlns=\"http://schemas.microsoft.com/DataMashup\">A*AA</DataMashup>", true);
  // Seven bytes cannot hold the eight of version and size; the next item promises 100 bytes of
  // parts and brings five. Neither failure has an inner exception, unlike the bad Base64 letter
  // above.
  expectBroken(Item(std::string(7, '\0')), false);
  expectBroken(Item(U32(0) + U32(100) + "short"), false);
  try {
    PowerQuerySource::ReadBinary(Mashup({}, 1));
    ADD_FAILURE();
  } catch (const InvalidDataException& e) {
    EXPECT_STREQ(e.what(), "DataMashup の版 1 は未対応です。");
  }
  // A size of 4 fits within the five bytes that follow, so the failure comes from bytes that are
  // no zip.
  EXPECT_THROW(PowerQuerySource::ReadBinary(U32(0) + U32(4) + "nozip"), InvalidDataException);
  EXPECT_TRUE(PowerQuerySource::ReadBinary(Mashup({{"Formulas/Section1.m", "section S;"}})).empty());
}

// Damaged containers fail with an exception or read what is left; the
// sanitizers catch any read outside the input.
TEST(PowerQuerySourceTests, SurvivesRandomDamage) {
  const std::string binary =
      Mashup({{"Formulas/Section1.m", "section S; shared A = \"x;\" & 1; shared #\"B\" = [a=1];"}});
  ASSERT_EQ(PowerQuerySource::ReadBinary(binary).size(), 2u);
  // The fixed seed repeats the same damage in each run, so a failing round can be found again.
  std::mt19937 rng(5);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = binary;
    const int flips = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < flips; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    try {
      PowerQuerySource::ReadBinary(bytes);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace
}  // namespace Ruvex::Excel
