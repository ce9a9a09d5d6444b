#include "Ruvex.Core/Comparison/Alignment/LineKeyIndex.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RadixSort.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Common/RunContext.h"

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

// Below this many items a comparison sort is cheaper than the digit tables.
constexpr std::size_t RadixSortFrom = 65536;

// Positions below this many are put in order by counting them, in buckets
// too long for the insertion sort that std::sort does below CountedBucketFrom.
constexpr std::uint32_t SmallCrossCount = 64;
constexpr std::size_t CountedBucketFrom = 16;

// Buckets of at least this many parts are put in order by radix, shorter ones
// that are not counted by comparison: below it the digit tables cost more
// than they save.
constexpr std::size_t RadixBucketFrom = 256;

// Counting ids takes one counter per (part, id), worth it while the counters
// are not many more than the parts: up to this many per part, or up to
// FewBuckets in all, which fit the caches whatever the number of parts.
constexpr std::size_t BucketsPerPart = 4;
constexpr std::size_t FewBuckets = std::size_t{1} << 16;

// Sort buffers are rounded up to a step of no more than this share of their
// size, so that a slightly longer list keeps the buffer of the one before.
constexpr std::size_t BufferRoundingShare = 16;

// Stable sort by key over the bits the keys use.
void SortByKey(std::vector<Keyed>& items, int bits) {
  if (items.size() < RadixSortFrom) {
    std::stable_sort(items.begin(), items.end(), [](const Keyed& x, const Keyed& y) { return x.key < y.key; });
    return;
  }
  std::vector<Keyed> buffer(items.size());
  const Keyed* sorted = Common::RadixSortByKey(items.data(), buffer.data(), items.size(), 0, bits,
                                               [](const Keyed& item) { return item.key; });
  if (sorted != items.data()) items.swap(buffer);
}

// The same for packed items, whose key lies above their position: the sorted
// items end in the first buffer, and the second is given back at once, since
// the index about to be filled would raise the peak of memory.
void SortPacked(LineKeyIndex::SortBuffers& buffers, std::size_t count, int keyBits) {
  auto* items = reinterpret_cast<PackedKeyed*>(buffers.Get(0, 0));
  if (count < RadixSortFrom) {
    std::stable_sort(items, items + count,
                     [](const PackedKeyed& x, const PackedKeyed& y) { return (x.keyAt >> 32) < (y.keyAt >> 32); });
    return;
  }
  auto* spare = reinterpret_cast<PackedKeyed*>(buffers.Get(1, count * sizeof(PackedKeyed)));
  const PackedKeyed* sorted =
      Common::RadixSortByKey(items, spare, count, 32, keyBits, [](const PackedKeyed& item) { return item.keyAt; });
  if (sorted != items) buffers.SwapRoles();
  buffers.Release(1);
}

// Touches the fresh pages of a large array side by side, so that a walk
// that then writes it in no order does not take every page fault on one
// thread. The values are left to that walk.
template <class T>
void TouchSideBySide(T* data, std::size_t count) {
  constexpr std::size_t Page = 4096, Block = std::size_t{1} << 20, SideBySideFrom = 8 * Block;
  const std::size_t bytes = count * sizeof(T);
  if (bytes < SideBySideFrom || Common::ProcessorCount::Get() == 1) return;
  auto* first = reinterpret_cast<volatile std::byte*>(data);
  tbb::parallel_for(std::size_t{0}, (bytes + Block - 1) / Block, Common::RunContext::Wrap([&](std::size_t block) {
                      const std::size_t end = std::min(bytes, (block + 1) * Block);
                      for (std::size_t at = block * Block; at < end; at += Page) first[at] = std::byte{0};
                    }));
}

// Pieces of lines an index is filled in: one per processor for lists of many
// parts, while the counters of the pieces after the first (the first counts
// in the index's own) together take no more than the parts: a list of about
// as many ids as parts (distinct texts) is still filled in two.
std::size_t IndexPieces(std::size_t lines, std::size_t parts, std::size_t buckets) {
  constexpr std::size_t ManyParts = std::size_t{1} << 18;
  const auto processors = static_cast<std::size_t>(std::max(1, Common::ProcessorCount::Get()));
  if (processors == 1 || parts < ManyParts) return 1;
  return std::max<std::size_t>(1, std::min({processors, lines, 1 + parts / std::max<std::size_t>(buckets, 1)}));
}

// Runs of buckets an index puts in order side by side, and pieces of lines
// it finds the parts' keys in, where the list is long: one per processor,
// however few pieces of lines its ids allowed it to be placed in (ids about
// as many as the parts, distinct texts, allow two).
std::size_t BucketRuns(std::size_t parts, std::size_t buckets) {
  constexpr std::size_t ManyParts = std::size_t{1} << 18;
  const auto processors = static_cast<std::size_t>(std::max(1, Common::ProcessorCount::Get()));
  if (processors == 1 || parts < ManyParts || buckets > UINT32_MAX) return 1;
  return std::min(processors, buckets);
}

// Ranges that a walk over `count` keys (or lines, or buckets) of a list of
// `parts` token parts is split in, one per processor for long lists: the
// walks of such lists ran on one core while the others waited.
std::size_t WalkRanges(std::size_t count, std::size_t parts) {
  constexpr std::size_t ManyParts = std::size_t{1} << 18;
  const auto processors = static_cast<std::size_t>(std::max(1, Common::ProcessorCount::Get()));
  if (processors == 1 || parts < ManyParts) return 1;
  return std::max<std::size_t>(1, std::min(processors, count));
}

// walk(r, from, to) for each of `ranges` ranges of [0, count), side by side.
template <class Walk>
void WalkInRanges(std::size_t count, std::size_t ranges, Walk&& walk) {
  auto bound = [&](std::size_t r) { return count * r / ranges; };
  if (ranges == 1) return walk(std::size_t{0}, std::size_t{0}, count);
  tbb::parallel_for(std::size_t{0}, ranges,
                    Common::RunContext::Wrap([&](std::size_t r) { walk(r, bound(r), bound(r + 1)); }));
}

}  // namespace

LineKeyIndex::PlaceCoding LineKeyIndex::PlaceCoding::For(std::size_t lines, std::size_t tokens) noexcept {
  static_assert(std::endian::native == std::endian::little, "a wide place's token is read as the low half");
  const int lineBits = BitsFor(static_cast<long long>(std::max<std::size_t>(lines, 1) - 1));
  const int tokenBits = BitsFor(static_cast<long long>(std::max<std::size_t>(tokens, 1) - 1));
  PlaceCoding coding;
  if (lineBits + tokenBits > 32) return coding;
  coding.Words = 1;
  coding.Shift = tokenBits;
  coding.TokenMask = (std::uint32_t{1} << tokenBits) - 1;
  coding.Bits = lineBits + tokenBits;
  return coding;
}

int LineKeyIndex::BitsFor(long long largest) noexcept {
  int bits = 1;
  while (bits < 62 && (largest >> bits) != 0) ++bits;
  return bits;
}

std::size_t LineKeyIndex::SortBuffers::RoundedUp(std::size_t count) noexcept {
  std::size_t step = 1;
  while (step <= count / BufferRoundingShare) step <<= 1;
  return (count + step - 1) / step * step;
}

std::byte* LineKeyIndex::SortBuffers::Get(int which, std::size_t bytes) {
  auto& [data, capacity] = buffers_[which];
  if (capacity < bytes) {
    data.reset();
    capacity = RoundedUp(bytes);
    data = std::make_unique_for_overwrite<std::byte[]>(capacity);
  }
  return data.get();
}

void LineKeyIndex::SortBuffers::SwapRoles() noexcept { std::swap(buffers_[0], buffers_[1]); }

void LineKeyIndex::SortBuffers::Release(int which) noexcept { buffers_[which] = {}; }

LineKeyIndex::LineKeyIndex(std::span<const LineRef> lines, bool contentKeyed, int idBits, int crossBits,
                           SortBuffers* buffers, Kept kept)
    : contentKeyed_(contentKeyed),
      onePart_(contentKeyed ||
               std::none_of(lines.begin(), lines.end(), [](const LineRef& line) { return line->HasExtras(); })),
      partKeyIdBits_(idBits),
      crossBits_(crossBits) {
  Common::RunCancellation::ThrowIfRequested();
  // Key of a token part: (part, id, position), as one ascending number.
  const int partShift = idBits + crossBits;
  auto partKey = [&](Part part, int id, int cross) {
    return (static_cast<std::uint64_t>(part) << partShift) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << crossBits) |
           static_cast<std::uint32_t>(cross);
  };
  std::size_t total = 0, longest = 0;
  for (const LineRef& line : lines) {
    total += line->HasExtras() ? 3 * line->Size() : line->Size();
    longest = std::max(longest, line->Size());
  }
  if (total > UINT32_MAX) throw std::length_error("LineKeyIndex: too many tokens");
  coding_ = PlaceCoding::For(lines.size(), longest);

  const int keyBits = contentKeyed ? idBits : partShift + 2;
  keys_ = KeyList(keyBits <= 32);
  if (!onePart_) tokenOf_.reserve(total), partOf_.reserve(total);
  lineStart_.reserve(lines.size() + 1);
  // Every token part in (line, token, part) order, with its key.
  auto forEachPart = [&](auto add) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& line = *lines[i];
      lineStart_.push_back(static_cast<std::uint32_t>(at));
      const auto cross = line.CrossIndexes();
      const auto content = line.ContentIds();
      auto part = [&](Part kind, std::uint64_t key, std::size_t k) {
        add(key, static_cast<std::uint32_t>(at++), static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k));
        if (onePart_) return;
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
  std::uint32_t placed = 0;
  auto take = [&](std::uint64_t key, std::uint32_t at, Place place) {
    if (keys_.empty() || keys_.back() != key) {
      keys_.push_back(key);
      offsets_.push_back(placed);
    }
    keyOfPart_[at] = static_cast<std::uint32_t>(keys_.size() - 1);
    SetPlace(placed++, place);
  };

  std::size_t count = 0;
  const auto [ids, buckets] = CountableIds(lines, total);
  // The places of the index built before this one serve as this one's when
  // it fills them by counting and has no fewer parts (it would otherwise keep
  // pages of the other list's places); they are freed at once otherwise. An
  // index whose places go on to the next one takes a little room for that.
  if (buffers && buckets > 0) places_ = buffers->TakePlaces();
  if (places_.size() > WordsFor(total)) places_ = PlaceList();
  if (buffers) buffers->KeepPlaces({});
  if (buffers && buckets > 0 && kept == Kept::FirstAndLastLines && places_.capacity() < WordsFor(total))
    places_ = PlaceList(), places_.reserve(SortBuffers::RoundedUp(WordsFor(total)));
  if (buckets > 0) {
    FillByCounting(lines, total, ids, buckets, forEachPart, partKey, crossBits);
  } else if (keyBits <= 32) {
    SortBuffers own;
    SortBuffers& work = buffers ? *buffers : own;
    auto* items = reinterpret_cast<PackedKeyed*>(work.Get(0, std::max<std::size_t>(total, 1) * sizeof(PackedKeyed)));
    forEachPart([&](std::uint64_t key, std::uint32_t at, std::uint32_t line, std::uint32_t token) {
      items[count++] = {(key << 32) | at, {line, token}};
    });
    SortPacked(work, count, keyBits);
    items = reinterpret_cast<PackedKeyed*>(work.Get(0, 0));
    keyOfPart_.resize(count);
    SizePlaces(count);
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
    SizePlaces(count);
    for (const Keyed& item : items) take(item.key, item.at, placeOf[item.at]);
  }
  offsets_.push_back(lineStart_.back());
  keyCount_ = offsets_.size() - 1;
  if (kept == Kept::FirstAndLastLines)
    KeepEdgesOnly(buffers);
  else
    MoveOnePlacesIntoSlots();
}

void LineKeyIndex::MoveOnePlacesIntoSlots() {
  if (coding_.Bits > 31 || keyCount_ == 0) return;
  // In ranges of keys side by side: each range's runs begin where the runs
  // of the ranges before it end.
  const std::size_t ranges = WalkRanges(keyCount_, lineStart_.back());
  std::vector<std::size_t> singles(ranges, 0), wordsBefore(ranges + 1, 0);
  WalkInRanges(keyCount_, ranges, [&](std::size_t r, std::size_t from, std::size_t to) {
    std::size_t single = 0;
    for (std::size_t key = from; key < to; ++key) single += offsets_[key + 1] - offsets_[key] == 1;
    singles[r] = single;
    // A key of one place saves its word, a run takes one for its length.
    wordsBefore[r + 1] = (offsets_[to] - offsets_[from]) - single + (to - from - single);
  });
  std::size_t single = 0;
  for (std::size_t r = 0; r < ranges; ++r) single += singles[r], wordsBefore[r + 1] += wordsBefore[r];
  const std::size_t several = keyCount_ - single;
  if (single <= several) return;
  const std::size_t words = wordsBefore[ranges];
  if (words >= InRun) return;
  PlaceList runs;
  runs.resize(words);
  // Where each range's last key ends: the next range rewrites that slot.
  std::vector<std::uint32_t> endOf(ranges);
  for (std::size_t r = 0; r < ranges; ++r) endOf[r] = offsets_[keyCount_ * (r + 1) / ranges];
  WalkInRanges(keyCount_, ranges, [&](std::size_t r, std::size_t from, std::size_t to) {
    auto at = static_cast<std::uint32_t>(wordsBefore[r]);
    // Slot k is written once offsets_[k + 1] has been read.
    for (std::size_t key = from; key < to; ++key) {
      const std::uint32_t begin = offsets_[key], count = (key + 1 == to ? endOf[r] : offsets_[key + 1]) - begin;
      if (count == 1) {
        offsets_[key] = places_[begin];
        continue;
      }
      offsets_[key] = InRun | at;
      runs[at] = count;
      std::copy_n(places_.data() + begin, count, runs.data() + at + 1);
      at += 1 + count;
    }
  });
  offsets_.resize(keyCount_);
  places_ = std::move(runs);
  layout_ = Layout::OnePlaceInSlot;
}

void LineKeyIndex::SizePlaces(std::size_t count) {
  // Assigned an empty vector first: growing would copy the old places.
  const std::size_t words = WordsFor(count);
  if (places_.capacity() < words) places_ = PlaceList();
  const std::size_t touched = std::min(places_.size(), words);
  places_.resize(words);
  TouchSideBySide(places_.data() + touched, words - touched);
}

void LineKeyIndex::KeepEdgesOnly(SortBuffers* buffers) {
  // Two lines a key in place of a place per token part: most keys have
  // several. Where most keys lie on one line alone (distinct texts), that
  // line stands in the key's slot, and only the others take two lines.
  // In ranges of keys side by side, each range's pairs after those of the
  // ranges before it.
  const std::size_t ranges = WalkRanges(keyCount_, lineStart_.back());
  std::vector<std::size_t> spreadBefore(ranges + 1, 0);
  WalkInRanges(keyCount_, ranges, [&](std::size_t r, std::size_t from, std::size_t to) {
    std::size_t spread = 0;
    for (std::size_t key = from; key < to; ++key)
      spread += LineOfPlace(offsets_[key]) != LineOfPlace(offsets_[key + 1] - 1);
    spreadBefore[r + 1] = spread;
  });
  for (std::size_t r = 0; r < ranges; ++r) spreadBefore[r + 1] += spreadBefore[r];
  const std::size_t spread = spreadBefore[ranges];
  const bool slots = 2 * spread < keyCount_ && lineStart_.size() - 1 < InRun;
  std::vector<std::uint32_t> edges(2 * (slots ? spread : keyCount_));
  if (slots) {
    // Where each range's last key ends: the next range rewrites that slot.
    std::vector<std::uint32_t> endOf(ranges);
    for (std::size_t r = 0; r < ranges; ++r) endOf[r] = offsets_[keyCount_ * (r + 1) / ranges];
    WalkInRanges(keyCount_, ranges, [&](std::size_t r, std::size_t from, std::size_t to) {
      auto pair = static_cast<std::uint32_t>(spreadBefore[r]);
      // Slot k is written once offsets_[k + 1] has been read.
      for (std::size_t key = from; key < to; ++key) {
        const std::uint32_t first = LineOfPlace(offsets_[key]),
                            last = LineOfPlace((key + 1 == to ? endOf[r] : offsets_[key + 1]) - 1);
        if (first == last) {
          offsets_[key] = first;
          continue;
        }
        edges[2 * pair] = first, edges[2 * pair + 1] = last;
        offsets_[key] = InRun | pair++;
      }
    });
    offsets_.resize(keyCount_);
  } else {
    WalkInRanges(keyCount_, ranges, [&](std::size_t, std::size_t from, std::size_t to) {
      for (std::size_t key = from; key < to; ++key) {
        edges[2 * key] = LineOfPlace(offsets_[key]);
        edges[2 * key + 1] = LineOfPlace(offsets_[key + 1] - 1);
      }
    });
    // Assigned an empty vector, not `{}`: that would keep the capacity.
    offsets_ = Common::DefaultInitVector<std::uint32_t>();
  }
  if (buffers) buffers->KeepPlaces(std::move(places_));
  places_ = PlaceList();
  edges_ = std::move(edges);
  layout_ = slots ? Layout::OneLineInSlot : Layout::Edges;
}

std::pair<std::size_t, std::size_t> LineKeyIndex::CountableIds(std::span<const LineRef> lines,
                                                               std::size_t total) const {
  struct Seen {
    long long largest = -1;
    bool extras = false, negative = false;
  };
  const std::size_t ranges = WalkRanges(lines.size(), total);
  std::vector<Seen> seenIn(ranges);
  WalkInRanges(lines.size(), ranges, [&](std::size_t r, std::size_t from, std::size_t to) {
    Seen seen;
    for (std::size_t i = from; i < to; ++i) {
      const Line& line = *lines[i];
      for (const int id : line.ContentIds())
        seen.negative |= id < 0, seen.largest = std::max<long long>(seen.largest, id);
      if (contentKeyed_) continue;
      for (const int cross : line.CrossIndexes()) seen.negative |= cross < 0;
      if (!line.HasExtras()) continue;
      seen.extras = true;
      for (const int id : line.CommentIds()) seen.largest = std::max<long long>(seen.largest, id);
      for (const int id : line.LinkIds()) seen.largest = std::max<long long>(seen.largest, id);
    }
    seenIn[r] = seen;
  });
  long long largest = -1;
  bool extras = false, negative = false;
  for (const Seen& seen : seenIn)
    largest = std::max(largest, seen.largest), extras |= seen.extras, negative |= seen.negative;
  if (negative || largest < 0) return {};
  const auto ids = static_cast<std::size_t>(largest) + 1;
  const std::size_t buckets = ids * (!contentKeyed_ && extras ? 3 : 1);
  if (buckets > std::max<std::size_t>(BucketsPerPart * total, FewBuckets)) return {};
  return {ids, buckets};
}

template <class ForEachPart, class PartKey>
void LineKeyIndex::FillByCounting(std::span<const LineRef> lines, std::size_t parts, std::size_t ids,
                                  std::size_t buckets, ForEachPart& forEachPart, PartKey& partKey, int crossBits) {
  // Parts are counted by (part, id); their places, written bucket by bucket in
  // part order, then need ordering by position only where a bucket holds
  // several positions out of order.
  auto bucketOf = [&](Part part, std::size_t id) {
    return contentKeyed_ ? id : static_cast<std::size_t>(part) * ids + id;
  };
  auto idOf = [](const Line& line, std::uint32_t token, Part part) {
    return part == Part::Comment ? line.CommentIds()[token]
           : part == Part::Link  ? line.LinkIds()[token]
                                 : line.ContentIds()[token];
  };
  // The parts of lines [from, to) in part order with their line, token and
  // bucket. What a visit reads and writes per bucket lies where no earlier
  // part predicts once the buckets outgrow the caches, so each part's bucket
  // is found 2 x PartsAhead parts early for fetchFar (the bucket's counter),
  // and handed to fetchNear PartsAhead parts early (what the counter points at).
  auto forEachPartInBucket = [&](std::size_t from, std::size_t to, auto&& visit, auto&& fetchFar, auto&& fetchNear) {
    constexpr std::uint32_t PartsAhead = 16, Ring = 64;
    static_assert(2 * PartsAhead < Ring && (Ring & (Ring - 1)) == 0);
    std::size_t ring[Ring];
    const std::uint32_t first = lineStart_[from], end = lineStart_[to];
    std::size_t leadLine = from;
    auto lead = [&](std::uint32_t at) {
      while (lineStart_[leadLine + 1] <= at) ++leadLine;
      const std::uint32_t token = TokenOfPart(at, leadLine);
      const Part part = PartOfPart(at);
      const std::size_t bucket = bucketOf(part, static_cast<std::size_t>(idOf(*lines[leadLine], token, part)));
      ring[at & (Ring - 1)] = bucket;
      fetchFar(bucket);
    };
    for (std::uint32_t at = first; at < std::min(end, first + 2 * PartsAhead); ++at) lead(at);
    for (std::size_t i = from; i < to; ++i) {
      const Line& line = *lines[i];
      for (std::uint32_t at = lineStart_[i]; at < lineStart_[i + 1]; ++at) {
        if (at + 2 * PartsAhead < end) lead(at + 2 * PartsAhead);
        if (at + PartsAhead < end) fetchNear(ring[(at + PartsAhead) & (Ring - 1)]);
        const std::uint32_t token = TokenOfPart(at, i);
        const Part part = PartOfPart(at);
        visit(at, i, line, token, part, idOf(line, token, part), ring[at & (Ring - 1)]);
      }
    }
  };
  Common::DefaultInitVector<std::uint32_t> start;
  Common::DefaultInitVector<std::uint32_t> crossOf;
  // The places (and positions) of lines [from, to) into their buckets, each
  // bucket's next free slot kept in write[bucket].
  // Copied: the places' words are written through pointers that the
  // compiler cannot tell from the index's own coding.
  const PlaceCoding coding = coding_;
  auto scatter = [&, coding](std::size_t from, std::size_t to, std::uint32_t* write) {
    forEachPartInBucket(
        from, to,
        [&](std::uint32_t, std::size_t i, const Line& line, std::uint32_t token, Part, int, std::size_t bucket) {
          const std::uint32_t pos = write[bucket]++;
          coding.Write(places_.data() + pos * coding.Words, static_cast<std::uint32_t>(i), token);
          if (!contentKeyed_) crossOf[pos] = static_cast<std::uint32_t>(line.CrossIndexes()[token]);
        },
        [&](std::size_t bucket) { __builtin_prefetch(write + bucket, 1); },
        [&](std::size_t bucket) {
          __builtin_prefetch(places_.data() + write[bucket] * coding.Words, 1);
          if (!contentKeyed_) __builtin_prefetch(crossOf.data() + write[bucket], 1);
        });
  };
  // Large lists are counted and placed in pieces of lines side by side, each
  // piece writing its places after those of the pieces before it in every
  // bucket: the same places in the same order as one walk.
  const std::size_t pieces = IndexPieces(lines.size(), parts, buckets);
  const std::size_t runs = BucketRuns(parts, buckets);
  // Counters of every bucket, zeroed in ranges side by side: their pages are
  // often fresh (the first index of its size), and clearing those took 10-20 ms
  // on one thread for 1.7 M buckets.
  auto zeroed = [&](std::size_t count) {
    Common::DefaultInitVector<std::uint32_t> counters;
    counters.resize(count);
    WalkInRanges(count, WalkRanges(count, parts), [&](std::size_t, std::size_t from, std::size_t to) {
      std::fill(counters.data() + from, counters.data() + to, 0u);
    });
    return counters;
  };
  start = zeroed(buckets + 1);
  std::vector<std::size_t> firstLine, firstBucket;
  if (pieces > 1) {
    lineStart_.resize(lines.size() + 1);
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      lineStart_[i] = static_cast<std::uint32_t>(at);
      const Line& line = *lines[i];
      at += line.Size();
      if (contentKeyed_ || !line.HasExtras()) continue;
      for (const int id : line.CommentIds()) at += id >= 0;
      for (const int id : line.LinkIds()) at += id >= 0;
    }
    lineStart_[lines.size()] = static_cast<std::uint32_t>(at);
    const std::size_t total = at;
    if (!onePart_) tokenOf_.resize(total), partOf_.resize(total);
    firstLine.resize(pieces + 1, lines.size());
    firstLine[0] = 0;
    for (std::size_t p = 1, i = 0; p < pieces; ++p) {
      while (i < lines.size() && lineStart_[i] < total * p / pieces) ++i;
      firstLine[p] = i;
    }
    // countsOf(p)[b]: the parts of piece p in bucket b, then where piece p
    // writes next in bucket b. The first piece counts in `start`, the others
    // in arrays of their own, allocated here: memory a worker thread takes
    // stays with its own heap.
    std::vector<Common::DefaultInitVector<std::uint32_t>> counts;
    counts.reserve(pieces - 1);
    for (std::size_t p = 1; p < pieces; ++p) counts.push_back(zeroed(buckets + 1));
    auto countsOf = [&](std::size_t p) { return p == 0 ? start.data() : counts[p - 1].data(); };
    auto countPiece = [&](std::size_t p) {
      std::uint32_t* count = countsOf(p);
      for (std::size_t i = firstLine[p]; i < firstLine[p + 1]; ++i) {
        const Line& line = *lines[i];
        std::uint32_t partAt = lineStart_[i];
        const auto content = line.ContentIds();
        for (std::size_t k = 0; k < line.Size(); ++k) {
          const auto token = static_cast<std::uint32_t>(k);
          if (contentKeyed_) {
            ++count[static_cast<std::size_t>(content[k])];
            continue;
          }
          if (!onePart_) tokenOf_[partAt] = token, partOf_[partAt] = Part::Content;
          ++partAt;
          ++count[bucketOf(Part::Content, static_cast<std::size_t>(content[k]))];
          if (!line.HasExtras()) continue;
          if (const int comment = line.CommentIds()[k]; comment >= 0) {
            tokenOf_[partAt] = token, partOf_[partAt++] = Part::Comment;
            ++count[bucketOf(Part::Comment, static_cast<std::size_t>(comment))];
          }
          if (const int link = line.LinkIds()[k]; link >= 0) {
            tokenOf_[partAt] = token, partOf_[partAt++] = Part::Link;
            ++count[bucketOf(Part::Link, static_cast<std::size_t>(link))];
          }
        }
      }
    };
    tbb::parallel_for(std::size_t{0}, pieces, Common::RunContext::Wrap(countPiece));
    // Where each piece writes first in each bucket, in ranges of buckets
    // side by side: each range's first bucket begins where the parts of the
    // ranges before it end.
    const std::size_t bucketRanges = WalkRanges(buckets, parts);
    std::vector<std::uint32_t> partsBefore(bucketRanges + 1, 0);
    WalkInRanges(buckets, bucketRanges, [&](std::size_t r, std::size_t from, std::size_t to) {
      std::uint32_t sum = 0;
      for (std::size_t p = 0; p < pieces; ++p)
        for (std::size_t b = from; b < to; ++b) sum += countsOf(p)[b];
      partsBefore[r + 1] = sum;
    });
    for (std::size_t r = 0; r < bucketRanges; ++r) partsBefore[r + 1] += partsBefore[r];
    WalkInRanges(buckets, bucketRanges, [&](std::size_t r, std::size_t from, std::size_t to) {
      std::uint32_t next = partsBefore[r];
      for (std::size_t b = from; b < to; ++b)
        for (std::size_t p = 0; p < pieces; ++p) {
          std::uint32_t& count = countsOf(p)[b];
          const std::uint32_t n = count;
          count = next;
          next += n;
        }
    });
    const std::uint32_t next = partsBefore[bucketRanges];
    if (!contentKeyed_) crossOf.resize(total), TouchSideBySide(crossOf.data(), total);
    SizePlaces(total);
    tbb::parallel_for(std::size_t{0}, pieces, Common::RunContext::Wrap([&](std::size_t p) {
                        scatter(firstLine[p], firstLine[p + 1], countsOf(p));
                      }));
    // As after one walk: start[b] at the end of bucket b, where the last
    // piece's writing ended.
    start.swap(counts.back());
    start[buckets] = next;
  } else {
    const std::uint64_t idMask = (std::uint64_t{1} << (std::min(partKeyIdBits_, 62))) - 1;
    // Each counter is fetched ahead and counted some parts later: the
    // counters of many ids outgrow the caches, and the order of counting
    // does not change the counts.
    constexpr std::size_t CountLater = 16;
    std::size_t later[CountLater], seen = 0;
    forEachPart([&](std::uint64_t key, std::uint32_t, std::uint32_t, std::uint32_t) {
      const std::size_t counter = 1 + (contentKeyed_ ? static_cast<std::size_t>(key)
                                                     : bucketOf(static_cast<Part>(key >> (partKeyIdBits_ + crossBits)),
                                                                static_cast<std::size_t>((key >> crossBits) & idMask)));
      __builtin_prefetch(start.data() + counter, 1);
      if (seen >= CountLater) ++start[later[seen % CountLater]];
      later[seen++ % CountLater] = counter;
    });
    for (std::size_t k = seen > CountLater ? seen - CountLater : 0; k < seen; ++k) ++start[later[k % CountLater]];
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    const std::size_t total = lineStart_.back();
    // The places in part order into their buckets; start[b] moves on from the
    // beginning of bucket b to its end.
    if (!contentKeyed_) crossOf.resize(total), TouchSideBySide(crossOf.data(), total);
    SizePlaces(total);
    scatter(0, lines.size(), start.data());
  }
  const std::size_t total = lineStart_.back();
  // The buckets of a long list are put in order and their keys listed in
  // runs of about as many parts side by side, and the parts' keys found in
  // pieces of lines.
  if (runs > 1) {
    firstLine.assign(runs + 1, lines.size());
    firstLine[0] = 0;
    for (std::size_t p = 1, i = 0; p < runs; ++p) {
      while (i < lines.size() && lineStart_[i] < total * p / runs) ++i;
      firstLine[p] = i;
    }
    // start[b] is now where bucket b ends.
    firstBucket.assign(runs + 1, buckets);
    firstBucket[0] = 0;
    for (std::size_t r = 1; r < runs; ++r)
      firstBucket[r] = static_cast<std::size_t>(
          std::lower_bound(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(buckets), total * r / runs) -
          start.begin());
  }
  // The keys bucket by bucket; start[b] becomes the first key of bucket b.
  // First the buckets put in order and their keys counted, so that the keys
  // are stored at their size instead of growing by copies. Each run of
  // buckets has scratch of its own.
  struct Scratch {
    std::vector<std::uint64_t> order, spare;
    std::vector<std::uint32_t> places;  // the bucket's places as stored
  };
  auto orderBuckets = [&](std::size_t fromBucket, std::size_t toBucket, Scratch& scratch) {
    // Named references, not a structured binding: lambdas below capture them.
    auto& order = scratch.order;
    auto& spare = scratch.spare;
    auto& placeScratch = scratch.places;
    std::size_t keyCount = 0;
    for (std::size_t b = fromBucket; b < toBucket; ++b) {
      const std::uint32_t begin = b == 0 ? 0 : start[b - 1], end = start[b];
      if (begin == end) continue;
      if (!contentKeyed_ && !std::is_sorted(crossOf.begin() + begin, crossOf.begin() + end)) {
        // Stable: ties keep the part order the bucket was written in.
        order.clear();
        std::uint32_t largestCross = 0;
        for (std::uint32_t pos = begin; pos < end; ++pos) {
          order.push_back((static_cast<std::uint64_t>(crossOf[pos]) << 32) | (pos - begin));
          largestCross = std::max(largestCross, crossOf[pos]);
        }
        const std::size_t words = coding.Words;
        placeScratch.assign(places_.begin() + begin * words, places_.begin() + end * words);
        // Place `from` of the bucket's scratch to place `to` of the list.
        auto movePlace = [&](std::size_t to, std::size_t from) {
          std::copy_n(placeScratch.data() + from * words, words, places_.data() + to * words);
        };
        if (order.size() >= CountedBucketFrom && order.size() < RadixBucketFrom && largestCross < SmallCrossCount) {
          // A short bucket of few positions (a row's columns): counted, in
          // counters on the stack. Long ones keep the radix sort and its spare
          // memory: skipping those blocks shifts malloc's mapping threshold and
          // raised the peak of a 1,000,000-row comparison by 9 MB.
          std::uint32_t counts[SmallCrossCount + 1];
          std::fill_n(counts, largestCross + 2, 0u);
          for (const std::uint64_t item : order) ++counts[(item >> 32) + 1];
          for (std::size_t c = 1; c <= largestCross + 1; ++c) counts[c] += counts[c - 1];
          for (const std::uint64_t item : order) {
            const std::uint32_t to = begin + counts[item >> 32]++;
            movePlace(to, static_cast<std::size_t>(item & 0xFFFFFFFFu));
            crossOf[to] = static_cast<std::uint32_t>(item >> 32);
          }
        } else {
          if (order.size() >= RadixBucketFrom) {
            spare.resize(order.size());
            const std::uint64_t* sorted =
                Common::RadixSortByKey(order.data(), spare.data(), order.size(), 32, Common::RadixBitsFor(largestCross),
                                       [](std::uint64_t x) { return x; });
            if (sorted != order.data()) order.swap(spare);
          } else {
            std::sort(order.begin(), order.end());
          }
          for (std::size_t r = 0; r < order.size(); ++r) {
            movePlace(begin + r, static_cast<std::size_t>(order[r] & 0xFFFFFFFFu));
            crossOf[begin + r] = static_cast<std::uint32_t>(order[r] >> 32);
          }
        }
      }
      ++keyCount;
      if (!contentKeyed_)
        for (std::uint32_t pos = begin + 1; pos < end; ++pos) keyCount += crossOf[pos] != crossOf[pos - 1];
    }
    return keyCount;
  };
  // The keys of buckets [from, to), the first of them key `key`, whose places
  // begin at `begin`.
  auto listKeys = [&](std::size_t from, std::size_t to, std::uint32_t begin, std::size_t key) {
    for (std::size_t b = from; b < to; ++b) {
      const std::uint32_t end = start[b];
      start[b] = static_cast<std::uint32_t>(key);
      if (begin == end) continue;
      const auto part = static_cast<Part>(contentKeyed_ ? 0 : b / ids);
      const auto id = static_cast<int>(contentKeyed_ ? b : b % ids);
      for (std::uint32_t pos = begin; pos < end; ++pos) {
        if (pos == begin || (!contentKeyed_ && crossOf[pos] != crossOf[pos - 1])) {
          keys_.Set(key, contentKeyed_ ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(id))
                                       : partKey(part, id, static_cast<int>(crossOf[pos])));
          offsets_[key++] = pos;
        }
      }
      begin = end;
    }
  };
  if (runs > 1) {
    // Runs of buckets side by side, the places of each beginning where the
    // run before it ends, its keys where the run before it counted them to.
    std::vector<std::size_t> keysBefore(runs + 1, 0);
    tbb::parallel_for(std::size_t{0}, runs, Common::RunContext::Wrap([&](std::size_t r) {
                        Scratch scratch;
                        keysBefore[r + 1] = orderBuckets(firstBucket[r], firstBucket[r + 1], scratch);
                      }));
    for (std::size_t r = 1; r <= runs; ++r) keysBefore[r] += keysBefore[r - 1];
    std::vector<std::uint32_t> firstPlace(runs);
    for (std::size_t r = 0; r < runs; ++r) firstPlace[r] = firstBucket[r] == 0 ? 0 : start[firstBucket[r] - 1];
    keys_.Resize(keysBefore[runs]);
    offsets_.reserve(keysBefore[runs] + 1), offsets_.resize(keysBefore[runs]);
    tbb::parallel_for(std::size_t{0}, runs, Common::RunContext::Wrap([&](std::size_t r) {
                        listKeys(firstBucket[r], firstBucket[r + 1], firstPlace[r], keysBefore[r]);
                      }));
  } else {
    Scratch scratch;
    const std::size_t keyCount = orderBuckets(0, buckets, scratch);
    keys_.Resize(keyCount);
    offsets_.reserve(keyCount + 1), offsets_.resize(keyCount);
    listKeys(0, buckets, 0, 0);
  }
  start[buckets] = static_cast<std::uint32_t>(keys_.size());
  // Each part's key: its bucket's one, or the one of its position among the
  // bucket's. The positions' array, one entry per part, is done with and
  // takes the keys: no fresh pages, no clearing.
  keyOfPart_ = std::move(crossOf);
  keyOfPart_.resize(total);
  auto keysOf = [&](std::size_t from, std::size_t to) {
    forEachPartInBucket(
        from, to,
        [&](std::uint32_t at, std::size_t, const Line& line, std::uint32_t token, Part part, int id,
            std::size_t bucket) {
          if (contentKeyed_) {
            keyOfPart_[at] = start[bucket];
            return;
          }
          const std::uint64_t key = partKey(part, id, line.CrossIndexes()[token]);
          keyOfPart_[at] = static_cast<std::uint32_t>(keys_.LowerBound(start[bucket], start[bucket + 1], key));
        },
        [&](std::size_t bucket) { __builtin_prefetch(start.data() + bucket); },
        [&](std::size_t bucket) {
          if (!contentKeyed_) keys_.Prefetch(start[bucket]);
        });
  };
  if (firstLine.size() > 2)
    tbb::parallel_for(std::size_t{0}, firstLine.size() - 1,
                      Common::RunContext::Wrap([&](std::size_t p) { keysOf(firstLine[p], firstLine[p + 1]); }));
  else
    keysOf(0, lines.size());
}

std::vector<std::uint64_t> LineKeyIndex::Keys() const {
  std::vector<std::uint64_t> keys(keys_.size());
  for (std::size_t k = 0; k < keys.size(); ++k) keys[k] = keys_[k];
  return keys;
}

void LineKeyIndex::GiveKeysBack() {
  RUVEX_ASSERT(!joined_ && !keysGivenBack_);
  keys_.Release(), keysGivenBack_ = true;
  if (layout_ != Layout::OneLineInSlot) return;
  spreadKeys_.resize((keyCount_ + 63) / 64);
  WalkInRanges(spreadKeys_.size(), WalkRanges(spreadKeys_.size(), lineStart_.back()),
               [&](std::size_t, std::size_t from, std::size_t to) {
                 for (std::size_t word = from; word < to; ++word) {
                   std::uint64_t bits = 0;
                   for (std::size_t key = 64 * word; key < std::min(keyCount_, 64 * word + 64); ++key)
                     bits |= std::uint64_t{(offsets_[key] & InRun) != 0} << (key % 64);
                   spreadKeys_[word] = bits;
                 }
               });
  offsets_ = Common::DefaultInitVector<std::uint32_t>();
}

void LineKeyIndex::TakeKeysBack(std::span<const LineRef> lines) {
  RUVEX_ASSERT(keysGivenBack_ && !joined_ && lines.size() + 1 == lineStart_.size());
  keys_.Resize(keyCount_);
  const bool slots = !spreadKeys_.empty();
  if (slots) {
    // The keys of a pair of lines take the pairs in key order; the others
    // are set to their line by their parts.
    offsets_.resize(keyCount_);
    std::uint32_t pair = 0;
    for (std::size_t word = 0; word < spreadKeys_.size(); ++word)
      for (std::uint64_t bits = spreadKeys_[word]; bits != 0; bits &= bits - 1)
        offsets_[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))] = InRun | pair++;
  }
  const int partShift = partKeyIdBits_ + crossBits_;
  // Each part sets its key, as its index found it: the parts of one key set it alike.
  auto keysOf = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const Line& line = *lines[i];
      const auto content = line.ContentIds();
      const auto cross = line.CrossIndexes();
      std::uint32_t at = lineStart_[i];
      auto set = [&](Part part, int id, std::size_t token) {
        const std::uint64_t key = contentKeyed_
                                      ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(id))
                                      : (static_cast<std::uint64_t>(part) << partShift) |
                                            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << crossBits_) |
                                            static_cast<std::uint32_t>(cross[token]);
        const std::uint32_t own = keyOfPart_[at++];
        keys_.SetShared(own, key);
        if (slots && !(spreadKeys_[own / 64] >> (own % 64) & 1))
          std::atomic_ref<std::uint32_t>(offsets_[own]).store(static_cast<std::uint32_t>(i), std::memory_order_relaxed);
      };
      for (std::size_t k = 0; k < line.Size(); ++k) {
        if (contentKeyed_) {
          set(Part::Whole, content[k], k);
          continue;
        }
        set(Part::Content, content[k], k);
        if (!line.HasExtras()) continue;
        if (line.CommentIds()[k] >= 0) set(Part::Comment, line.CommentIds()[k], k);
        if (line.LinkIds()[k] >= 0) set(Part::Link, line.LinkIds()[k], k);
      }
    }
  };
  constexpr std::size_t LinesPerRange = 4096;
  if (Common::ProcessorCount::Get() > 1 && lines.size() >= 2 * LinesPerRange)
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, lines.size(), LinesPerRange),
        Common::RunContext::Wrap([&](const tbb::blocked_range<std::size_t>& r) { keysOf(r.begin(), r.end()); }));
  else
    keysOf(0, lines.size());
  keysGivenBack_ = false;
  spreadKeys_ = std::vector<std::uint64_t>();
}

bool LineKeyIndex::CanGiveOnePlaces() const noexcept {
  if (keyCount_ >= KeyRef) return false;
  if (layout_ == Layout::OnePlaceInSlot) return coding_.Bits <= 30;
  return layout_ == Layout::OneLineInSlot && lineStart_.size() - 1 < KeyRef;
}

void LineKeyIndex::KeepRunSlotsOnly() {
  std::size_t runs = 0;
  for (const std::uint32_t slot : offsets_) runs += (slot & InRun) != 0;
  Common::DefaultInitVector<std::uint32_t> kept;
  kept.resize(runs);
  std::copy_if(offsets_.begin(), offsets_.end(), kept.begin(), [](std::uint32_t slot) { return (slot & InRun) != 0; });
  offsets_ = std::move(kept);
}

void LineKeyIndex::JoinBoth(LineKeyIndex& a, LineKeyIndex& b) {
  RUVEX_ASSERT(!a.joined_ && !b.joined_ && !a.keysGivenBack_ && !b.keysGivenBack_);
  a.givesOnePlaces_ = a.CanGiveOnePlaces(), b.givesOnePlaces_ = b.CanGiveOnePlaces();
  // Both lists of keys ascend and hold each key once: each of a's keys is
  // replaced by its position in b (or -1) as the walk passes it, then b's
  // keys, done with, by their positions in a. Only kept slots are allocated.
  // The walks run in ranges side by side, and what is done to one index
  // beside what is done to the other.
  const std::size_t parts = std::max(a.lineStart_.back(), b.lineStart_.back());
  auto bothSides = [&](auto&& first, auto&& second) {
    if (Common::ProcessorCount::Get() > 1)
      tbb::parallel_invoke(Common::RunContext::Wrap(first), Common::RunContext::Wrap(second));
    else
      first(), second();
  };
  a.keys_.VisitSlots([&](auto slotsA) {
    b.keys_.VisitSlots([&](auto slotsB) {
      using SlotA = typename decltype(slotsA)::value_type;
      using SlotB = typename decltype(slotsB)::value_type;
      constexpr auto None = static_cast<std::uint32_t>(-1);
      const std::size_t rangesA = WalkRanges(slotsA.size(), parts);
      // Where each range of a's keys begins in b's, found before any is replaced.
      std::vector<std::size_t> firstInB(rangesA, 0);
      for (std::size_t r = 1; r < rangesA; ++r)
        firstInB[r] = static_cast<std::size_t>(
            std::lower_bound(slotsB.begin(), slotsB.end(), slotsA[slotsA.size() * r / rangesA]) - slotsB.begin());
      WalkInRanges(slotsA.size(), rangesA, [&](std::size_t r, std::size_t from, std::size_t to) {
        std::size_t j = firstInB[r];
        for (std::size_t i = from; i < to; ++i) {
          const std::uint64_t key = slotsA[i];
          while (j < slotsB.size() && slotsB[j] < key) ++j;
          slotsA[i] = static_cast<SlotA>(j < slotsB.size() && slotsB[j] == key ? static_cast<std::uint32_t>(j) : None);
        }
      });
      WalkInRanges(slotsB.size(), WalkRanges(slotsB.size(), parts), [&](std::size_t, std::size_t from, std::size_t to) {
        std::fill(slotsB.begin() + static_cast<std::ptrdiff_t>(from), slotsB.begin() + static_cast<std::ptrdiff_t>(to),
                  static_cast<SlotB>(None));
      });
      WalkInRanges(slotsA.size(), rangesA, [&](std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
          if (const auto there = static_cast<std::uint32_t>(slotsA[i]); there != None)
            slotsB[there] = static_cast<SlotB>(i);
      });
      // Positions in `other` become what the parts are given of its keys:
      // the positions ascend, and so do the keys of runs among them.
      auto givenOf = [](auto slots, const LineKeyIndex& other) {
        if (!other.givesOnePlaces_) return;
        std::size_t key = 0;
        std::uint32_t runsBefore = 0;
        for (auto& slot : slots) {
          const auto there = static_cast<std::uint32_t>(slot);
          if (there == None) continue;
          for (; key < there; ++key) runsBefore += (other.offsets_[key] & InRun) != 0;
          const std::uint32_t held = other.offsets_[there];
          slot = static_cast<std::remove_reference_t<decltype(slot)>>(held & InRun ? KeyRef | runsBefore : held);
        }
      };
      auto rewrite = [parts](LineKeyIndex& index, auto slots) {
        auto& keyOfPart = index.keyOfPart_;
        WalkInRanges(keyOfPart.size(), WalkRanges(keyOfPart.size(), parts),
                     [&](std::size_t, std::size_t from, std::size_t to) {
                       for (std::size_t at = from; at < to; ++at)
                         keyOfPart[at] = static_cast<std::uint32_t>(slots[keyOfPart[at]]);
                     });
        index.joined_ = true;
        index.keys_.Release();
      };
      // Each side's slots are given what the other keeps, then its parts
      // rewritten: neither reads what the other side's task writes.
      bothSides([&] { givenOf(slotsA, b), rewrite(a, slotsA); }, [&] { givenOf(slotsB, a), rewrite(b, slotsB); });
      auto keepRunSlots = [](LineKeyIndex& index) {
        if (index.givesOnePlaces_) index.KeepRunSlotsOnly();
      };
      bothSides([&] { keepRunSlots(a); }, [&] { keepRunSlots(b); });
    });
  });
}

}  // namespace Ruvex::Core::Comparison
