/*
 * Builds the same kind of rich text as RichTextReader::Parse, but from SAX events, without an
 * element tree. Begin resets the state at the root element, Start, End and Characters follow what
 * lies below it, and Finish hands the result over, after which the object can be used for the next
 * string. Depths remembered at each opening tell which closing tag ends a text, a property block
 * or a run.
 */
#include "Ruvex.Excel/Ooxml/RichTextStream.h"

#include <memory>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

namespace Ruvex::Excel {

using Formats::XmlAttributes;

// Names are interned in the parser so that Start can compare pointers; events must therefore come
// from this same parser.
RichTextStream::RichTextStream(Formats::XmlSaxParser& parser, std::size_t maxTextBytes, const char* tooLong)
    : maxTextBytes_(maxTextBytes),
      tooLong_(tooLong),
      t_(parser.Intern("t")),
      r_(parser.Intern("r")),
      rPr_(parser.Intern("rPr")),
      strike_(parser.Intern("strike")),
      val_(parser.Intern("val")),
      space_(parser.Intern("space")) {}

// Only xml:space counts; a `space` attribute without the XML namespace is ignored.
std::optional<std::string> RichTextStream::Space(const XmlAttributes& attributes) const {
  for (int i = 0; i < attributes.Count(); ++i) {
    if (attributes.LocalName(i) == space_ && attributes.Uri(i) && Formats::XmlNamespaceUri == attributes.Uri(i)) {
      return attributes.Value(i);
    }
  }
  return std::nullopt;
}

void RichTextStream::Begin(const XmlAttributes& attributes) {
  depth_ = 0;
  text_.clear();
  length_ = 0;
  runs_.clear();
  hasRuns_ = false;
  inRun_ = inRPr_ = collecting_ = false;
  rootSpace_ = attributes.Count() == 0 ? std::nullopt : Space(attributes);
}

void RichTextStream::Start(const char* name, const XmlAttributes& attributes) {
  ++depth_;
  if (depth_ == 1 && name == t_) {
    BeginText(attributes);
  } else if (depth_ == 1 && name == r_) {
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
    // Only the first property block of a run is read. It sets the strike to false, and a strike
    // element inside may then turn it on.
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

// The depth still belongs to the closing element here, so it is lowered last. For a run at depth
// 1, its text closes at 2 and adds to the length before the run is measured at 1.
void RichTextStream::End() {
  if (collecting_ && depth_ == textDepth_) EndText();
  if (inRPr_ && depth_ == rPrDepth_) inRPr_ = false;
  if (inRun_ && depth_ == runDepth_) {
    inRun_ = false;
    runs_.push_back({runStart_, length_ - runStart_, runStrike_});
  }
  --depth_;
}

void RichTextStream::Characters(std::string_view text) {
  if (!collecting_) return;
  // The limit holds for each `t` on its own, in bytes before escapes are decoded.
  if (piece_.size() + text.size() > maxTextBytes_) throw Formats::InvalidDataException(tooLong_);
  piece_.append(text);
}

RichText RichTextStream::Finish() {
  RichText rich{std::move(text_), nullptr};
  // The runs are copied so that their buffer can serve the next string, while the text is moved
  // out.
  if (hasRuns_) rich.Runs = std::make_shared<const std::vector<RichTextRun>>(runs_);
  text_ = std::string();
  return rich;
}

void RichTextStream::BeginText(const XmlAttributes& attributes) {
  collecting_ = true;
  textDepth_ = depth_;
  piece_.clear();
  textSpace_ = attributes.Count() == 0 ? std::nullopt : Space(attributes);
}

void RichTextStream::EndText() {
  collecting_ = false;
  // The nearest setting wins: the text's own, then its run's, then the root's.
  const std::optional<std::string>* space = &textSpace_;
  if (!*space && inRun_) space = &runSpace_;
  if (!*space) space = &rootSpace_;
  // Most strings have no edge spaces and no escapes: take them as they are.
  auto plainEdge = [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != ' ' && (c < '\t' || c > '\r'); };
  std::string value;
  // The empty test guards front and back. A non-ASCII edge goes the long way too, since it may be
  // white space.
  const bool asIs = !piece_.empty() && plainEdge(piece_.front()) && plainEdge(piece_.back()) &&
                    piece_.find("_x") == std::string::npos;
  if (!asIs) value = OoxmlParts::DecodeEscapes(OoxmlParts::SpaceHandled(piece_, *space ? &**space : nullptr));
  const std::string& piece = asIs ? piece_ : value;
  const int n = static_cast<int>(Core::Text::Utf16Length(piece));
  // Text inside a run is recorded by End, and text before the first run by Start; only text after
  // a run is left to do here, before the length moves past it.
  if (!inRun_ && hasRuns_) runs_.push_back({length_, n, std::nullopt});
  text_ += piece;
  length_ += n;
}

}  // namespace Ruvex::Excel
