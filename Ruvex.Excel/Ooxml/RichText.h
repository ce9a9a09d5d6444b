#pragma once
// A text with formatting runs, as shared strings and inline strings hold it;
// only whether a run is struck through matters here. Lengths and offsets count
// UTF-16 code units, as strike ranges do.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Excel/Formats/XmlElement.h"

namespace Ruvex::Excel {

struct RichTextRun {
  int Start = 0;
  int Length = 0;
  std::optional<bool> Strike;  // none: no run properties (inherits the cell's)
  friend bool operator==(const RichTextRun&, const RichTextRun&) = default;
};

struct RichText {
  std::string Text;
  // Null for a plain string; else runs covering the whole text.
  std::shared_ptr<const std::vector<RichTextRun>> Runs;

  // (text, strike ranges) for a cell whose format strikes through or not.
  std::pair<std::string, std::optional<std::string>> Effective(bool struck) const;
  // The strike ranges of Effective alone.
  std::optional<std::string> EffectiveStrikes(bool struck) const;
};

class RichTextReader {
 public:
  // An `si` or `is` element.
  static RichText Parse(const Formats::XmlElement& element);
  // The text of a comment's `text` element: its `t` children and the `t` of its `r` children.
  static std::string ConcatText(const Formats::XmlElement& element);
  // A `rPr` or `font` element: its first `strike` child, "0"/"false" meaning off.
  static bool HasStrike(const Formats::XmlElement& element);
  static bool StrikeValue(const std::string* val) { return !val || !(*val == "0" || *val == "false"); }
};

}  // namespace Ruvex::Excel
