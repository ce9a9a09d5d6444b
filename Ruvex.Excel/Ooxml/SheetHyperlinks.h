#pragma once
// The hyperlinks of one package worksheet by cell position: the link (target,
// "#", location) and tooltip each cell takes. A sheet may hold a million
// links and one link may reach thousands of cells, so every link's texts are
// kept once, in one block of text, and a position holds only the link's
// number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Ooxml/PositionMap.h"

namespace Ruvex::Excel {

class SheetHyperlinks {
 public:
  struct Link {
    std::string_view Target;                  // never empty
    std::optional<std::string_view> Tooltip;  // never empty when present
  };

  // Room for `links` links of `textBytes` in all, reaching `positions` cells.
  void Reserve(std::size_t links, std::size_t textBytes, std::size_t positions);
  // A link of `target` (may be empty), "#" and `location` (when both are
  // there), with `tooltip` (none when empty); its number for Reach. None
  // when target and location are both empty: such a link reaches nothing.
  std::optional<std::uint32_t> AddLink(std::string_view target, std::string_view location, std::string_view tooltip);
  // Position `key` takes link `link`, in place of any it had.
  void Reach(std::uint64_t key, std::uint32_t link) { positions_.Set(key, link); }

  // The link at a position; valid until the next AddLink.
  std::optional<Link> Find(std::uint64_t key) const;
  // The linked positions, in the order they were first reached, and their links.
  const std::vector<PositionMap<std::uint32_t>::Entry>& Entries() const noexcept { return positions_.Entries(); }
  Link LinkAt(std::uint32_t link) const;
  std::size_t Size() const noexcept { return positions_.Size(); }
  // What the links' texts and records take (room reserved for them counts
  // as it is used).
  std::uint64_t LinkBytes() const noexcept;

 private:
  struct Record {
    std::uint64_t Target;  // offset in texts_; its size follows
    std::uint32_t TargetSize;
    std::uint32_t TooltipSize;  // the tooltip follows the target; 0: none
  };
  std::string texts_;
  std::vector<Record> links_;
  PositionMap<std::uint32_t> positions_;
};

}  // namespace Ruvex::Excel
