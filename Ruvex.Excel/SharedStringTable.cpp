/*
 * Streams the shared strings part into a vector of RichText whose order is that of the si
 * elements, so a string's position is its index. Read locates and opens the part, Parse connects
 * parser and handler, and the handler builds one item at a time from start, text and end events.
 * Its position is held in depth counters: siDepth_ marks the open item, runDepth_ the open run and
 * textDepth_ the text being collected. The per-item fields are reset when an si opens and turned
 * into a RichText when it closes.
 */
#include "Ruvex.Excel/SharedStringTable.h"

#include <algorithm>

#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"

namespace Ruvex::Excel {

namespace {

using Formats::XmlAttributes;
using Formats::XmlNamespaces;

// The limit applies to the raw text of one t element, since piece_ is emptied at each BeginText;
// it is not a limit on a whole item.
constexpr std::size_t kMaxItemBytes = 64u << 20;

// The rich-text rules of RichTextReader::Parse, applied while streaming, so
// that a table of a million strings costs no element trees.
class SharedStringsHandler final : public Formats::XmlSaxHandler {
 public:
  // Names are interned so that the events can compare them by pointer. This works only with the
  // parser that later delivers the events.
  SharedStringsHandler(Formats::XmlSaxParser& parser, std::uint64_t partSize)
      : partSize_(partSize),
        sst_(parser.Intern("sst")),
        uniqueCount_(parser.Intern("uniqueCount")),
        si_(parser.Intern("si")),
        t_(parser.Intern("t")),
        r_(parser.Intern("r")),
        rPr_(parser.Intern("rPr")),
        strike_(parser.Intern("strike")),
        val_(parser.Intern("val")),
        space_(parser.Intern("space")) {}

  std::vector<RichText> strings;

  void StartElement(const char* name, const char*, const char*, const XmlNamespaces&,
                    const XmlAttributes& attributes) override {
    ++depth_;
    if (depth_ == 1 && name == sst_) Reserve(attributes);
    // siDepth_ is -1 between items, and everything except a new si is ignored there.
    if (siDepth_ < 0) {
      if (name == si_) {
        siDepth_ = depth_;
        text_.clear();
        length_ = 0;
        runs_.clear();
        hasRuns_ = false;
        siSpace_ = Space(attributes);
      }
      return;
    }
    // Text is accepted directly under si or directly under an r. The t inside a phonetic rPh
    // element sits at d == 2 with no run open, so it does not leak into the string.
    const int d = depth_ - siDepth_;
    if (d == 1 && name == t_) {
      BeginText(attributes);
    } else if (d == 1 && name == r_) {
      inRun_ = true;
      runDepth_ = depth_;
      runStrike_.reset();
      rPrSeen_ = false;
      runSpace_ = Space(attributes);
      if (!hasRuns_) {
        hasRuns_ = true;
        if (length_ > 0) runs_.push_back({0, length_, std::nullopt});
      }
      runStart_ = length_;
    } else if (inRun_ && depth_ == runDepth_ + 1 && name == rPr_) {
      // The first rPr of a run decides. It sets the strike to false until a strike child says
      // otherwise; a run without rPr keeps the empty value and follows the cell.
      if (!rPrSeen_) {
        rPrSeen_ = true;
        inRPr_ = true;
        rPrDepth_ = depth_;
        runStrike_ = false;
        strikeSeen_ = false;
      }
    } else if (inRPr_ && depth_ == rPrDepth_ + 1 && name == strike_) {
      if (!strikeSeen_) {
        strikeSeen_ = true;
        std::string val;
        bool has = false;
        for (int i = 0; i < attributes.Count(); ++i) {
          if (attributes.LocalName(i) == val_ && !attributes.Uri(i)) {
            attributes.AssignValue(i, val);
            has = true;
          }
        }
        runStrike_ = RichTextReader::StrikeValue(has ? &val : nullptr);
      }
    } else if (inRun_ && depth_ == runDepth_ + 1 && name == t_) {
      BeginText(attributes);
    }
  }

  void EndElement() override {
    if (siDepth_ >= 0) {
      if (collecting_ && depth_ == textDepth_) EndText();
      if (inRPr_ && depth_ == rPrDepth_) inRPr_ = false;
      if (inRun_ && depth_ == runDepth_) {
        inRun_ = false;
        // The length is whatever the run's t elements added since runStart_, so several t elements
        // make one run and a run without text has length 0.
        runs_.push_back({runStart_, length_ - runStart_, runStrike_});
      }
      if (depth_ == siDepth_) {
        RichText rich{std::move(text_), nullptr};
        // The runs are copied at their exact size, and runs_ keeps its buffer for the next item.
        if (hasRuns_) rich.Runs = std::make_shared<const std::vector<RichTextRun>>(runs_);
        // Charged by capacity, not size, because capacity is what the string holds in memory.
        guard_.Add(sizeof(RichText) + rich.Text.capacity() + (hasRuns_ ? 64 + runs_.size() * sizeof(RichTextRun) : 0));
        strings.push_back(std::move(rich));
        text_ = std::string();
        siDepth_ = -1;
      }
    }
    --depth_;
  }

  void Characters(std::string_view text) override {
    if (!collecting_) return;
    // One text may arrive in several calls, so the check counts what is already collected, and it
    // runs before the append.
    if (piece_.size() + text.size() > kMaxItemBytes) throw Formats::InvalidDataException("shared string too long");
    piece_.append(text);
  }

 private:
  std::optional<std::string> Space(const XmlAttributes& attributes) {
    for (int i = 0; i < attributes.Count(); ++i) {
      if (attributes.LocalName(i) == space_ && attributes.Uri(i) &&
          Formats::XmlNamespaceUri == attributes.Uri(i)) {
        return attributes.Value(i);
      }
    }
    return std::nullopt;
  }

  // Room for the strings the part announces, as far as its size can hold
  // them (an empty item takes five bytes).
  void Reserve(const XmlAttributes& attributes) {
    for (int i = 0; i < attributes.Count(); ++i) {
      if (attributes.LocalName(i) != uniqueCount_ || attributes.Uri(i)) continue;
      const auto count = Core::Common::ParseInt32(attributes.RawValue(i));
      if (!count || *count <= 0) return;
      // The smallest bound wins: a count of 1000000 in a part of 2000000 bytes reserves 400000
      // entries. A false count therefore cannot force a huge allocation.
      const std::uint64_t n = std::min<std::uint64_t>({static_cast<std::uint64_t>(*count), partSize_ / 5, 1u << 22});
      // Only a head start: a count the memory cannot hold is left to growth.
      if (n * sizeof(RichText) >= Formats::MemoryBudget::Available() / 4) return;
      strings.reserve(static_cast<std::size_t>(n));
      Formats::MemoryBudget::PreferHugePages(strings.data(), strings.capacity() * sizeof(RichText));
    }
  }

  void BeginText(const XmlAttributes& attributes) {
    collecting_ = true;
    textDepth_ = depth_;
    piece_.clear();
    textSpace_ = Space(attributes);
  }

  void EndText() {
    collecting_ = false;
    // The nearest xml:space applies: that of the t, then of the enclosing run, then of the item.
    const std::optional<std::string>* space = &textSpace_;
    if (!*space && inRun_) space = &runSpace_;
    if (!*space) space = &siSpace_;
    // Most strings have no edge spaces and no escapes: take them as they are.
    auto plainEdge = [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != ' ' && (c < '\t' || c > '\r'); };
    std::string value;
    // The empty test comes first because front() and back() need a character. A first or last byte
    // of 0x80 or above takes the longer path too, as does "_x", which may begin an escape such as
    // _x000D_.
    const bool asIs = !piece_.empty() && plainEdge(piece_.front()) && plainEdge(piece_.back()) &&
                      piece_.find("_x") == std::string::npos;
    if (!asIs) value = OoxmlParts::DecodeEscapes(OoxmlParts::SpaceHandled(piece_, *space ? &**space : nullptr));
    const std::string& piece = asIs ? piece_ : value;
    // Measured after space handling and decoding, so that run offsets fit the stored text.
    const int n = static_cast<int>(Core::Text::Utf16Length(piece));
    // Loose text after a run needs its own run. Before the first r nothing is added here, because
    // StartElement covers that text with a single run.
    if (!inRun_ && hasRuns_) runs_.push_back({length_, n, std::nullopt});
    text_ += piece;
    length_ += n;
  }

  std::uint64_t partSize_;
  const char *sst_, *uniqueCount_, *si_, *t_, *r_, *rPr_, *strike_, *val_, *space_;
  int depth_ = 0;
  int siDepth_ = -1;
  std::string text_;
  int length_ = 0;
  std::vector<RichTextRun> runs_;
  bool hasRuns_ = false;
  std::optional<std::string> siSpace_, runSpace_, textSpace_;
  bool inRun_ = false, inRPr_ = false, rPrSeen_ = false, strikeSeen_ = false;
  int runDepth_ = 0, rPrDepth_ = 0, runStart_ = 0;
  std::optional<bool> runStrike_;
  bool collecting_ = false;
  int textDepth_ = 0;
  std::string piece_;
  Formats::GrowthGuard guard_;
};

}  // namespace

std::vector<RichText> SharedStringTable::Parse(Formats::ByteSource& source, std::uint64_t partSize) {
  // The handler needs the parser for interning; the parser needs the handler.
  struct Forward final : Formats::XmlSaxHandler {
    SharedStringsHandler* target = nullptr;
    void StartElement(const char* n, const char* p, const char* u, const XmlNamespaces& ns,
                      const XmlAttributes& a) override {
      target->StartElement(n, p, u, ns, a);
    }
    void EndElement() override { target->EndElement(); }
    void Characters(std::string_view t) override { target->Characters(t); }
  } forward;
  Formats::XmlSaxParser parser(source, forward);
  SharedStringsHandler handler(parser, partSize);
  // Must be set before Parse, whose events all go through this pointer.
  forward.target = &handler;
  parser.Parse();
  // A member is not moved implicitly on return, so without std::move the whole table would be
  // copied.
  return std::move(handler.strings);
}

// A workbook without a relationship of this type falls back to the usual path, and one without the
// part gives an empty table, not an error.
std::vector<RichText> SharedStringTable::Read(const ZipArchive& archive, const std::string& workbookPart) {
  std::string part = OoxmlParts::FindPartByRelType(archive, workbookPart, "sharedStrings").value_or("xl/sharedStrings.xml");
  const ZipEntryInfo* entry = OoxmlParts::GetPart(archive, part);
  if (!entry) return {};
  std::vector<RichText> strings;
  OoxmlParts::MarkingFailures(part, [&] {
    auto reader = archive.Open(*entry);
    strings = Parse(*reader, entry->Size);
  });
  return strings;
}

}  // namespace Ruvex::Excel
