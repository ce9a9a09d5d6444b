/*
 * Repaints the comment boxes of a legacy VML drawing by streaming the part through the XML
 * rewriter and taking each VML shape out of the stream as a small tree. The tree is edited and
 * written in the shape's place, so just one shape is held as a tree at a time. The cell a shape
 * names is looked up in the plan, and the colour found there, or its absence, decides visibility
 * and fill alike. The result is gathered in memory before the real output gets a byte, which lets
 * a failed attempt be followed by a repaired one or by the unchanged part.
 */
#include "Ruvex.Excel/Painting/Package/CommentPainter.h"

#include <charconv>
#include <new>
#include <optional>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.Core/Text/Trim.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Painting/Package/DrawingMlEdit.h"
#include "Ruvex.Excel/Painting/Package/XmlRewriter.h"
#include "Ruvex.Excel/Painting/Planning/PaintTones.h"

namespace Ruvex::Excel {

namespace Edit = DrawingMlEdit;

namespace {

using Formats::XmlElement;

constexpr std::string_view kVmlNamespace = "urn:schemas-microsoft-com:vml";
constexpr std::string_view kExcelVmlNamespace = "urn:schemas-microsoft-com:office:excel";

// White space as the patterns of VML repairs count it.
bool IsVmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsVmlStyleLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A missing element gives nullopt and the caller leaves the shape alone, while an element whose
// text is no integer throws and so ends the painting of the whole part.
std::optional<int> CommentCellIndexOf(XmlElement& clientData, std::string_view local) {
  XmlElement* e = Edit::Child(clientData, kExcelVmlNamespace, local);
  if (!e) return std::nullopt;
  const std::string text = e->Text();
  const std::string_view digits = Core::Text::TrimAsciiSpace(text);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // For "12a" from_chars succeeds with 12 but stops at the "a", so the end must be compared as
  // well as the error; a number too large for int is caught by the error code.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw Core::Common::FormatException("comment cell index is not an integer: '" + text + "'");
  return value;
}

// The first match wins: a colour of the comment's own, then the difference mark, then the
// redundant mark. An address in both sets thus gets DiffCell. No value means the comment is
// unmarked, and the caller hides it.
std::optional<std::string> CommentFillOf(const SheetPaintPlan& plan, const std::string& address,
                                         const PaintColors& colors) {
  auto own = plan.CommentFills->find(address);
  if (own != plan.CommentFills->end()) return "#" + PaintTones::Rgb(own->second);
  if (plan.DiffCommentAddresses->contains(address)) return PaintColors::ToHtml(colors.DiffCell);
  if (plan.RedundantCommentAddresses->contains(address)) return PaintColors::ToHtml(colors.Redundant);
  return std::nullopt;
}

// Keeps references to the plan and colours, so both must outlive the handler; PaintVml creates it
// on the stack for a single rewrite.
class VmlShapeHandler final : public XmlRewriteHandler {
 public:
  VmlShapeHandler(const SheetPaintPlan& plan, const PaintColors& colors) : plan_(plan), colors_(colors) {}

  ElementHandling OnElement(XmlRewriteElement& element) override {
    const char* uri = element.NamespaceUri();
    // The URI is tested for null before it becomes a string_view, since building one from a null
    // pointer is undefined. Comparing local name and namespace makes the prefix used in the source
    // irrelevant.
    if (std::string_view(element.LocalName()) != "shape" || !uri || std::string_view(uri) != kVmlNamespace)
      return ElementHandling::Default;
    element.ReadSubtree([this](std::unique_ptr<XmlElement> shape, Formats::XmlStreamWriter& writer) {
      CommentPainter::PaintShapeIfMatch(*shape, plan_, colors_);
      XmlDom::Write(writer, *shape);
    });
    // The callback has already written the shape, changed or not, so the rewriter must not write
    // it again.
    return ElementHandling::ConsumedSubtree;
  }

 private:
  const SheetPaintPlan& plan_;
  const PaintColors& colors_;
};

}  // namespace

int CommentPainter::PaintVmlOrCopy(std::string_view part, Formats::XmlOutput& output, const SheetPaintPlan& plan,
                                   const PaintColors& colors) {
  // Filled completely before anything is written, so a failure halfway cannot leave a partly
  // painted part in the output.
  std::string painted;
  try {
    try {
      painted = PaintVmlBytes(part, plan, colors);
    } catch (const Formats::XmlParseException&) {
      // Only a parse failure leads to the repair. If the repaired text fails too, the exception
      // leaves this handler and reaches the outer catch, which copies the original part, not the
      // repaired one.
      painted = PaintVmlBytes(RepairBreaks(part), plan, colors);
    }
  } catch (const std::bad_alloc&) {
    // Must stand before the catch-all, which would otherwise turn a lack of memory into an
    // unchanged copy.
    throw;
  } catch (...) {
    // Whatever stops the painting of the comment boxes, the copy keeps them as they were.
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.PaintVml");
    output.Write(part.data(), part.size());
    return 1;
  }
  // Outside the try block, so a failing output is passed to the caller and is not mistaken for
  // failed painting.
  output.Write(painted.data(), painted.size());
  return 0;
}

std::string CommentPainter::PaintVmlBytes(std::string_view part, const SheetPaintPlan& plan,
                                          const PaintColors& colors) {
  Formats::StringXmlOutput out;
  PaintVml(part, out, plan, colors);
  return out.Bytes();
}

void CommentPainter::PaintVml(std::string_view part, Formats::XmlOutput& output, const SheetPaintPlan& plan,
                              const PaintColors& colors) {
  Formats::MemoryByteSource input(part);
  VmlShapeHandler handler(plan, colors);
  XmlRewriter::RewriteXml(input, output, handler);
}

// Both indexes and the fill are settled before the first edit, so a shape that names no cell is
// left untouched. After that the style is set for marked and unmarked comments alike, and only
// marked ones go on to be coloured.
void CommentPainter::PaintShapeIfMatch(XmlElement& shape, const SheetPaintPlan& plan, const PaintColors& colors) {
  XmlElement* clientData = Edit::Child(shape, kExcelVmlNamespace, "ClientData");
  if (!clientData) return;
  const std::optional<int> row = CommentCellIndexOf(*clientData, "Row");
  const std::optional<int> column = CommentCellIndexOf(*clientData, "Column");
  if (!row || !column) return;
  const std::optional<std::string> fill = CommentFillOf(plan, Core::Model::A1::ToAddress(*row, *column), colors);
  // A shape without a style attribute is not given one.
  if (const std::string* style = shape.Attr("style"))
    Edit::SetAttr(shape, "style", SetVisibility(*style, fill.has_value()));
  if (!fill) {
    // The Visible element is a second record of the shown state beside the style, so the two are
    // changed together.
    Edit::Remove(*clientData, [](const XmlElement& e) { return Edit::Is(e, kExcelVmlNamespace, "Visible"); });
    return;
  }
  // Added only when missing, so a comment the source already showed does not end up with two.
  if (!Edit::Child(*clientData, kExcelVmlNamespace, "Visible"))
    Edit::Append(*clientData, Edit::New(kExcelVmlNamespace, "Visible"));
  Edit::SetAttr(shape, "fillcolor", *fill);
  // A fill child can carry a colour of its own, so an existing one is given the same colour as the
  // attribute; none is created.
  if (XmlElement* fillElement = Edit::Child(shape, kVmlNamespace, "fill")) Edit::SetAttr(*fillElement, "color", *fill);
}

// Copies the style character by character and replaces a declaration only once the word, a colon
// and at least one letter have been found, ignoring case and allowing white space around the
// colon. With visible true, "top:1;Visibility : hidden;z-index:2" becomes
// "top:1;visibility:visible;z-index:2".
std::string CommentPainter::SetVisibility(std::string_view style, bool visible) {
  constexpr std::string_view kWord = "visibility";
  std::string out;
  out.reserve(style.size() + 8);
  std::size_t i = 0;
  while (i < style.size()) {
    if (Core::Text::StartsWithIgnoreAsciiCase(style.substr(i), kWord)) {
      std::size_t j = i + kWord.size();
      while (j < style.size() && IsVmlSpace(style[j])) ++j;
      if (j < style.size() && style[j] == ':') {
        ++j;
        while (j < style.size() && IsVmlSpace(style[j])) ++j;
        const std::size_t letters = j;
        while (j < style.size() && IsVmlStyleLetter(style[j])) ++j;
        // With no letter after the colon there is no value to replace, and the text is copied as
        // it stands.
        if (j > letters) {
          out += visible ? "visibility:visible" : "visibility:hidden";
          i = j;
          continue;
        }
      }
    }
    out += style[i++];
  }
  return out;
}

// Works on raw text because the part cannot be parsed yet. "<br>" and "<br clear=all>" become
// "<br/>", while "<br/>", "<br clear='all'/>" and "<brush>" are copied unchanged.
std::string CommentPainter::RepairBreaks(std::string_view part) {
  // A `br` start tag that is not self-closing: "<br", then either only white
  // space, or white space and anything not ending in "/", up to ">".
  std::string out;
  out.reserve(part.size());
  std::size_t i = 0;
  while (i < part.size()) {
    if (part[i] == '<' && Core::Text::StartsWithIgnoreAsciiCase(part.substr(i + 1), "br")) {
      const std::size_t inner = i + 3;
      const std::size_t close = part.find('>', inner);
      // Without a closing ">" no later tag can be complete either, so the scan stops and the rest
      // is appended after the loop.
      if (close == std::string_view::npos) break;
      const std::string_view between = part.substr(inner, close - inner);
      bool allSpace = true;
      for (char c : between) allSpace = allSpace && IsVmlSpace(c);
      // Text between the name and ">" that does not begin with white space belongs to a longer
      // name or is the closing slash, so it does not count as an open tag.
      const bool unclosed = allSpace || (between.size() >= 2 && IsVmlSpace(between.front()) && between.back() != '/');
      if (unclosed) {
        out += "<br/>";
        i = close + 1;
        continue;
      }
    }
    out += part[i++];
  }
  // Empty when the loop ran to the end, otherwise the tail left by the early stop.
  out.append(part.substr(i));
  return out;
}

}  // namespace Ruvex::Excel
