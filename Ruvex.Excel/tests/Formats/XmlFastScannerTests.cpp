// The fast scanner against libxml2 alone: every document must give the same
// events (names as the dictionary's pointers), the same text and the same
// outcome, whatever the scanner's buffer sizes.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Formats/XmlTagGuard.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"

namespace Ruvex::Excel::Formats {
namespace {

// Every event as a line; text between two markup events as one line.
class XmlEventRecorder final : public XmlSaxHandler {
 public:
  // Must be set before Parse runs, because Name and the stop logic go through it. It can't be a
  // constructor argument, since the parser itself is constructed with a reference to this
  // recorder.
  XmlSaxParser* parser = nullptr;
  std::string log;
  std::size_t stopAfter = 0;  // stop at this element start (0: never)

  void StartDocument(const XmlDeclaration& d) override {
    Flush();
    log += "D " + d.Version + " " + std::to_string(d.Standalone) + "\n";
  }
  void StartElement(const char* local, const char* prefix, const char* uri, const XmlNamespaces& ns,
                    const XmlAttributes& attributes) override {
    Flush();
    log += "S " + Name(local) + " " + Name(prefix) + " " + Name(uri);
    for (int i = 0; i < ns.Count(); ++i) log += " ns(" + Name(ns.Prefix(i)) + "=" + Name(ns.Uri(i)) + ")";
    // Adds " assigned" when AssignValue and Value disagree and " encoded" when the raw value still
    // needs decoding. AttributeValuesReadAsDecodedOnBothPaths searches the log for these words, so
    // their spelling and order matter.
    for (int i = 0; i < attributes.Count(); ++i) {
      // The value both as handed and as decoded, by each way a handler reads it.
      std::string assigned;
      attributes.AssignValue(i, assigned);
      log += " a(" + Name(attributes.LocalName(i)) + " " + Name(attributes.Prefix(i)) + " " + Name(attributes.Uri(i)) +
             "=" + std::string(attributes.RawValue(i)) + " value " + attributes.Value(i) +
             (assigned == attributes.Value(i) ? "" : " assigned " + assigned) +
             (attributes.IsRawValueDecoded(i) ? "" : " encoded") + ")";
    }
    log += "\n";
    // The start is logged before the stop, so the log shows the element at which parsing was told
    // to end and any event that wrongly follows it.
    if (stopAfter > 0 && ++starts_ == stopAfter) parser->Stop();
  }
  void EndElement() override {
    Flush();
    log += "E\n";
  }
  // Text is gathered, not logged, because where a run is split into calls may depend on the buffer
  // size. Logging each piece would report differences that mean nothing.
  void Characters(std::string_view text) override { text_ += text; }
  void Comment(std::string_view text) override {
    Flush();
    log += "C[" + std::string(text) + "]\n";
  }
  void ProcessingInstruction(std::string_view target, std::string_view data) override {
    Flush();
    log += "P[" + std::string(target) + "|" + std::string(data) + "]\n";
  }
  // Markup events call this before logging themselves, which keeps text in its place among them.
  // RecordXmlEvents calls it once more at the end, so text delivered just before an error or the
  // end of input isn't lost.
  void Flush() {
    if (!text_.empty()) log += "T[" + text_ + "]\n";
    text_.clear();
  }

 private:
  // Compares pointers, not letters: a name that reads correctly but isn't the dictionary's own
  // pointer is marked and so makes the logs differ. A null name becomes "-", which keeps it apart
  // from an empty one.
  std::string Name(const char* p) {
    if (!p) return "-";
    std::string s = p;
    return parser->Intern(s) == p ? s : s + "(not interned)";
  }
  std::string text_;
  std::size_t starts_ = 0;
};

// Turns a whole parse into one comparable string: the events, then "ok" or the exception's kind
// and message. Events logged before a failure stay in the result, so two runs match only if they
// also fail at the same point with the same words.
std::string RecordXmlEvents(std::string_view xml, const XmlScanOptions& options, std::size_t stopAfter = 0) {
  MemoryByteSource source(xml);
  XmlEventRecorder recorder;
  recorder.stopAfter = stopAfter;
  XmlSaxParser parser(source, recorder, options);
  recorder.parser = &parser;
  std::string outcome = "ok";
  try {
    parser.Parse();
  } catch (const XmlParseException& e) {
    // Caught ahead of std::exception so that a parse error is told apart from any other failure,
    // even when the messages are equal.
    outcome = std::string("XmlParseException: ") + e.what();
  } catch (const std::exception& e) {
    outcome = std::string("other: ") + e.what();
  }
  recorder.Flush();
  return recorder.log + outcome;
}

// The reference side of the comparisons: with FastPath off, libxml2 reads the document from its
// first byte.
XmlScanOptions LibxmlOnly() {
  XmlScanOptions o;
  o.FastPath = false;
  return o;
}

// An omitted maxToken keeps the default of XmlScanOptions, so a test can vary the block size
// alone.
XmlScanOptions Scan(std::size_t block, std::size_t maxToken = XmlScanOptions{}.MaxTokenBytes) {
  XmlScanOptions o;
  o.BlockBytes = block;
  o.MaxTokenBytes = maxToken;
  return o;
}

// Compares the scanner under several buffer sizes with libxml2 alone.
void ExpectSameAsLibxml(std::string_view xml, const std::string& label) {
  const std::string expected = RecordXmlEvents(xml, LibxmlOnly());
  // Blocks of 7 bytes split even a short tag such as <a x="1"/>, which is 10 bytes long, across
  // reads. The last setting also lowers the token limit to 96 bytes, so long names and values pass
  // it without needing huge documents.
  for (const XmlScanOptions& options : {Scan(1 << 12), Scan(7), Scan(64, 96)}) {
    const std::string actual = RecordXmlEvents(xml, options);
    if (actual != expected) {
      ADD_FAILURE() << label << " block " << options.BlockBytes << "\n--- document:\n"
                    << xml << "\n--- libxml2:\n"
                    << expected << "\n--- scanner:\n"
                    << actual;
      // One report per document is enough, as the other buffer sizes would mostly repeat the same
      // long output.
      return;
    }
  }
}

// Small random documents near the subset the scanner reads, with a share of
// everything it leaves to libxml2.
class XmlDocumentGenerator {
 public:
  // The fixed seed makes repeated runs of one build produce the same documents, so a failure
  // reported by its number can be reproduced.
  explicit XmlDocumentGenerator(unsigned seed) : rng_(seed) {}

  std::string Document() {
    out_.clear();
    Prolog();
    Element(0, true);
    static const char* tails[] = {"", "", "\n", "\r\n", " \n\t", "<!-- end -->", "<?pi x?>", "x", "<b/>", " \x01"};
    // The first five tails are nothing or plain white space. The full list is used in 15% of
    // documents and half of it is other matter, so about 7.5% end with a comment, an instruction,
    // stray text, a second root or a control character.
    out_ += tails[Chance(85) ? Pick(5) : Pick(10)];
    return out_;
  }

  // Applies one to three edits to a copy, each at a position drawn from the current length, so
  // later edits can fall on the results of earlier ones.
  std::string Mutated(std::string doc) {
    if (doc.empty()) return doc;
    const int edits = 1 + static_cast<int>(Pick(3));
    for (int i = 0; i < edits; ++i) {
      const std::size_t at = Pick(doc.size());
      switch (Pick(6)) {
        case 0:
          // Flips a single bit, which can turn a letter into markup, a control character or a
          // broken UTF-8 byte.
          doc[at] = static_cast<char>(doc[at] ^ (1 << Pick(8)));
          break;
        case 1:
          doc.resize(at);
          break;
        case 2: {
          static const char* bits[] = {
              "<",    "&", ">", "\"",           "'", "\x01", "\r", "\xC3\x28", "\xFF", "\xED\xA0\x80", "]]>",
              "</a>", "=", ":", "\xEF\xBF\xBE", "\n"};
          // The pieces include half of a two-byte sequence, an encoded surrogate and the
          // noncharacter U+FFFE, besides markup characters that open or close something in the
          // wrong place.
          doc.insert(at, bits[Pick(16)]);
          break;
        }
        case 3:
          doc.erase(at, 1 + Pick(4));
          break;
        case 4:
          doc.insert(at, "\n");
          break;
        default:
          // Copies up to 11 bytes from elsewhere in the document, which can repeat an attribute or
          // part of a tag.
          doc.insert(at, doc.substr(Pick(doc.size()), Pick(12)));
          break;
      }
      // A cut at position 0 leaves nothing, and Pick must not be called with a size of 0.
      if (doc.empty()) break;
    }
    return doc;
  }

 private:
  // The distribution includes both ends, hence n - 1. The argument n must be at least 1, because 0
  // would wrap around to the largest size_t and give an index far outside the tables.
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool Chance(int percent) { return static_cast<int>(Pick(100)) < percent; }

  void Prolog() {
    static const char* prologs[] = {
        "",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n",
        "<?xml version='1.0' encoding='utf-8'?>\n",
        "<?xml version=\"1.0\"?>",
        "<?xml version=\"1.0\" standalone='no'?>\n\n",
        "<?xml  version = \"1.0\"  encoding = \"UTF-8\"\n?>",
        "<?xml version=\"1.1\"?>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>",
        "<!-- lead -->\n",
        "<?pi data?>",
        "\n  ",
        "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>",
        "<?xml version=\"1.0\"encoding=\"UTF-8\"?>",
        "<!DOCTYPE a>",
    };
    // The first six prologs are the common ones and the rest are rare or malformed, so the order
    // of the table sets the mix. A new odd case belongs after the sixth entry.
    const std::size_t n = sizeof prologs / sizeof *prologs;
    out_ += prologs[Chance(85) ? Pick(6) : Pick(n)];
  }

  void Blank() {
    static const char* blanks[] = {" ", " ", "  ", "\n", "\t", "\n  ", "\r\n"};
    out_ += blanks[Chance(85) ? 0 : Pick(7)];
  }

  // Writes namespace declarations first and ordinary attributes after them. Most draws come from
  // the first three entries of each table, which keeps the greater part of the documents well
  // formed while the rest bring in duplicates, unbound prefixes and bad values.
  void Attributes(bool root) {
    static const char* names[] = {"r", "t", "s", "x:at", "y:at", "xml:space", "p:u", "xmlns:q", "r", "val"};
    static const char* values[] = {"1",    "A1",    "",         "a&amp;b", "\xC3\xA9",     "&#65;", "x<y", "a\tb",
                                   "q\"q", "urn:x", "preserve", "v>w",     "\xE2\x82\xAC", "\xC3",  "a'b"};
    if (root || Chance(15)) {
      static const char* decls[] = {" xmlns=\"urn:main\"",
                                    " xmlns:x=\"urn:x\"",
                                    " xmlns:y='http://e.org/y'",
                                    " xmlns:x=\"urn:x2\"",
                                    " xmlns=\"\"",
                                    " xmlns:p=\"\"",
                                    " xmlns:z=\"h t\"",
                                    " xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"",
                                    " xmlns:y=\"urn:y\"",
                                    " xmlns:w=\"rel/path\""};
      const std::size_t k = Chance(70) ? 3 : Pick(4);
      // Running through i % 3 gives the first three declarations once each without a repeat. A
      // draw from all ten can redeclare a prefix, bind one to an empty name or use a doubtful URI.
      for (std::size_t i = 0; i < k; ++i) out_ += decls[Chance(root ? 95 : 80) ? i % 3 : Pick(10)];
    }
    const std::size_t count = Pick(4);
    const std::size_t first = Pick(3);
    for (std::size_t i = 0; i < count; ++i) {
      Blank();
      // Starting at a random entry and stepping by one varies the order without repeating a name:
      // first = 2 with three attributes gives s, r, t. The wider draw can add a second r, which
      // makes the tag invalid.
      out_ += names[Chance(90) ? (first + i) % 3 : Pick(10)];
      if (Chance(5)) out_ += " ";
      out_ += "=";
      const char quote = Chance(80) ? '"' : '\'';
      const char* v = values[Chance(root ? 95 : 70) ? Pick(3) : Pick(15)];
      // A value holding the chosen quote would end itself early and spill into the tag, so it is
      // replaced; q"q survives only between single quotes.
      if (std::string_view(v).find(quote) != std::string_view::npos) v = "1";
      out_ += quote;
      out_ += v;
      out_ += quote;
    }
  }

  // The first three texts are plain and make up most draws. The others cover references, valid and
  // invalid UTF-8, line ends and the "]]>" that text may not contain.
  void Text() {
    static const char* texts[] = {"abc",
                                  "12.5",
                                  " ",
                                  "\n",
                                  "&lt;x&gt;",
                                  "&#x41;&#66;",
                                  "&#0;",
                                  "\xC3\xA9",
                                  "\xE2\x82\xAC",
                                  "]]>",
                                  "\r\n",
                                  "a]b]]c",
                                  "&amp;&quot;&apos;",
                                  "&#x10FFFF;",
                                  "&#xD800;",
                                  "&undefined;",
                                  "&#X41;",
                                  "\xF0\x9F\x98\x80",
                                  "\xC0\xAF",
                                  "\t",
                                  "&#13;",
                                  "x>y",
                                  "&#xFFFE;",
                                  "&lt"};
    // Now and then a run of 50 to 449 letters is written, longer than the 7-byte block and often
    // longer than the 64-byte block and the 96-byte token limit too.
    if (Chance(4)) {
      const std::size_t n = 50 + Pick(400);
      for (std::size_t i = 0; i < n; ++i) out_ += static_cast<char>('a' + i % 26);
      return;
    }
    out_ += texts[Chance(70) ? Pick(3) : Pick(24)];
  }

  void Element(int depth, bool root) {
    static const char* names[] = {"a", "row", "c", "v", "x:e", "y:f", "_n.1-2", "p:q", "\xC3\xA9l", "a:b:c"};
    const std::string name = names[Chance(root ? 97 : 85) ? Pick(4) : Pick(10)];
    out_ += "<" + name;
    Attributes(root);
    if (Chance(5)) out_ += "\n";
    // The root is never self-closing, so it can have content. An element at depth 6 always is,
    // which bounds the recursion.
    if ((!root && Chance(15)) || depth > 5) {
      out_ += "/>";
      return;
    }
    out_ += ">";
    const std::size_t children = Pick(5);
    for (std::size_t i = 0; i < children; ++i) {
      // Out of 100 children, about 40 are elements, 45 text, 5 blanks, 3 comments, 3 CDATA
      // sections and 4 processing instructions.
      const std::size_t kind = Pick(100);
      if (kind < 40) {
        Element(depth + 1, false);
      } else if (kind < 85) {
        Text();
      } else if (kind < 90) {
        Blank();
      } else if (kind < 93) {
        out_ += "<!-- note -->";
      } else if (kind < 96) {
        out_ += "<![CDATA[x<y]]>";
      } else {
        out_ += "<?pi data?>";
      }
    }
    // A wrong end tag in 3% of cases brings up the mismatch error, whose message quotes names and
    // line numbers that both paths must give alike.
    out_ += "</" + (Chance(3) ? std::string("zz") : name) + (Chance(5) ? " >" : ">");
  }

  std::mt19937 rng_;
  std::string out_;
};

TEST(XmlFastScannerTests, RandomDocumentsAndTheirMutationsGiveLibxmlsEventsAndOutcome) {
  XmlDocumentGenerator generator(20261217);
  for (int i = 0; i < 1500; ++i) {
    const std::string doc = generator.Document();
    ExpectSameAsLibxml(doc, "document " + std::to_string(i));
    ExpectSameAsLibxml(generator.Mutated(doc), "mutation of document " + std::to_string(i));
    // Stops at the first document that differs, since one cause would otherwise fill the output
    // with hundreds of reports.
    if (HasFailure()) return;
  }
}

TEST(XmlFastScannerTests, HandOffCasesGiveLibxmlsEventsAndOutcome) {
  std::string deep;
  for (int i = 0; i < 260; ++i) deep += "<d>";
  for (int i = 0; i < 260; ++i) deep += "</d>";
  std::string manyAttributes = "<a";
  // 300 attributes are many for one tag but stay below the 512 at which
  // CrowdedStartTagsAreRefusedEarlyOnBothPaths expects a refusal.
  for (int i = 0; i < 300; ++i) manyAttributes += " n" + std::to_string(i) + "=\"1\"";
  manyAttributes += "/>";
  // Besides long tokens and cut-off input, these cover rules that need more than one token to
  // judge. With x and y both bound to urn:x, x:b and y:b are the same attribute although they are
  // spelled differently. The bytes F4 90 80 80 and the reference &#1114112; both stand for
  // 0x110000, one past the last Unicode code point, and E0 80 80 is an overlong form.
  const std::string cases[] = {
      deep,
      manyAttributes,
      "<a>" + std::string(5000, 'x') + "<b/>" + std::string(3000, 'y') + "</a>",
      "<a x=\"" + std::string(2000, 'v') + "\"/>",
      "<a><" + std::string(1500, 'n') + "/></a>",
      "<a b='1' b='2'/>",
      "<a xmlns:x='urn:x' xmlns:y='urn:x' x:b='1' y:b='2'/>",
      "<a xmlns:x='urn:x' x:b='1' b='2'/>",
      "<a xmlns='urn:a' xmlns='urn:b'/>",
      "<a xmlns:xmlns='urn:a'/>",
      "<a xmlns='http://www.w3.org/2000/xmlns/'/>",
      "<a xmlns:x='http://www.w3.org/XML/1998/namespace'/>",
      "<xml:a/>",
      "<xmlns:a/>",
      "<a>\n<b>\n<c>\n</b></a>",
      "<a>\n<b>\n<!-- c -->\n<c>\n</b></a>",
      "<a>\n<b>\ntext\n",
      "<a>\n<b>\n",
      "<a></a>\n<!-- after -->\n",
      "<a></a>\n<b/>",
      "<a/>  x",
      "<a><b xmlns:p='urn:p'><p:c>&#0;</p:c></b></a>",
      "<a x='&#10;'/>",
      "<a>\r</a>",
      "<a>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</a>",
      "<a>\xED\xA0\x80</a>",
      "<a>\xF4\x90\x80\x80</a>",
      "<a>\xE0\x80\x80</a>",
      "<a>\xEF\xBF\xBF</a>",
      "<a>&#1114112;</a>",
      "<a>&#x00000041;&#0000000065;</a>",
      "<a b='&lt;'/>",
      "<a b='<'/>",
      "",
      "   ",
      "<a",
      "<a b='1'",
      "<?xml version=\"1.0\"?>",
      "<?xml version=\"1.0\"?><a",
      "<a>\n\n<b\n\nx='1'\n\n>\n<!-- c --></b></a>",
  };
  for (const std::string& doc : cases) ExpectSameAsLibxml(doc, "case");
}

TEST(XmlFastScannerTests, FixturePartsGiveLibxmlsEvents) {
  namespace fs = std::filesystem;
  int parts = 0;
  for (const auto& file : fs::directory_iterator(RUVEX_FIXTURES_DIR)) {
    const std::string ext = file.path().extension().string();
    if (ext != ".xlsx" && ext != ".xlsm" && ext != ".xml") continue;
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (ext == ".xml") {
      // Loose XML files are compared with the 7-byte block alone and aren't counted in parts,
      // which counts package entries.
      const std::string expected = RecordXmlEvents(bytes.str(), LibxmlOnly());
      EXPECT_EQ(RecordXmlEvents(bytes.str(), Scan(7)), expected) << file.path();
      continue;
    }
    std::unique_ptr<ZipArchive> zip;
    try {
      zip = ZipArchive::FromBytes(std::make_shared<const std::string>(bytes.str()));
    } catch (const std::exception&) {
      continue;  // a deliberately damaged package
    }
    for (const ZipEntryInfo& entry : zip->Entries()) {
      const std::string& name = entry.Name;
      if (!(name.ends_with(".xml") || name.ends_with(".rels") || name.ends_with(".vml"))) continue;
      std::string xml;
      try {
        // Entries are read up to 64 MiB. One that can't be read is skipped, because this test
        // compares XML events and not the handling of archives.
        xml = zip->ReadAll(entry, 64u << 20);
      } catch (const std::exception&) {
        continue;
      }
      const std::string label = file.path().filename().string() + ":" + name;
      const std::string expected = RecordXmlEvents(xml, LibxmlOnly());
      EXPECT_EQ(RecordXmlEvents(xml, Scan(1 << 18)), expected) << label;
      EXPECT_EQ(RecordXmlEvents(xml, Scan(7)), expected) << label;
      ++parts;
    }
  }
  // Unreadable packages and entries are skipped silently, so without this minimum a missing or
  // broken fixture set would pass with nothing compared.
  EXPECT_GT(parts, 50);
}

// A handler reads an attribute's value alike whichever path read the tag:
// references decoded, the value as it stands where it holds none.
TEST(XmlFastScannerTests, AttributeValuesReadAsDecodedOnBothPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"A1", "A1"},         {"", ""}, {"x y", "x y"}, {"a&amp;b", "a&b"}, {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&#38;&#65;", "&A"},
  };
  for (const auto& [stored, value] : cases) {
    const std::string xml = std::string("<a x=\"") + stored + "\" y='2'/>";
    for (const XmlScanOptions& options : {LibxmlOnly(), Scan(1 << 18)}) {
      const std::string log = RecordXmlEvents(xml, options);
      // For a value without references the closing parenthesis must follow at once, which proves
      // that neither " assigned" nor " encoded" was logged. With a reference, " encoded" may stand
      // in between, so the parenthesis isn't asked for.
      EXPECT_NE(log.find(std::string(" value ") + value + (std::strchr(stored, '&') ? "" : ")")), std::string::npos)
          << stored << "\n"
          << log;
      EXPECT_EQ(log.find("assigned"), std::string::npos) << stored << "\n" << log;
    }
  }
}

TEST(XmlFastScannerTests, HandOffInMidDocumentKeepsLineNumbersInMessages) {
  const std::string doc = "<?xml version=\"1.0\"?>\n<a xmlns='urn:a'>\n<b>\n<c>\n<!-- hand-off -->\n</b>\n</a>";
  const std::string expected = RecordXmlEvents(doc, LibxmlOnly());
  EXPECT_EQ(RecordXmlEvents(doc, Scan(1 << 18)), expected);
  // Checks the reference text itself, as two equal logs could otherwise both lack the line
  // numbers.
  EXPECT_NE(expected.find("Opening and ending tag mismatch: c line 4 and b (line 6)"), std::string::npos) << expected;
  const std::string truncated = "<a>\n<b>\n\n<c x='1'\n/>\ntext";
  EXPECT_EQ(RecordXmlEvents(truncated, Scan(1 << 18)), RecordXmlEvents(truncated, LibxmlOnly()));
}

TEST(XmlFastScannerTests, StopAndHandlerExceptionsEndTheScanAtOnce) {
  const std::string doc = "<a><b>1</b><b>2</b><b>3</b></a>";
  // The document has four element starts, a and three b, so each of them is tried as the stopping
  // point.
  for (std::size_t stopAt = 1; stopAt <= 4; ++stopAt) {
    EXPECT_EQ(RecordXmlEvents(doc, Scan(1 << 18), stopAt), RecordXmlEvents(doc, LibxmlOnly(), stopAt)) << stopAt;
  }

  struct Throwing final : XmlSaxHandler {
    int starts = 0, ends = 0;
    void StartElement(const char*, const char*, const char*, const XmlNamespaces&, const XmlAttributes&) override {
      // The third start is the second b. By then only the first b has ended, hence the expected
      // three starts and one end; a higher count would mean that events went on after the
      // exception.
      if (++starts == 3) throw std::runtime_error("handler failed");
    }
    void EndElement() override { ++ends; }
    void Characters(std::string_view) override {}
  } handler;
  MemoryByteSource source(doc);
  XmlSaxParser parser(source, handler);
  try {
    parser.Parse();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "handler failed");
  }
  EXPECT_EQ(handler.starts, 3);
  EXPECT_EQ(handler.ends, 1);
}

// The bytes a parse takes from its source.
class CountedSource final : public ByteSource {
 public:
  explicit CountedSource(std::string_view bytes) : inner_(bytes) {}
  // Adds up what the inner source really returned, not what was asked for, so a short read at the
  // end isn't overcounted.
  std::size_t Read(void* buffer, std::size_t n) override {
    const std::size_t k = inner_.Read(buffer, n);
    taken += k;
    return k;
  }
  std::size_t taken = 0;

 private:
  MemoryByteSource inner_;
};

// Runs of plain bytes are passed over many at a time: each byte that ends
// such a run, at every place in runs longer than one step, in text and in
// both kinds of attribute value, and in front of where the buffer ends.
TEST(XmlFastScannerTests, EveryByteThatEndsAPlainRunGivesLibxmlsEvents) {
  // The zero byte is built with a count, because a string made from the literal "\0" would be
  // empty.
  const std::string stops[] = {"&amp;", "&#233;", "<b/>", "'",    "\"",       "]",    "]]>",  "\t",
                               "\n",    "\r",     "\x01", "\x7F", "\xC3\xA9", "\xC3", "\x80", std::string(1, '\0')};
  for (const std::string& stop : stops) {
    // The letters before and after the stop always total 40, so the stop moves through the run one
    // place at a time, from its first position to its last.
    for (std::size_t at = 0; at <= 40; ++at) {
      const std::string plain = std::string(at, 'x') + stop + std::string(40 - at, 'y');
      ExpectSameAsLibxml("<a>" + plain + "</a>", "text, stop at " + std::to_string(at));
      // The same run stands between both kinds of quotes, so a quote character that is plain
      // content in one value ends the other early.
      ExpectSameAsLibxml("<a v=\"" + plain + "\" w='" + plain + "'/>", "values, stop at " + std::to_string(at));
      // Without an end tag the document finishes right behind the stop, so a sequence such as a
      // lone C3 byte has nothing after it to complete it.
      ExpectSameAsLibxml("<a>" + std::string(at, 'x') + stop, "cut text, stop at " + std::to_string(at));
      if (HasFailure()) return;
    }
  }
}

// Numbers the names to keep them distinct: a count of 2 with "n" and "1" gives " n0='1' n1='1'".
// The leading space lets results be joined directly to a tag name or to each other.
std::string Attributes(std::size_t count, const std::string& name, const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += " " + name + std::to_string(i) + "='" + value + "'";
  return out;
}

TEST(XmlFastScannerTests, CrowdedStartTagsAreRefusedEarlyOnBothPaths) {
  const std::string tooMany = "a start tag has more than 512 attributes and namespace declarations";
  const std::string inForce = "more than 256 namespace declarations are in force at once";
  // No single tag here passes 256 declarations; the nested scopes add up to 100 + 100 + 100 = 300,
  // so the bound is crossed within c while a and b are still open.
  std::string nested = "<a" + Attributes(100, "xmlns:p", "urn:p") + "><b" + Attributes(100, "xmlns:q", "urn:q") +
                       "><c" + Attributes(100, "xmlns:r", "urn:r") + "/></b></a>";
  struct Case {
    std::string doc;
    std::string message;
  } cases[] = {
      {"<a" + Attributes(400000, "xmlns:p", "urn:p") + "/>", inForce},
      {"<a" + Attributes(400000, "n", "") + "/>", tooMany},
      {"<a><b/><c" + Attributes(200, "xmlns:p", "urn:p") + Attributes(400, "n", "") + "/></a>", tooMany},
      // libxml2 from the first byte (a comment before the root), and after a hand-off.
      {"<!-- x --><a" + Attributes(400000, "n", "") + "/>", tooMany},
      {"<a><!-- x --><b" + Attributes(400000, "xmlns:p", "urn:p") + "/></a>", inForce},
      {nested, inForce},
  };
  for (const Case& c : cases) {
    // The same message is expected with libxml2 alone, with default options and with 7-byte
    // blocks, so the refusal can't depend on which path meets the tag.
    for (const XmlScanOptions& options : {LibxmlOnly(), XmlScanOptions{}, Scan(7)}) {
      CountedSource source(c.doc);
      XmlEventRecorder recorder;
      XmlSaxParser parser(source, recorder, options);
      recorder.parser = &parser;
      try {
        parser.Parse();
        ADD_FAILURE() << "no failure: " << c.doc.substr(0, 60);
      } catch (const XmlParseException& e) {
        EXPECT_EQ(e.what(), c.message) << c.doc.substr(0, 60);
      }
      // Refused on sight, not after reading the whole tag.
      if (c.doc.size() > (2u << 20)) {
        // The documents with 400000 entries are well over 2 MiB, yet less than 1 MiB may have been
        // taken when the error comes. Smaller ones are exempt, since a buffer may hold them whole.
        EXPECT_LT(source.taken, 1u << 20) << c.doc.substr(0, 60);
      }
    }
  }
  // Up to the bounds, both paths read alike.
  ExpectSameAsLibxml("<a" + Attributes(200, "xmlns:p", "urn:p") + Attributes(312, "n", "1") + "/>", "at the bound");
  // 128 + 128 = 256 declarations are in force when the comment is reached inside b, so the bound
  // is also met in the middle of a document.
  ExpectSameAsLibxml(
      "<a" + Attributes(128, "xmlns:p", "urn:p") + "><b" + Attributes(128, "xmlns:q", "urn:q") + "><!-- c --></b></a>",
      "in force at the bound");
}

// A plain tag's attributes stand as ` name="value"` back to back: a value is
// found by its whole name only, wherever it stands among the others.
TEST(XmlFastScannerTests, PlainTagValueIsFoundByItsWholeName) {
  // The cases set traps for a plain text search: r also ends ar and begins rr, ht ends
  // customHeight, and r= occurs inside the value of t. A missing name gives an empty view, just as
  // r="" does, so a caller can't tell the two apart by the value.
  struct Case {
    std::string_view attributes;
    std::string_view name;
    std::string_view value;
  } cases[] = {
      {R"( r="A1" s="2" t="s")", "r", "A1"},
      {R"( r="A1" s="2" t="s")", "s", "2"},
      {R"( r="A1" s="2" t="s")", "t", "s"},
      {R"( rr="x" r="B7")", "r", "B7"},
      {R"( r="B7" rr="x")", "rr", "x"},
      {R"( ar="x" r="C3")", "r", "C3"},
      {R"( r="" t="n")", "r", ""},
      {R"( t="n")", "r", ""},
      {R"( customHeight="1" ht="20.25")", "ht", "20.25"},
      {R"( t="r=x")", "r", ""},
      {"", "r", ""},
  };
  for (const Case& c : cases) {
    // The tag is filled in by hand, so the lookup is tested apart from any scanning.
    XmlPlainTag tag;
    tag.Name = "c";
    tag.Attributes = c.attributes;
    EXPECT_EQ(tag.Value(c.name), c.value) << c.attributes << " " << c.name;
  }
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
