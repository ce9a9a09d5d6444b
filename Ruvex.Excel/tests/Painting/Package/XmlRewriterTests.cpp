#include <gtest/gtest.h>

#include <stdexcept>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Painting/Package/ReadAheadSource.h"
#include "Ruvex.Excel/Painting/Package/WriteBehindOutput.h"
#include "Ruvex.Excel/Painting/Package/XmlRewriter.h"

namespace Ruvex::Excel {
namespace {

using Formats::MemoryByteSource;
using Formats::StringXmlOutput;

class CopyAll final : public XmlRewriteHandler {
 public:
  ElementHandling OnElement(XmlRewriteElement&) override { return ElementHandling::Default; }
};

std::string Rewrite(std::string_view xml, XmlRewriteHandler& handler) {
  MemoryByteSource in(xml);
  StringXmlOutput out;
  XmlRewriter::RewriteXml(in, out, handler);
  return out.Bytes();
}

std::string Copy(std::string_view xml) {
  CopyAll handler;
  return Rewrite(xml, handler);
}

std::string Utf16Le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(XmlRewriterTests, CopiesNodesAsReadWithTheDeclarationInUtf8) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      // Prefixes, namespace declarations, escapes and comments and PIs stay;
      // an element without content comes out in the short form.
      {"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<x:a xmlns:x=\"urn:x\" k=\"1 &amp; &lt;2&gt; "
       "&quot;\">"
       "<!-- note --><?pi data?><x:b></x:b>t&amp;<![CDATA[<c>]]>\n</x:a>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><x:a xmlns:x=\"urn:x\" k=\"1 &#38; &lt;2&gt; "
       "&quot;\">"
       "<!-- note --><?pi data?><x:b/>t&amp;&lt;c&gt;\n</x:a>"},
      {"<a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>"},
      {Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"c\">d</a>"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"c\">d</a>"},
      {"<a b=\"x&#10;y&#9;z\">&#13;</a>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"x&#10;y&#9;z\">&#13;</a>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Copy(c.in), c.out) << c.in;
}

// Start tags already in the writer's form are copied as read; the rest is
// written again. Either way the output is what the writer makes of the
// events, which libxml2 alone (no bytes to copy) gives as the reference, and
// a scanner refilling after every few bytes must give too.
TEST(XmlRewriterTests, StartTagsCopiedAsReadComeOutAsWrittenAgain) {
  const std::string tags[] = {
      "<c r=\"A1\" s=\"3\" t=\"s\">",  // the writer's form
      "<c r='A1' s=\"3\">",
      "<c  r=\"A1\">",
      "<c\tr=\"A1\"\ns=\"2\">",
      "<c r = \"A1\">",
      "<c r=\"A1\" >",
      "<c r=\"A1\" />",
      "<c r=\"A1\"/>",
      "<c r=\"a>b\" t=\"it's\">",
      "<c r=\"x&amp;y\">",
      "<c r=\"x&#10;y\" s=\"a\tb\">",
      "<c r=\"x\ty\">",
      "<c r=\"\" s=\"\">",
      "<p:c p:r=\"A1\" q=\"1\">",
      "<p:c p:r='A1'>",
      "<c r=\"A1\" xmlns:z=\"urn:z\" z:k=\"1\">",
      "<c xmlns:z=\"urn:z\" z:k=\"1\">",
      "<c>",
      "<c >",
  };
  Formats::XmlScanOptions libxml2;
  libxml2.FastPath = false;
  Formats::XmlScanOptions tiny;
  tiny.BlockBytes = 3;
  const Formats::XmlScanOptions paths[] = {libxml2, tiny, Formats::XmlScanOptions{}};
  for (const std::string& tag : tags) {
    const std::string end = tag.ends_with("/>") ? "" : tag.starts_with("<p:") ? "<v>1</v></p:c>" : "<v>1</v></c>";
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<w xmlns=\"urn:m\" xmlns:p=\"urn:p\"><d>" + tag + end + tag + end + "</d></w>";
    std::string reference;
    for (const Formats::XmlScanOptions& options : paths) {
      MemoryByteSource in(xml);
      StringXmlOutput out;
      CopyAll handler;
      XmlRewriter::RewriteXml(in, out, handler, options);
      if (&options == &paths[0]) {
        reference = out.Bytes();
      } else {
        EXPECT_EQ(out.Bytes(), reference) << xml;
      }
    }
  }
  EXPECT_EQ(Copy("<w><c r=\"A1\" t=\"s\"><v>1</v></c><c r='A2' /><c r=\"A3\"></c></w>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"A2\"/><c "
            "r=\"A3\"/></w>");
}

// Takes the content of every element named "row" as read where it can:
// whole, or in runs between the children the filter refuses.
class CopyRowsAsRead final : public XmlRewriteHandler, public Formats::XmlPlainTagFilter {
 public:
  explicit CopyRowsAsRead(bool runs = false) : runs_(runs) {}
  int taken = 0;
  std::string tags;  // the start tags the filter was shown: depth, name and attributes

  void Begin(const std::function<const char*(std::string_view)>& intern) override { row_ = intern("row"); }
  ElementHandling OnElement(XmlRewriteElement& e) override {
    if (e.LocalName() != row_) return ElementHandling::Default;
    e.CopyStartTag();
    if (runs_ ? e.CopyRunAsRead(*this) : e.CopyContentAsRead(*this)) ++taken;
    return ElementHandling::WroteInPlace;
  }
  void AfterEnd(const char*, int depth, XmlRewriteElement& e) override {
    if (runs_ && depth == 2 && e.CopyRunAsRead(*this)) ++taken;
  }
  bool Accept(const Formats::XmlPlainTag& tag) override {
    tags += std::to_string(tag.Depth) + " " + std::string(tag.Name) + "[" + std::string(tag.Attributes) +
            "] r=" + std::string(tag.Value("r")) + ";";
    return tag.Name != "refused";
  }

 private:
  bool runs_;
  const char* row_ = nullptr;
};

// Content is copied as read only where its bytes are what the writer makes
// of its events, which libxml2 alone (no bytes to copy) gives as the
// reference; anything else is written event by event, as is content cut by
// the end of the scanner's buffer.
TEST(XmlRewriterTests, ContentCopiedAsReadIsWhatTheEventsWouldWrite) {
  struct Case {
    std::string content;
    bool taken;     // whole
    int runs = -1;  // runs taken in the two rows, when counted
  } cases[] = {
      {"<c r=\"A1\" s=\"2\" t=\"s\"><v>12</v></c><c r=\"B1\"/>", true},
      {"\n  <c r=\"A1\" t=\"inlineStr\"><is><t>a \"b\" 'c'\td]e</t></is></c>\n", true},
      {"<c r=\"A1\" t=\"str\"><f>SUM(A2:A3)</f><v>=1/2;#x</v></c>", true},
      {"<c r=\"A1\"><v>a &amp; b</v></c>", false},
      {"<c r=\"A1\"><v>&#65;&apos;</v></c>", false},
      {"<c r=\"A1\" t=\"x&amp;y\"/>", false},
      {"<c r=\"A1\"><v><![CDATA[x<y]]></v></c>", false},
      {"<c r='A1'><v>1</v></c>", false},
      {"<c  r=\"A1\"/>", false},
      {"<c r=\"A1\" />", false},
      {"<c r = \"A1\"/>", false},
      {"<c\nr=\"A1\"/>", false},
      {"<c r=\"A1\"></c>", false},
      {"<c r=\"A1\"><v></v></c>", false},
      {"<c r=\"A1\"><v>1</v ></c>", false},
      {"<c r=\"A1\"><v>1>2</v></c>", false},
      {"<c r=\"A1\"><v>1\r\n2</v></c>", false},
      {"<c r=\"A1\"><v>\xC3\xA9</v></c>", false},
      {"<c r=\"A1\" t=\"\xC3\xA9\"/>", false},
      {"<c r=\"A1\"><v>\x7F</v></c>", false},
      {"<c r=\"A1\"><!-- note --></c>", false},
      {"<c r=\"A1\"><?pi x?></c>", false},
      {"<p:c r=\"A1\"/>", false},
      {"<c p:r=\"A1\"/>", false},
      {"<c xml:space=\"preserve\"/>", false},
      {"<c xmlns=\"urn:m\" r=\"A1\"/>", false},
      {"<c r=\"A1\"><q:v xmlns:q=\"urn:q\">1</q:v></c>", false},
      {"<c r=\"A1\"><refused/></c>", false},
      {"", false},
      // Runs between refused children: what the whole row takes, they take in pieces.
      {"<c r=\"A1\"/><refused/>\n<c r=\"B1\"><v>1</v></c>t<refused><x/></refused><c/><refused/>", false, 6},
      {"<refused/><c r=\"A1\"><v>a&amp;b</v></c> <c r=\"B1\"><v>1</v></c><q:v xmlns:q=\"urn:q\"/><c/>", false, 4},
  };
  Formats::XmlScanOptions libxml2;
  libxml2.FastPath = false;
  Formats::XmlScanOptions tiny;
  tiny.BlockBytes = 3;
  const Formats::XmlScanOptions paths[] = {libxml2, tiny, Formats::XmlScanOptions{}};
  for (const Case& c : cases) {
    const std::string xml = "<?xml version=\"1.0\"?>\n<w xmlns=\"urn:m\" xmlns:p=\"urn:p\"><row r=\"1\">" + c.content +
                            "</row>\n<row r=\"2\">" + c.content + "</row></w>";
    std::string reference;
    for (const bool runs : {false, true}) {
      for (const Formats::XmlScanOptions& options : paths) {
        MemoryByteSource in(xml);
        StringXmlOutput out;
        CopyRowsAsRead handler(runs);
        XmlRewriter::RewriteXml(in, out, handler, options);
        if (&options == &paths[0]) {
          EXPECT_EQ(handler.taken, 0);
          if (!runs) reference = out.Bytes();
        }
        EXPECT_EQ(out.Bytes(), reference) << xml;
        if (&options == &paths[2] && !runs) {
          EXPECT_EQ(handler.taken, c.taken ? 2 : 0) << xml;
        }
        if (&options == &paths[2] && runs && c.runs >= 0) {
          EXPECT_EQ(handler.taken, c.runs) << xml;
        }
      }
    }
  }
  // The filter sees every start tag at its depth below the row, and a row it
  // refuses anywhere is written event by event.
  CopyRowsAsRead handler;
  EXPECT_EQ(
      Rewrite("<w><row><c r=\"B2\" s=\"1\"><is><t>x</t></is></c><c/></row></w>", handler),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w><row><c r=\"B2\" s=\"1\"><is><t>x</t></is></c><c/></row></w>");
  EXPECT_EQ(handler.tags, "0 c[ r=\"B2\" s=\"1\"] r=B2;1 is[] r=;2 t[] r=;0 c[] r=;");
  // Malformed content is left to the scanner and libxml2, which refuse it.
  for (const char* bad : {"<row><c r=\"A1\" r=\"B1\"/></row>", "<row><c><v>1</c></v></row>", "<row><c>1</row>"}) {
    CopyRowsAsRead refusing;
    EXPECT_THROW(Rewrite(std::string("<w>") + bad + "</w>", refusing), Formats::XmlParseException) << bad;
  }
}

// Texts and attribute values are looked through many bytes at a time: a
// byte that ends a plain run, at any place in a long one, leaves the row to
// be written event by event, and one that does not (a line feed or tab in
// text, a quote in text) keeps it copied as read, its lines counted as
// libxml2 counts them for a message further on.
TEST(XmlRewriterTests, RunsCopiedAsReadEndAtTheirFirstOtherByteAnywhere) {
  struct Special {
    std::string bytes;
    bool inText;  // tried in a cell's text, else in an attribute value
    bool plain;   // copied as read there
  } specials[] = {
      {"\n", true, true},     {"\t", true, true},         {"\"", true, true},  {"'", true, true},
      {"]]", true, true},     {"\r", true, false},        {">", true, false},  {"&amp;", true, false},
      {"\x7F", true, false},  {"\xC3\xA9", true, false},  {"'", false, true},  {"]]", false, true},
      {"\n", false, false},   {"\t", false, false},       {">", false, false}, {"&amp;", false, false},
      {"\x7F", false, false}, {"\xC3\xA9", false, false},
  };
  Formats::XmlScanOptions libxml2;
  libxml2.FastPath = false;
  const Formats::XmlScanOptions paths[] = {libxml2, Formats::XmlScanOptions{}};
  // What the rewrite writes, or the message it fails with.
  const auto rewrite = [](const std::string& xml, const Formats::XmlScanOptions& options, int& taken) {
    MemoryByteSource in(xml);
    StringXmlOutput out;
    CopyRowsAsRead handler;
    try {
      XmlRewriter::RewriteXml(in, out, handler, options);
    } catch (const Formats::XmlParseException& e) {
      return std::string("failed: ") + e.what();
    }
    taken = handler.taken;
    return out.Bytes();
  };
  for (const Special& special : specials) {
    for (std::size_t at = 0; at < 36; ++at) {
      const std::string run = std::string(at, 'x') + special.bytes + std::string(9, 'y');
      const std::string cell = special.inText ? "<c r=\"A1\" t=\"inlineStr\"><is><t>" + run + "</t></is></c>"
                                              : "<c r=\"A1\" s=\"" + run + "\"><v>1</v></c>";
      const std::string rows = "<?xml version=\"1.0\"?>\n<w xmlns=\"urn:m\"><row r=\"1\">" + cell +
                               "</row>\n<row r=\"2\">" + cell + "</row>";
      // A later end tag that does not match: its message tells the line it is on.
      for (const std::string& xml : {rows + "</w>", rows + "<x>\n</y></w>"}) {
        int referenceTaken = -1, taken = -1;
        const std::string reference = rewrite(xml, paths[0], referenceTaken);
        EXPECT_EQ(rewrite(xml, paths[1], taken), reference) << xml;
        if (!reference.starts_with("failed")) {
          EXPECT_EQ(taken, special.plain ? 2 : 0) << xml;
        } else {
          EXPECT_NE(reference.find("line"), std::string::npos) << reference;
        }
      }
    }
  }
}

TEST(XmlRewriterTests, MalformedInputAndDoctypesFail) {
  for (const char* bad : {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "<a><b></a>", "<a", ""}) {
    EXPECT_THROW(Copy(bad), Formats::XmlParseException) << bad;
  }
}

// Drops elements named "drop", reads "keep" whole and writes it with an
// attribute added, writes "own" start tags itself, and marks element ends.
class Editing final : public XmlRewriteHandler {
 public:
  void Begin(const std::function<const char*(std::string_view)>& intern) override {
    drop_ = intern("drop");
    keep_ = intern("keep");
    own_ = intern("own");
  }
  ElementHandling OnElement(XmlRewriteElement& e) override {
    if (e.LocalName() == drop_) {
      e.SkipSubtree();
      return ElementHandling::ConsumedSubtree;
    }
    if (e.LocalName() == keep_) {
      e.ReadSubtree([](std::unique_ptr<XmlElement> el, Formats::XmlStreamWriter& w) {
        XmlDom::SetAttr(*el, "seen", "1");
        XmlDom::Write(w, *el);
      });
      return ElementHandling::ConsumedSubtree;
    }
    if (e.LocalName() == own_) {
      XmlAttrList attrs;
      e.ReadAttributes(attrs);
      SetAttr(attrs, "d", std::to_string(e.Depth()));
      RemoveAttr(attrs, "gone");
      e.WriteStartTag(attrs);
      return ElementHandling::WroteInPlace;
    }
    return ElementHandling::Default;
  }
  void BeforeEnd(const char* name, int depth, Formats::XmlStreamWriter& w) override {
    if (name == own_) w.Comment("end " + std::to_string(depth));
  }

 private:
  const char* drop_ = nullptr;
  const char* keep_ = nullptr;
  const char* own_ = nullptr;
};

TEST(XmlRewriterTests, HandlersSkipReadWholeAndWriteStartTags) {
  Editing handler;
  EXPECT_EQ(Rewrite("<r xmlns=\"urn:m\" xmlns:p=\"urn:p\"><drop><own/></drop><keep a=\"1\"><p:i>x</p:i></keep>"
                    "<own gone=\"1\" p:gone=\"2\" d=\"9\"><own/></own></r>",
                    handler),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r xmlns=\"urn:m\" xmlns:p=\"urn:p\">"
            "<keep a=\"1\" seen=\"1\"><p:i>x</p:i></keep>"
            "<own p:gone=\"2\" d=\"1\"><own d=\"2\"><!--end 2--></own><!--end 1--></own></r>");
}

TEST(XmlRewriterTests, RemovingElementsDropsThemInEveryNamespaceAndStripsNames) {
  MemoryByteSource in(
      "<sst xmlns=\"urn:m\" xmlns:x=\"urn:x\"><si><r><rPr><b/><color rgb=\"FFFF0000\"/><x:color/></rPr>"
      "<t>a</t></r></si><info name=\"n\" x:name=\"q\" other=\"o\"/></sst>");
  StringXmlOutput out;
  XmlRewriter::CopyXmlRemovingElements(
      in, out, [](std::string_view n) { return n == "color"; }, std::string("info"));
  EXPECT_EQ(out.Bytes(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"urn:m\" xmlns:x=\"urn:x\"><si><r><rPr><b/></rPr>"
            "<t>a</t></r></si><info x:name=\"q\" other=\"o\"/></sst>");
}

TEST(XmlRewriterTests, TransformOrCopyWritesThePartAsReadWhenAnythingFails) {
  std::vector<std::string> tags;
  Core::Common::CaughtFailures::SetHandler([&](std::exception_ptr, std::string_view tag) { tags.emplace_back(tag); });
  const std::string malformed = "<a><b></a>";
  StringXmlOutput out1;
  EXPECT_EQ(XmlRewriter::TransformOrCopy(malformed, out1, [](XmlDocument&) {}), 1);
  EXPECT_EQ(out1.Bytes(), malformed);

  const std::string good = "<?xml version=\"1.0\" standalone=\"no\"?><a x=\"1\"/>";
  StringXmlOutput out2;
  EXPECT_EQ(XmlRewriter::TransformOrCopy(good, out2, [](XmlDocument&) { throw std::runtime_error("broken"); }), 1);
  EXPECT_EQ(out2.Bytes(), good);

  StringXmlOutput out3;
  EXPECT_EQ(XmlRewriter::TransformOrCopy(good, out3, [](XmlDocument& d) { XmlDom::SetAttr(*d.Root, "y", "2"); }), 0);
  EXPECT_EQ(out3.Bytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><a x=\"1\" y=\"2\"/>");
  Core::Common::CaughtFailures::SetHandler({});
  EXPECT_EQ(tags, (std::vector<std::string>{"Excel.PaintPart", "Excel.PaintPart"}));
}

TEST(XmlRewriterTests, AttributeEditsTouchOnlyUnprefixedAttributes) {
  XmlAttrList list{{"x", "id", "urn:x", "p"}, {"", "id", "", "u"}, {"", "id", "", "v"}};
  EXPECT_EQ(*FindValue(list, "id"), "u");
  SetAttr(list, "id", "w");
  EXPECT_EQ(list[1].Value, "w");
  RemoveAttr(list, "id");
  ASSERT_EQ(list.size(), 1u);
  SetAttr(list, "id", "n");
  EXPECT_EQ(list.size(), 2u);  // the prefixed one stays beside the new one
  EXPECT_EQ(list[1], (XmlAttr{"", "id", "", "n"}));
}

TEST(XmlRewriterTests, NewElementsTakeThePrefixInScopeOrDeclareOne) {
  XmlDocument doc = XmlDom::Load("<x:a xmlns:x=\"urn:x\"><x:b/></x:a>");
  XmlDom::Append(*doc.Root, XmlDom::NewElement("urn:x", "c"));
  XmlDom::Append(*doc.Root, XmlDom::NewElement("urn:y", "d"));
  auto e = XmlDom::NewElement("urn:x", "e");
  Formats::XmlAttribute rel;
  rel.LocalName = "id";
  rel.NamespaceUri = "urn:r";
  rel.Prefix = "r";
  rel.Value = "rId1";
  e->Attributes.push_back(rel);
  XmlDom::Append(*doc.Root, std::move(e));
  EXPECT_EQ(XmlDom::SaveToString(doc),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x:a xmlns:x=\"urn:x\"><x:b/><x:c/>"
            "<d xmlns=\"urn:y\"/><x:e xmlns:r=\"urn:r\" r:id=\"rId1\"/></x:a>");
}

class FailingSource final : public Formats::ByteSource {
 public:
  std::size_t Read(void* buffer, std::size_t n) override {
    if (sent_ >= 3 * (1 << 18)) throw Formats::InvalidDataException("damaged");
    std::size_t k = std::min<std::size_t>(n, 1000);
    std::memset(buffer, 'x', k);
    sent_ += k;
    return k;
  }

 private:
  std::size_t sent_ = 0;
};

TEST(XmlRewriterTests, PipelinedReadingAndWritingPassFailuresOnAfterTheirBytes) {
  FailingSource failing;
  ReadAheadSource ahead(failing);
  std::vector<char> buffer(4096);
  std::size_t total = 0;
  EXPECT_THROW(for (std::size_t n; (n = ahead.Read(buffer.data(), buffer.size())) > 0;) total += n,
               Formats::InvalidDataException);
  EXPECT_EQ(total, 3u * (1 << 18));

  std::string sunk;
  WriteBehindOutput behind([&](const char* d, std::size_t n) {
    if (sunk.size() > 1000000) throw std::runtime_error("disk full");
    sunk.append(d, n);
  });
  const std::string block(100000, 'y');
  EXPECT_THROW(
      {
        for (int i = 0; i < 100; ++i) behind.Write(block.data(), block.size());
        behind.Finish();
      },
      std::runtime_error);

  std::string all;
  {
    WriteBehindOutput ok([&](const char* d, std::size_t n) { all.append(d, n); });
    for (int i = 0; i < 30; ++i) ok.Write(block.data(), block.size());
    // Only the used front of a taken buffer is written, and buffers come back for reuse.
    for (int i = 0; i < 12; ++i) {
      std::string taken(1 << 18, 'q');
      taken.replace(0, 5, "zzzzz");
      ok.Take(taken, 5);
    }
    ok.Write("!", 1);
    ok.Finish();
  }
  EXPECT_EQ(all.size(), 30u * block.size() + 12 * 5 + 1);
  EXPECT_EQ(all.substr(30u * block.size() - 1), "y" + std::string(60, 'z') + "!");
}

// A part of several blocks, read ahead and written behind, comes out as the
// same rewrite done in memory: blocks reused without being cleared carry no
// stale bytes.
TEST(XmlRewriterTests, PipelinedRewriteOfALongPartEqualsTheRewriteInMemory) {
  std::string xml = "<r>";
  for (int i = 0; i < 60000; ++i)
    xml += "<c a=\"" + std::to_string(i) + "\">" + std::string(static_cast<std::size_t>(i % 37), 'v') + "</c>";
  xml += "</r>";
  const std::string expected = Copy(xml);
  ASSERT_GT(expected.size(), 6u * (1 << 18));

  std::string written;
  {
    MemoryByteSource memory(xml);
    ReadAheadSource ahead(memory);
    WriteBehindOutput behind([&](const char* d, std::size_t n) { written.append(d, n); });
    CopyAll all;
    XmlRewriter::RewriteXml(ahead, behind, all);
    behind.Finish();
  }
  EXPECT_EQ(written, expected);
}

// A source that sees the run's cancellation only where its reads run under the
// run's context, as a zip entry's reads do.
class EndlessRunSource final : public Formats::ByteSource {
 public:
  std::size_t Read(void* buffer, std::size_t n) override {
    Core::Common::RunCancellation::ThrowIfRequested();
    std::memset(buffer, 'x', n);
    return n;
  }
};

TEST(XmlRewriterTests, PipelinedWorkersStopWithTheirCancelledRun) {
  Core::Common::CancellationSource cancel;
  const auto bound = Core::Common::RunCancellation::Bind(cancel.Token());
  EndlessRunSource endless;
  ReadAheadSource ahead(endless);
  std::vector<char> buffer(4096);
  ASSERT_GT(ahead.Read(buffer.data(), buffer.size()), 0u);
  cancel.Cancel();
  // At most the few blocks read ahead before the cancel still arrive.
  EXPECT_THROW(for (int i = 0; i < 4096; ++i) ahead.Read(buffer.data(), buffer.size()),
               Core::Common::OperationCancelled);

  WriteBehindOutput behind([](const char*, std::size_t) { Core::Common::RunCancellation::ThrowIfRequested(); });
  const std::string block(100000, 'y');
  EXPECT_THROW(
      {
        for (int i = 0; i < 100; ++i) behind.Write(block.data(), block.size());
        behind.Finish();
      },
      Core::Common::OperationCancelled);
}

}  // namespace
}  // namespace Ruvex::Excel
