/*
 * Builds a text and its runs from a parsed XML element, and turns those runs into strike ranges
 * once the cell's own format is known. Parse leaves the strike of a run open when the run has no
 * properties, and EffectiveStrikes fills that gap, so one parsed text can serve struck and
 * unstruck cells alike.
 */
#include "Ruvex.Excel/Ooxml/RichText.h"

#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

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
    // A run's own setting wins over the cell's, also when it is off. Runs {0, 2, none} and {2, 3,
    // true} give 2 to 5 in a plain cell, and 0 to 2 as well in a struck one.
    if (run.Strike.value_or(struck)) ranges.emplace_back(run.Start, run.Start + run.Length);
  }
  return Core::Model::StrikeRanges::Normalize(ranges, length);
}

RichText RichTextReader::Parse(const Formats::XmlElement& element) {
  std::string text;
  int length = 0;
  std::vector<RichTextRun> runs;
  bool hasRuns = false;
  // UTF-16 lengths matter only to runs: the last plain text before the first
  // run is measured only once something follows it (each piece on its own).
  std::size_t unmeasuredFrom = std::string::npos;
  auto measureUnmeasured = [&] {
    if (unmeasuredFrom != std::string::npos) length += Units(std::string_view(text).substr(unmeasuredFrom));
    unmeasuredFrom = std::string::npos;
  };
  for (const auto& node : element.Nodes) {
    if (!node.Element) continue;
    const Formats::XmlElement& child = *node.Element;
    // Only direct children count, so a `t` inside another element, such as phonetic text, stays
    // out.
    if (child.LocalName == "t") {
      std::string t = OoxmlParts::TextValue(child, true);
      if (hasRuns) {
        const int n = Units(t);
        // Plain text after a run becomes a run without strike, since the runs have to cover the
        // whole text.
        runs.push_back({length, n, std::nullopt});
        length += n;
      } else {
        // The earlier piece has to be measured before this one is appended, because it is taken as
        // everything from its start to the end of the text.
        measureUnmeasured();
        unmeasuredFrom = text.size();
      }
      if (text.empty())
        text = std::move(t);
      else
        text += t;
    } else if (child.LocalName == "r") {
      if (!hasRuns) {
        hasRuns = true;
        measureUnmeasured();
        // Text before the first run is covered by one run after the fact: "ab" followed by a
        // struck "cde" gives {0, 2, none} and {2, 3, true}.
        if (length > 0) runs.push_back({0, length, std::nullopt});
      }
      std::optional<bool> strike;
      // Properties without a strike element set false, which differs from no properties at all.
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
