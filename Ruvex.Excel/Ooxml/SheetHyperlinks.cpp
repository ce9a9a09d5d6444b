/*
 * Packs the texts of the links into one string and gives out views into it. AddLink appends a
 * link's target and tooltip and returns its number, Reach ties a position to that number, and Find
 * goes from position to number to record to views. A number is an index into links_, which only
 * grows, so it stays good as more links come.
 */
#include "Ruvex.Excel/Ooxml/SheetHyperlinks.h"

#include <stdexcept>

namespace Ruvex::Excel {

void SheetHyperlinks::Reserve(std::size_t links, std::size_t textBytes, std::size_t positions) {
  links_.reserve(links);
  texts_.reserve(textBytes);
  positions_.Reserve(positions);
}

std::optional<std::uint32_t> SheetHyperlinks::AddLink(std::string_view target, std::string_view location,
                                                      std::string_view tooltip) {
  if (target.empty() && location.empty()) return std::nullopt;
  if (links_.size() >= UINT32_MAX) throw std::length_error("too many hyperlinks");
  // Taken before anything is appended. On an empty block, target "a.htm", location "B2" and
  // tooltip "tip" give offset 0, target size 8 (the '#' counts) and tooltip size 3.
  const std::size_t start = texts_.size();
  if (target.empty()) {
    texts_ += location;
  } else {
    texts_ += target;
    if (!location.empty()) {
      texts_ += '#';
      texts_ += location;
    }
  }
  const std::size_t targetSize = texts_.size() - start;
  texts_ += tooltip;
  if (targetSize > UINT32_MAX || tooltip.size() > UINT32_MAX) throw std::length_error("a hyperlink's text is too long");
  links_.push_back({start, static_cast<std::uint32_t>(targetSize), static_cast<std::uint32_t>(tooltip.size())});
  return static_cast<std::uint32_t>(links_.size() - 1);
}

SheetHyperlinks::Link SheetHyperlinks::LinkAt(std::uint32_t link) const {
  const Record& r = links_[link];
  const std::string_view texts(texts_);
  Link out{texts.substr(r.Target, r.TargetSize), std::nullopt};
  if (r.TooltipSize > 0) out.Tooltip = texts.substr(r.Target + r.TargetSize, r.TooltipSize);
  return out;
}

std::optional<SheetHyperlinks::Link> SheetHyperlinks::Find(std::uint64_t key) const {
  const std::uint32_t* link = positions_.Find(key);
  if (!link) return std::nullopt;
  return LinkAt(*link);
}

std::uint64_t SheetHyperlinks::LinkBytes() const noexcept { return texts_.size() + links_.size() * sizeof(Record); }

}  // namespace Ruvex::Excel
