#pragma once
// Text of DrawingML paragraphs gathered together with the ranges of its
// struck-through runs (in UTF-16 code units, the unit strike ranges count).

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Excel/Formats/XmlElement.h"

namespace Ruvex::Excel {

struct StruckText {
  std::string Text;
  std::optional<std::string> Strikes;  // strike-range text, none when nothing is struck
};

class StruckTextBuilder {
 public:
  bool Empty() const noexcept { return text_.empty(); }
  std::size_t Length() const noexcept { return length_; }  // UTF-16 units
  void AppendLineFeed();
  // Drops the line feed just appended (the text must end with one).
  void TakeBackLineFeed();
  // Appends every a:t of the paragraph in document order, recording struck runs.
  void AppendRuns(const Formats::XmlElement& paragraph);
  // The text with leading and trailing line feeds removed, ranges following it.
  StruckText TrimmedOfLineFeeds() const;
  StruckText Build() const;

 private:
  std::string text_;
  std::size_t length_ = 0;
  std::vector<Core::Model::StrikeRanges::Range> ranges_;
};

}  // namespace Ruvex::Excel
