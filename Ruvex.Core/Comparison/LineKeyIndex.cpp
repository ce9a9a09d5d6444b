#include "Ruvex.Core/Comparison/LineKeyIndex.h"

#include <algorithm>
#include <memory>
#include <stdexcept>


namespace Ruvex::Core::Comparison {

namespace {

struct Keyed {
  std::uint64_t key;
  std::uint32_t at;  // position of the token part in (line, token, part) order
};

// A key of at most 32 bits with the part's position below it, and the part's
// place: sorted, it gives the index in order without looking anything up.
struct PackedKeyed {
  std::uint64_t keyAt;
  LineKeyIndex::Place place;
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

// The same for packed items, whose key lies above their position: the sorted
// items end in the first buffer, and the second is given back at once, since
// the index about to be filled would raise the peak of memory.
void SortPacked(LineKeyIndex::SortBuffers& buffers, std::size_t count, int keyBits) {
  auto* items = reinterpret_cast<PackedKeyed*>(buffers.Get(0, 0));
  if (count < 65536) {
    std::stable_sort(items, items + count,
                     [](const PackedKeyed& x, const PackedKeyed& y) { return (x.keyAt >> 32) < (y.keyAt >> 32); });
    return;
  }
  PackedKeyed* from = items;
  PackedKeyed* to = reinterpret_cast<PackedKeyed*>(buffers.Get(1, count * sizeof(PackedKeyed)));
  std::vector<std::size_t> counts(65537);
  bool inSecond = false;
  for (int shift = 32; shift < 32 + keyBits; shift += 16) {
    std::fill(counts.begin(), counts.end(), 0);
    for (std::size_t k = 0; k < count; ++k) ++counts[((from[k].keyAt >> shift) & 0xFFFF) + 1];
    for (std::size_t d = 1; d < counts.size(); ++d) counts[d] += counts[d - 1];
    for (std::size_t k = 0; k < count; ++k) to[counts[(from[k].keyAt >> shift) & 0xFFFF]++] = from[k];
    std::swap(from, to);
    inSecond = !inSecond;
  }
  if (inSecond) buffers.SwapRoles();
  buffers.Release(1);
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

std::byte* LineKeyIndex::SortBuffers::Get(int which, std::size_t bytes) {
  auto& [data, capacity] = buffers_[which];
  if (capacity < bytes) {
    // Rounded up to an eighth of the size, so that the next list, a little
    // longer, still fits.
    std::size_t step = 1;
    while (step <= bytes / 16) step <<= 1;
    data.reset();
    capacity = (bytes + step - 1) / step * step;
    data = std::make_unique_for_overwrite<std::byte[]>(capacity);
  }
  return data.get();
}

void LineKeyIndex::SortBuffers::SwapRoles() noexcept { std::swap(buffers_[0], buffers_[1]); }

void LineKeyIndex::SortBuffers::Release(int which) noexcept { buffers_[which] = {}; }

LineKeyIndex::LineKeyIndex(std::span<const LineRef> lines, bool contentKeyed, int idBits, int crossBits,
                           SortBuffers* buffers)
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

  const int keyBits = contentKeyed ? idBits : partShift + 2;
  tokenOf_.reserve(total);
  partOf_.reserve(total);
  lineStart_.reserve(lines.size() + 1);
  // Every token part in (line, token, part) order, with its key.
  auto forEachPart = [&](auto add) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& line = *lines[i];
      lineStart_.push_back(static_cast<std::uint32_t>(at));
      const auto cross = line.CrossIndexes(), content = line.ContentIds();
      auto part = [&](Part kind, std::uint64_t key, std::size_t k) {
        add(key, static_cast<std::uint32_t>(at++), static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k));
        tokenOf_.push_back(static_cast<std::uint32_t>(k));
        partOf_.push_back(kind);
      };
      for (std::size_t k = 0; k < line.Size(); ++k) {
        if (contentKeyed) {
          part(Part::Whole, static_cast<std::uint32_t>(content[k]), k);
          continue;
        }
        part(Part::Content, partKey(Part::Content, content[k], cross[k]), k);
        if (!line.HasExtras()) continue;
        if (line.CommentIds()[k] >= 0) part(Part::Comment, partKey(Part::Comment, line.CommentIds()[k], cross[k]), k);
        if (line.LinkIds()[k] >= 0) part(Part::Link, partKey(Part::Link, line.LinkIds()[k], cross[k]), k);
      }
    }
    lineStart_.push_back(static_cast<std::uint32_t>(at));
  };
  // Keys and places are gathered in sorted order into the index.
  auto take = [&](std::uint64_t key, std::uint32_t at, Place place) {
    if (keys_.empty() || keys_.back() != key) {
      keys_.push_back(key);
      offsets_.push_back(static_cast<std::uint32_t>(places_.size()));
    }
    keyOfPart_[at] = static_cast<std::uint32_t>(keys_.size() - 1);
    places_.push_back(place);
  };

  std::size_t count = 0;
  if (keyBits <= 32) {
    SortBuffers own;
    SortBuffers& work = buffers ? *buffers : own;
    auto* items = reinterpret_cast<PackedKeyed*>(work.Get(0, std::max<std::size_t>(total, 1) * sizeof(PackedKeyed)));
    forEachPart([&](std::uint64_t key, std::uint32_t at, std::uint32_t line, std::uint32_t token) {
      items[count++] = {(key << 32) | at, {line, token}};
    });
    SortPacked(work, count, keyBits);
    items = reinterpret_cast<PackedKeyed*>(work.Get(0, 0));
    keyOfPart_.resize(count);
    places_.reserve(count);
    for (std::size_t k = 0; k < count; ++k)
      take(items[k].keyAt >> 32, static_cast<std::uint32_t>(items[k].keyAt & 0xFFFFFFFFu), items[k].place);
  } else {
    std::vector<Keyed> items;
    items.reserve(total);
    std::vector<Place> placeOf;
    placeOf.reserve(total);
    forEachPart([&](std::uint64_t key, std::uint32_t at, std::uint32_t line, std::uint32_t token) {
      items.push_back({key, at});
      placeOf.push_back({line, token});
      ++count;
    });
    SortByKey(items, keyBits);
    keyOfPart_.resize(count);
    places_.reserve(count);
    for (const Keyed& item : items) take(item.key, item.at, placeOf[item.at]);
  }
  offsets_.push_back(static_cast<std::uint32_t>(places_.size()));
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
