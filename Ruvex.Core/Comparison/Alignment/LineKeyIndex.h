#pragma once
// Where the token keys of a list of lines occur: for every distinct key, the
// (line, token) places that hold it, in line order. Lines keyed by content
// have one key per token (its content id). Lines keyed by position have one
// key per part of a token (position with content, with comment, with link),
// since aligned tokens agree part by part.
//
// The cost model builds one per line list and joins the indexes of the two
// lists of a problem: the join answers, for a token, on which lines of the
// other side it can agree (the out-of-band floors), and which lines of a
// window agree with a line at all (the pairing costs of a band row).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/Assert.h"
#include "Ruvex.Core/Common/DefaultInitAllocator.h"
#include "Ruvex.Core/Comparison/Alignment/IndexedIterator.h"
#include "Ruvex.Core/Comparison/Alignment/Line.h"

namespace Ruvex::Core::Comparison {

class LineKeyIndex {
 public:
  struct Place {
    std::uint32_t Line;
    std::uint32_t Token;
  };
  // Places are stored as words: one 4-byte word a place (its line above its
  // token) where the list's lines and tokens fit 32 bits together, else two
  // (the token, then the line). Sized, then written whole: not cleared first.
  using PlaceList = Common::DefaultInitVector<std::uint32_t>;
  // How a list's places are stored: read as one number from a place's
  // words, its line lies above `Shift`.
  struct PlaceCoding {
    std::size_t Words = 2;
    int Shift = 32;
    std::uint32_t TokenMask = UINT32_MAX;
    // Bits a place's word takes (in one word): one that leaves the top bit
    // clear can stand in a key's slot beside slots marked InRun, one that
    // leaves two clear in a joined part beside keys marked KeyRef.
    int Bits = 64;

    // The coding for lines [0, lines) of tokens [0, tokens).
    static PlaceCoding For(std::size_t lines, std::size_t tokens) noexcept;
    // Reads no word beyond the place's: the next one may lie on a line of
    // the cache that no one fetched (or, while filling, be another thread's).
    static std::uint64_t Read(const std::uint32_t* first, bool wide) noexcept {
      if (!wide) return *first;
      std::uint64_t word;
      std::memcpy(&word, first, sizeof word);
      return word;
    }
    void Write(std::uint32_t* first, std::uint32_t line, std::uint32_t token) const noexcept {
      if (Words == 1)
        *first = (line << Shift) | token;
      else
        first[0] = token, first[1] = line;
    }
  };
  // The places of one key, in line order. The coding is copied in, so that
  // a walk keeps it in registers whatever it writes.
  class PlaceRun {
   public:
    using iterator = IndexedIterator<PlaceRun>;
    PlaceRun() = default;
    PlaceRun(const std::uint32_t* words, std::size_t size, const PlaceCoding& coding) noexcept
        : first_(reinterpret_cast<const std::byte*>(words)),
          size_(size),
          tokenMask_(coding.TokenMask),
          shift_(static_cast<std::uint8_t>(coding.Shift)),
          strideShift_(coding.Words == 1 ? 2 : 3) {}
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    Place operator[](std::size_t k) const noexcept {
      const std::uint64_t word = Word(k);
      return {static_cast<std::uint32_t>(word >> shift_), static_cast<std::uint32_t>(word) & tokenMask_};
    }
    std::uint32_t LineAt(std::size_t k) const noexcept { return static_cast<std::uint32_t>(Word(k) >> shift_); }
    Place front() const noexcept { return (*this)[0]; }
    Place back() const noexcept { return (*this)[size_ - 1]; }
    // Where place k lies, to fetch it ahead.
    const void* At(std::size_t k) const noexcept { return first_ + (k << strideShift_); }
    PlaceRun subspan(std::size_t from) const noexcept {
      PlaceRun rest = *this;
      rest.first_ += from << strideShift_, rest.size_ -= from;
      return rest;
    }
    // How many places a cache line holds.
    std::size_t PerCacheLine() const noexcept { return std::size_t{64} >> strideShift_; }
    iterator begin() const noexcept { return iterator(*this, 0); }
    iterator end() const noexcept { return iterator(*this, size_); }

   private:
    std::uint64_t Word(std::size_t k) const noexcept {
      return PlaceCoding::Read(reinterpret_cast<const std::uint32_t*>(first_ + (k << strideShift_)), strideShift_ == 3);
    }
    const std::byte* first_ = nullptr;
    std::size_t size_ = 0;
    std::uint32_t tokenMask_ = 0;
    std::uint8_t shift_ = 0, strideShift_ = 0;
  };

  // What the parts of a token are, in the order its keys are listed.
  enum class Part : std::uint8_t { Content = 0, Comment = 1, Link = 2, Whole = 3 };

  // Working memory of the construction, for indexes built one after the
  // other: fresh pages cost more than the sort that fills them.
  class SortBuffers {
   public:
    // Buffer 0 or 1 of at least `bytes` bytes, its content kept when it is large enough.
    std::byte* Get(int which, std::size_t bytes);
    void SwapRoles() noexcept;
    void Release(int which) noexcept;
    // The places of an index that kept only its keys' first and last lines,
    // handed to the next index to fill in place of fresh pages.
    void KeepPlaces(PlaceList&& places) noexcept { places_ = std::move(places); }
    PlaceList TakePlaces() noexcept { return std::move(places_); }
    // A capacity of at least `count`, rounded up to an eighth of it at most,
    // so that the next list, a little longer, still fits.
    static std::size_t RoundedUp(std::size_t count) noexcept;

   private:
    std::pair<std::unique_ptr<std::byte[]>, std::size_t> buffers_[2];
    PlaceList places_;
  };

  // Values stored per token part, or made from the part's place where every
  // token has one part: its token is its place on the line, its part one kind.
  template <class T>
  class PartValues {
   public:
    using iterator = IndexedIterator<PartValues>;
    PartValues() = default;
    // Stored values, or (stored null) `made(p)`: p for tokens, `same` for parts.
    PartValues(const T* stored, std::size_t size, T same) noexcept : stored_(stored), size_(size), same_(same) {}
    std::size_t size() const noexcept { return size_; }
    // The stored values, for loops that read nothing else (null when made).
    std::span<const T> Stored() const noexcept { return {stored_, stored_ ? size_ : 0}; }
    T operator[](std::size_t p) const noexcept {
      if (stored_) return stored_[p];
      if constexpr (std::is_same_v<T, Part>)
        return same_;
      else
        return static_cast<T>(p);
    }
    iterator begin() const noexcept { return iterator(*this, 0); }
    iterator end() const noexcept { return iterator(*this, size_); }

   private:
    const T* stored_ = nullptr;
    std::size_t size_ = 0;
    T same_{};
  };

  // What the index keeps of each key's places: all of them, or (for the side
  // whose places are only asked where they begin and end: the rows of a band
  // are walked from the first list's lines) the first and the last line alone.
  enum class Kept : std::uint8_t { Places, FirstAndLastLines };

  // idBits and crossBits: how many bits the largest id and position of the
  // lines (of both lists that will be joined) take; keys are made of them.
  LineKeyIndex(std::span<const LineRef> lines, bool contentKeyed, int idBits, int crossBits,
               SortBuffers* buffers = nullptr, Kept kept = Kept::Places);

  // Bits that values up to `largest` take.
  static int BitsFor(long long largest) noexcept;

  bool ContentKeyed() const noexcept { return contentKeyed_; }
  std::size_t KeyCount() const noexcept { return keyCount_; }
  // The distinct keys, ascending; empty once joined by JoinBoth.
  std::vector<std::uint64_t> Keys() const;
  // Only where the places are kept.
  PlaceRun PlacesOf(std::size_t key) const noexcept {
    RUVEX_ASSERT(layout_ == Layout::Runs || layout_ == Layout::OnePlaceInSlot);
    if (layout_ == Layout::OnePlaceInSlot) {
      RUVEX_ASSERT(key < offsets_.size());
      const std::uint32_t slot = offsets_[key];
      if (!(slot & InRun)) return {offsets_.data() + key, 1, coding_};
      const std::uint32_t* run = places_.data() + (slot & ~InRun);
      RUVEX_ASSERT(*run > 1 && (slot & ~InRun) + *run < places_.size());
      return {run + 1, *run, coding_};
    }
    RUVEX_ASSERT(key + 1 < offsets_.size() && offsets_[key] < offsets_[key + 1] &&
                 offsets_[key + 1] * coding_.Words <= places_.size());
    return {places_.data() + offsets_[key] * coding_.Words, offsets_[key + 1] - offsets_[key], coding_};
  }
  // The first and the last line that hold a key.
  std::uint32_t FirstLine(std::size_t key) const noexcept {
    switch (layout_) {
      case Layout::Runs:
        return LineOfPlace(offsets_[key]);
      case Layout::OnePlaceInSlot: {
        const std::uint32_t slot = offsets_[key];
        if (!(slot & InRun)) return slot >> coding_.Shift;
        return places_[(slot & ~InRun) + 1] >> coding_.Shift;
      }
      case Layout::Edges:
        return edges_[2 * key];
      default: {
        const std::uint32_t slot = offsets_[key];
        return slot & InRun ? edges_[2 * (slot & ~InRun)] : slot;
      }
    }
  }
  std::uint32_t LastLine(std::size_t key) const noexcept {
    switch (layout_) {
      case Layout::Runs:
        return LineOfPlace(offsets_[key + 1] - 1);
      case Layout::OnePlaceInSlot: {
        const std::uint32_t slot = offsets_[key];
        if (!(slot & InRun)) return slot >> coding_.Shift;
        const std::uint32_t* run = places_.data() + (slot & ~InRun);
        return run[*run] >> coding_.Shift;
      }
      case Layout::Edges:
        return edges_[2 * key + 1];
      default: {
        const std::uint32_t slot = offsets_[key];
        return slot & InRun ? edges_[2 * (slot & ~InRun) + 1] : slot;
      }
    }
  }
  // Words a place takes: 1 where the lines and tokens fit 32 bits together.
  std::size_t WordsPerPlace() const noexcept { return coding_.Words; }
  // Fetches ahead what PlacesOfJoined(there) (or FirstLineOfJoined and
  // LastLineOfJoined) reads first, then (once that has come) the first and
  // the last place of the key.
  void FetchOffsetsAhead(std::int32_t there) const noexcept {
    if (ReadsJoined(there)) return;
    const std::size_t key = KeyOfJoined(there);
    if (layout_ == Layout::Edges)
      __builtin_prefetch(edges_.data() + 2 * key);
    else
      __builtin_prefetch(offsets_.data() + key);
  }
  void FetchPlacesAhead(std::int32_t there) const noexcept {
    if (ReadsJoined(there)) return;
    const std::size_t key = KeyOfJoined(there);
    switch (layout_) {
      case Layout::Runs:
        __builtin_prefetch(places_.data() + offsets_[key] * coding_.Words);
        __builtin_prefetch(places_.data() + (offsets_[key + 1] - 1) * coding_.Words);
        return;
      case Layout::OnePlaceInSlot:
        // A run's length comes first: only its start is known here.
        if (const std::uint32_t slot = offsets_[key]; slot & InRun)
          __builtin_prefetch(places_.data() + (slot & ~InRun));
        return;
      case Layout::Edges:
        return;
      default:
        if (const std::uint32_t slot = offsets_[key]; slot & InRun)
          __builtin_prefetch(edges_.data() + 2 * (slot & ~InRun));
        return;
    }
  }
  // The keys of a line's token parts, in token order (content, comment, link
  // per token when keyed by position): positions in Keys().
  PartValues<std::uint32_t> KeysOfLine(std::size_t line) const noexcept {
    RUVEX_ASSERT(!joined_);
    return {keyOfPart_.data() + lineStart_[line], lineStart_[line + 1] - lineStart_[line], 0};
  }
  PartValues<Part> PartsOfLine(std::size_t line) const noexcept {
    return {onePart_ ? nullptr : partOf_.data() + lineStart_[line], lineStart_[line + 1] - lineStart_[line],
            OnlyPart()};
  }
  PartValues<std::uint32_t> TokensOfLine(std::size_t line) const noexcept {
    return {onePart_ ? nullptr : tokenOf_.data() + lineStart_[line], lineStart_[line + 1] - lineStart_[line], 0};
  }

  // Joins two indexes for good: each part's key is replaced by what leads
  // to the same key in the other index (or by -1), which is all that the
  // readers of a joined pair ask of a key, and the keys are given back.
  // Where the other index keeps a key's one place (or one line) in its
  // slot, the part is given that place (or line) itself and the other index
  // keeps slots for its other keys alone; else the key's position.
  static void JoinBoth(LineKeyIndex& a, LineKeyIndex& b);
  // Gives the keys back until the join, which makes them again from the
  // same lines (TakeKeysBack): the first index of a pair need not hold them
  // while the second is built, the highest point of the pair's memory. Keys
  // that lie on one line alone give back their slots too: which keys do not
  // is kept, a bit a key.
  void GiveKeysBack();
  void TakeKeysBack(std::span<const LineRef> lines);
  // After JoinBoth: for each part of the line, in token order, what leads to
  // its key in the other index (for the other's ...OfJoined), or -1.
  std::span<const std::int32_t> JoinedOfLine(std::size_t line) const noexcept {
    RUVEX_ASSERT(joined_);
    return {reinterpret_cast<const std::int32_t*>(keyOfPart_.data()) + lineStart_[line],
            lineStart_[line + 1] - lineStart_[line]};
  }
  // The places, and the first and the last line, of the key that a part of
  // the other index joined leads to (`there`: not -1). The places of a key
  // the part holds itself are read where the part holds it.
  PlaceRun PlacesOfJoined(const std::int32_t& there) const noexcept {
    if (ReadsJoined(there)) return {reinterpret_cast<const std::uint32_t*>(&there), 1, coding_};
    return PlacesOf(KeyOfJoined(there));
  }
  std::uint32_t FirstLineOfJoined(std::int32_t there) const noexcept {
    if (ReadsJoined(there)) return LineOfJoined(there);
    return FirstLine(KeyOfJoined(there));
  }
  std::uint32_t LastLineOfJoined(std::int32_t there) const noexcept {
    if (ReadsJoined(there)) return LineOfJoined(there);
    return LastLine(KeyOfJoined(there));
  }

  // The weight of one part of a token (the whole token's weight for Whole).
  static double PartWeight(const Line& line, std::size_t token, Part part) noexcept {
    switch (part) {
      case Part::Content:
        return line.ContentWeights()[token];
      case Part::Comment:
        return line.CommentWeights()[token];
      case Part::Link:
        return line.LinkWeights()[token];
      default:
        return line.HasExtras()
                   ? line.ContentWeights()[token] + line.CommentWeights()[token] + line.LinkWeights()[token]
                   : line.ContentWeights()[token];
    }
  }

 private:
  // (ids, buckets) when the parts are best placed by counting them per
  // (part, id); buckets 0 when the ids are too sparse for that (or negative).
  std::pair<std::size_t, std::size_t> CountableIds(std::span<const LineRef> lines, std::size_t total) const;
  template <class ForEachPart, class PartKey>
  void FillByCounting(std::span<const LineRef> lines, std::size_t parts, std::size_t ids, std::size_t buckets,
                      ForEachPart& forEachPart, PartKey& partKey, int crossBits);

  // Distinct keys in ascending order, of 4 bytes each where the keys' bits
  // allow (content ids, and position keys of narrow sheets), else of 8: an
  // index's keys are held until the other side's are built and joined.
  class KeyList {
   public:
    explicit KeyList(bool narrow = false) noexcept : narrow_(narrow) {}
    std::size_t size() const noexcept { return narrow_ ? narrow_keys_.size() : wide_.size(); }
    bool empty() const noexcept { return size() == 0; }
    std::uint64_t operator[](std::size_t k) const noexcept { return narrow_ ? narrow_keys_[k] : wide_[k]; }
    std::uint64_t back() const noexcept { return (*this)[size() - 1]; }
    // Sized for keys set in place, side by side.
    void Resize(std::size_t count) { narrow_ ? narrow_keys_.resize(count) : wide_.resize(count); }
    // Sets a key that other threads may set at once, to the same value.
    void SetShared(std::size_t k, std::uint64_t key) noexcept {
      if (narrow_)
        std::atomic_ref<std::uint32_t>(narrow_keys_[k])
            .store(static_cast<std::uint32_t>(key), std::memory_order_relaxed);
      else
        std::atomic_ref<std::uint64_t>(wide_[k]).store(key, std::memory_order_relaxed);
    }
    void Set(std::size_t k, std::uint64_t key) noexcept {
      if (narrow_)
        narrow_keys_[k] = static_cast<std::uint32_t>(key);
      else
        wide_[k] = key;
    }
    void push_back(std::uint64_t key) {
      if (narrow_)
        narrow_keys_.push_back(static_cast<std::uint32_t>(key));
      else
        wide_.push_back(key);
    }
    // The first of keys [from, to) not below `key`.
    std::size_t LowerBound(std::size_t from, std::size_t to, std::uint64_t key) const noexcept {
      if (!narrow_)
        return static_cast<std::size_t>(std::lower_bound(wide_.begin() + from, wide_.begin() + to, key) -
                                        wide_.begin());
      // A key beyond 32 bits lies above every narrow one.
      if (key > UINT32_MAX) return to;
      return static_cast<std::size_t>(
          std::lower_bound(narrow_keys_.begin() + from, narrow_keys_.begin() + to, static_cast<std::uint32_t>(key)) -
          narrow_keys_.begin());
    }
    // Calls `walk` with the keys as a span of their own width.
    template <class Walk>
    decltype(auto) VisitSlots(Walk&& walk) {
      return narrow_ ? walk(std::span<std::uint32_t>(narrow_keys_)) : walk(std::span<std::uint64_t>(wide_));
    }
    template <class Walk>
    decltype(auto) Visit(Walk&& walk) const {
      return narrow_ ? walk(std::span<const std::uint32_t>(narrow_keys_)) : walk(std::span<const std::uint64_t>(wide_));
    }
    void Prefetch(std::size_t k) const noexcept {
      if (narrow_)
        __builtin_prefetch(narrow_keys_.data() + k);
      else
        __builtin_prefetch(wide_.data() + k);
    }
    // Gives the memory back, not only the keys.
    void Release() noexcept {
      narrow_keys_ = Common::DefaultInitVector<std::uint32_t>();
      wide_ = Common::DefaultInitVector<std::uint64_t>();
    }

   private:
    bool narrow_;
    // Sized, then set side by side: not cleared first.
    Common::DefaultInitVector<std::uint32_t> narrow_keys_;
    Common::DefaultInitVector<std::uint64_t> wide_;
  };

  Part OnlyPart() const noexcept { return contentKeyed_ ? Part::Whole : Part::Content; }
  // The token and the part of token part `at`, on line `line`.
  std::uint32_t TokenOfPart(std::uint32_t at, std::size_t line) const noexcept {
    return onePart_ ? at - lineStart_[line] : tokenOf_[at];
  }
  Part PartOfPart(std::uint32_t at) const noexcept { return onePart_ ? OnlyPart() : partOf_[at]; }
  std::uint32_t LineOfPlace(std::size_t place) const noexcept {
    return static_cast<std::uint32_t>(PlaceCoding::Read(places_.data() + place * coding_.Words, coding_.Words == 2) >>
                                      coding_.Shift);
  }
  void SetPlace(std::size_t place, Place value) noexcept {
    coding_.Write(places_.data() + place * coding_.Words, value.Line, value.Token);
  }
  // Replaces the places and their offsets by each key's first and last line
  // (the places' array going to `buffers` when there are some).
  void KeepEdgesOnly(SortBuffers* buffers);
  // Where most keys have one place, each such key's place moves into its
  // slot, and the others' places into runs headed by their length.
  void MoveOnePlacesIntoSlots();
  // places_ sized to `count` places, in the array it holds when that is
  // large enough, its fresh pages touched side by side.
  void SizePlaces(std::size_t count);
  std::size_t WordsFor(std::size_t count) const noexcept { return count * coding_.Words; }

  bool contentKeyed_;
  // Every token has one part (keyed by content, or no comments and links):
  // tokenOf_ and partOf_ are then left empty, since the place tells both.
  bool onePart_;
  bool joined_ = false;  // keyOfPart_ holds positions in the other index
  // How a key's places, or its first and last line, are found.
  enum class Layout : std::uint8_t {
    // Key k's places are [offsets_[k], offsets_[k + 1]).
    Runs,
    // offsets_[k] is key k's one place, or InRun and where its run begins
    // in places_: the run's length, then its places (one word each).
    OnePlaceInSlot,
    // Key k's first line is edges_[2k], its last edges_[2k + 1].
    Edges,
    // offsets_[k] is key k's one line, or InRun and the pair of edges_ that
    // holds its first and last line.
    OneLineInSlot,
  };
  static constexpr std::uint32_t InRun = std::uint32_t{1} << 31;
  Layout layout_ = Layout::Runs;
  // Joined parts of the other index hold this one's keys of one place (or
  // line) as that place (or line), the others as KeyRef and their position
  // among them; offsets_ then holds the slots of those others alone.
  static constexpr std::uint32_t KeyRef = std::uint32_t{1} << 30;
  bool givesOnePlaces_ = false;
  // Whether a joined part holds the key's place (or line) itself.
  bool ReadsJoined(std::int32_t there) const noexcept {
    return givesOnePlaces_ && !(static_cast<std::uint32_t>(there) & KeyRef);
  }
  std::size_t KeyOfJoined(std::int32_t there) const noexcept {
    const auto value = static_cast<std::uint32_t>(there);
    return givesOnePlaces_ ? value & ~KeyRef : value;
  }
  std::uint32_t LineOfJoined(std::int32_t there) const noexcept {
    const auto value = static_cast<std::uint32_t>(there);
    return layout_ == Layout::OnePlaceInSlot ? value >> coding_.Shift : value;
  }
  // Whether the other index's joined parts can hold this one's keys of one
  // place (or line) themselves: their places (or lines) and the positions
  // of the other keys leave the joined parts' top two bits clear.
  bool CanGiveOnePlaces() const noexcept;
  // Keeps the slots of keys of runs alone, once joined parts hold the others.
  void KeepRunSlotsOnly();
  int partKeyIdBits_;
  int crossBits_;
  bool keysGivenBack_ = false;
  std::vector<std::uint64_t> spreadKeys_;  // while the slots are given back: bit k set where key k has a pair of lines
  PlaceCoding coding_;
  std::size_t keyCount_ = 0;
  KeyList keys_;
  // Arrays written whole after they are sized are not cleared first.
  Common::DefaultInitVector<std::uint32_t> offsets_;  // per key, as `layout_` says
  PlaceList places_;
  std::vector<std::uint32_t> edges_;      // Kept::FirstAndLastLines: pairs of first and last lines, as `layout_` says
  std::vector<std::uint32_t> lineStart_;  // first token part of each line
  Common::DefaultInitVector<std::uint32_t> keyOfPart_;  // per token part, in line order
  std::vector<std::uint32_t> tokenOf_;
  std::vector<Part> partOf_;
};

}  // namespace Ruvex::Core::Comparison
