/*
 * Turns an element with t and r children into plain text plus a list of runs, and turns that list
 * plus a cell-level strike flag into struck ranges. Run starts and lengths are counted in UTF-16
 * units, not in bytes of the UTF-8 text. Parse leaves Runs null when it meets no r element, and
 * EffectiveStrikes then lets the flag decide for the whole text.
 */
#include "Ruvex.Excel/RichText.h"

#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/OoxmlParts.h"

namespace Ruvex::Excel {

namespace {

int Units(std::string_view s) { return static_cast<int>(Core::Text::Utf16Length(s)); }

}  // namespace

std::pair<std::string, std::optional<std::string>> RichText::Effective(bool struck) const {
  return {Text, EffectiveStrikes(struck)};
}

std::optional<std::string> RichText::EffectiveStrikes(bool struck) const {
  if (!Runs) return struck ? Core::Model::StrikeRanges::Whole(Units(Text)) : std::nullopt;
  const int length = Units(Text);
  std::vector<Core::Model::StrikeRanges::Range> ranges;
  for (const RichTextRun& run : *Runs) {
    // A run without a strike value takes the cell's flag, while an explicit false stays unstruck
    // even in a struck cell.
    if (run.Strike.value_or(struck)) ranges.emplace_back(run.Start, run.Start + run.Length);
  }
  return Core::Model::StrikeRanges::Normalize(ranges, length);
}

RichText RichTextReader::Parse(const Formats::XmlElement& element) {
  std::string text;
  int length = 0;
  std::vector<RichTextRun> runs;
  bool hasRuns = false;
  for (const auto& node : element.Nodes) {
    if (!node.Element) continue;
    const Formats::XmlElement& child = *node.Element;
    if (child.LocalName == "t") {
      std::string t = OoxmlParts::TextValue(child, true);
      int n = Units(t);
      if (hasRuns) runs.push_back({length, n, std::nullopt});
      text += t;
      length += n;
    } else if (child.LocalName == "r") {
      if (!hasRuns) {
        hasRuns = true;
        // Text before the first r gets its own run, so the list covers the text from 0: "ab" and
        // then an r with "cd" give {0, 2} and {2, 2}.
        if (length > 0) runs.push_back({0, length, std::nullopt});
      }
      std::optional<bool> strike;
      // An rPr without a strike child gives false, not an empty value, so such a run no longer
      // follows the cell's flag.
      if (const Formats::XmlElement* rPr = child.FirstChild("rPr")) strike = HasStrike(*rPr);
      const int before = length;
      for (const Formats::XmlElement* t : child.Children("t")) {
        std::string piece = OoxmlParts::TextValue(*t, true);
        length += Units(piece);
        text += piece;
      }
      runs.push_back({before, length - before, strike});
    }
  }
  RichText rich{std::move(text), nullptr};
  if (hasRuns) rich.Runs = std::make_shared<const std::vector<RichTextRun>>(std::move(runs));
  return rich;
}

std::string RichTextReader::ConcatText(const Formats::XmlElement& element) {
  std::string out;
  for (const auto& node : element.Nodes) {
    if (!node.Element) continue;
    if (node.Element->LocalName == "t") {
      out += OoxmlParts::TextValue(*node.Element, true);
    } else if (node.Element->LocalName == "r") {
      for (const Formats::XmlElement* t : node.Element->Children("t")) out += OoxmlParts::TextValue(*t, true);
    }
  }
  return out;
}

bool RichTextReader::HasStrike(const Formats::XmlElement& element) {
  const Formats::XmlElement* strike = element.FirstChild("strike");
  return strike && StrikeValue(strike->Attr("val"));
}

}  // namespace Ruvex::Excel
