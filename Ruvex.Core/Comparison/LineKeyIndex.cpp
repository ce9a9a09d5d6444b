#include "Ruvex.Core/Comparison/LineKeyIndex.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace Ruvex::Core::Comparison {

namespace {

struct Keyed {
  std::uint64_t key;
  std::uint32_t at;  // position of the token part in (line, token, part) order
};

// Stable least-significant-digit radix sort by key, 16 bits at a time, over
// the bits the keys use.
void SortByKey(std::vector<Keyed>& items, int bits) {
  if (items.size() < 65536) {  // small lists: a comparison sort is cheaper than the digit tables
    std::stable_sort(items.begin(), items.end(), [](const Keyed& x, const Keyed& y) { return x.key < y.key; });
    return;
  }
  std::vector<Keyed> buffer(items.size());
  std::vector<std::size_t> counts(65537);
  for (int shift = 0; shift < bits; shift += 16) {
    std::fill(counts.begin(), counts.end(), 0);
    for (const Keyed& item : items) ++counts[((item.key >> shift) & 0xFFFF) + 1];
    for (std::size_t d = 1; d < counts.size(); ++d) counts[d] += counts[d - 1];
    for (const Keyed& item : items) buffer[counts[(item.key >> shift) & 0xFFFF]++] = item;
    items.swap(buffer);
  }
}

}  // namespace

int LineKeyIndex::BitsFor(long long largest) noexcept {
  int bits = 1;
  while (bits < 62 && (largest >> bits) != 0) ++bits;
  return bits;
}

double LineKeyIndex::PartWeight(const Line& line, std::size_t token, Part part) noexcept {
  switch (part) {
    case Part::Content: return line.ContentWeights()[token];
    case Part::Comment: return line.CommentWeights()[token];
    case Part::Link: return line.LinkWeights()[token];
    default:
      return line.HasExtras()
                 ? line.ContentWeights()[token] + line.CommentWeights()[token] + line.LinkWeights()[token]
                 : line.ContentWeights()[token];
  }
}

LineKeyIndex::LineKeyIndex(std::span<const LineRef> lines, bool contentKeyed, int idBits, int crossBits)
    : contentKeyed_(contentKeyed) {
  // Key of a token part: (part, id, position), as one ascending number.
  const int partShift = idBits + crossBits;
  auto partKey = [&](Part part, int id, int cross) {
    return (static_cast<std::uint64_t>(part) << partShift) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << crossBits) | static_cast<std::uint32_t>(cross);
  };
  std::size_t total = 0;
  for (const LineRef& line : lines) total += line->HasExtras() ? 3 * line->Size() : line->Size();
  if (total > UINT32_MAX) throw std::length_error("LineKeyIndex: too many tokens");

  // Every token part in (line, token, part) order, with its key.
  std::vector<Keyed> items;
  items.reserve(total);
  std::vector<std::uint32_t> lineOf;
  lineOf.reserve(total);
  tokenOf_.reserve(total);
  partOf_.reserve(total);
  lineStart_.reserve(lines.size() + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = *lines[i];
    lineStart_.push_back(static_cast<std::uint32_t>(items.size()));
    const auto cross = line.CrossIndexes(), content = line.ContentIds();
    auto add = [&](Part part, std::uint64_t key, std::size_t k) {
      items.push_back({key, static_cast<std::uint32_t>(items.size())});
      lineOf.push_back(static_cast<std::uint32_t>(i));
      tokenOf_.push_back(static_cast<std::uint32_t>(k));
      partOf_.push_back(part);
    };
    for (std::size_t k = 0; k < line.Size(); ++k) {
      if (contentKeyed) {
        add(Part::Whole, static_cast<std::uint32_t>(content[k]), k);
        continue;
      }
      add(Part::Content, partKey(Part::Content, content[k], cross[k]), k);
      if (!line.HasExtras()) continue;
      if (line.CommentIds()[k] >= 0) add(Part::Comment, partKey(Part::Comment, line.CommentIds()[k], cross[k]), k);
      if (line.LinkIds()[k] >= 0) add(Part::Link, partKey(Part::Link, line.LinkIds()[k], cross[k]), k);
    }
  }
  lineStart_.push_back(static_cast<std::uint32_t>(items.size()));

  SortByKey(items, contentKeyed ? idBits : partShift + 2);

  keyOfPart_.resize(items.size());
  places_.reserve(items.size());
  for (std::size_t at = 0; at < items.size(); ++at) {
    const Keyed& item = items[at];
    if (keys_.empty() || keys_.back() != item.key) {
      keys_.push_back(item.key);
      offsets_.push_back(static_cast<std::uint32_t>(at));
    }
    keyOfPart_[item.at] = static_cast<std::uint32_t>(keys_.size() - 1);
    places_.push_back({lineOf[item.at], tokenOf_[item.at]});
  }
  offsets_.push_back(static_cast<std::uint32_t>(items.size()));
}

std::vector<std::int32_t> LineKeyIndex::Join(const LineKeyIndex& from, const LineKeyIndex& to) {
  std::vector<std::int32_t> match(from.keys_.size(), -1);
  std::size_t j = 0;
  for (std::size_t i = 0; i < from.keys_.size(); ++i) {
    while (j < to.keys_.size() && to.keys_[j] < from.keys_[i]) ++j;
    if (j < to.keys_.size() && to.keys_[j] == from.keys_[i]) match[i] = static_cast<std::int32_t>(j);
  }
  return match;
}

}  // namespace Ruvex::Core::Comparison
