/*
 * Gathers paragraph text in UTF-8 while counting its length in UTF-16 units, so that struck ranges
 * can be recorded as the text grows. AppendRuns and AppendLineFeed extend text and count together;
 * Build and TrimmedOfLineFeeds turn the raw ranges into the strike text through Normalize and
 * leave the builder unchanged.
 */
#include "Ruvex.Excel/Ooxml/StruckText.h"

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Ooxml/DrawingObjectWalker.h"

namespace Ruvex::Excel {

using Core::Model::StrikeRanges;
using Formats::XmlElement;

namespace {

void CollectTexts(const XmlElement& e, std::vector<const XmlElement*>& out) {
  for (const auto& node : e.Nodes) {
    if (!node.Element) continue;
    if (node.Element->LocalName == "t" && node.Element->NamespaceUri == DrawingNamespaces::A)
      out.push_back(node.Element.get());
    CollectTexts(*node.Element, out);
  }
}

}  // namespace

void StruckTextBuilder::AppendLineFeed() {
  text_.push_back('\n');
  ++length_;
}

void StruckTextBuilder::TakeBackLineFeed() {
  text_.pop_back();
  --length_;
}

void StruckTextBuilder::AppendRuns(const XmlElement& paragraph) {
  std::vector<const XmlElement*> texts;
  CollectTexts(paragraph, texts);
  for (const XmlElement* t : texts) {
    const std::string value = t->Text();
    // The range starts at the length before this text: after five units, a struck "abc" is
    // recorded as 5 to 8.
    const std::size_t before = length_;
    text_ += value;
    length_ += Core::Text::Utf16Length(value);
    if (DrawingObjectWalker::RunHasStrike(*t, paragraph))
      ranges_.emplace_back(static_cast<int>(before), static_cast<int>(length_));
  }
}

StruckText StruckTextBuilder::Build() const {
  return {text_, StrikeRanges::Normalize(ranges_, static_cast<int>(length_))};
}

StruckText StruckTextBuilder::TrimmedOfLineFeeds() const {
  std::size_t lead = 0;
  while (lead < text_.size() && text_[lead] == '\n') ++lead;
  std::size_t end = text_.size();
  while (end > lead && text_[end - 1] == '\n') --end;
  std::vector<StrikeRanges::Range> moved;
  // `lead` counts bytes and ranges count UTF-16 units; the shift holds because a line feed is one
  // of each. With two leading feeds, 2 to 5 becomes 0 to 3.
  for (const auto& [start, stop] : ranges_)
    moved.emplace_back(start - static_cast<int>(lead), stop - static_cast<int>(lead));
  const std::string text = text_.substr(lead, end - lead);
  return {text, StrikeRanges::Normalize(moved, static_cast<int>(Core::Text::Utf16Length(text)))};
}

}  // namespace Ruvex::Excel
