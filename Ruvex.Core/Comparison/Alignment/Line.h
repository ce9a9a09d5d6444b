#pragma once
// A row or a column of a sheet as the aligner sees it: a sorted bag of cell
// tokens and its weight, which is also the cost of leaving it unpaired.
// Lines are shared (LineRef); Line::Empty stands for every line without cells.
//
// The tokens are kept as parallel arrays: the pairing cost of two lines is
// computed for every cell of an alignment table, and walking two arrays of
// keys is what that costs. Comment and link parts are stored only when some
// token has one.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "Ruvex.Core/Comparison/Alignment/IndexedIterator.h"
#include "Ruvex.Core/Comparison/Alignment/LineToken.h"

namespace Ruvex::Core::Comparison {

class Line;
using LineRef = std::shared_ptr<const Line>;
using LineList = std::vector<LineRef>;

class Line {
 public:
  // The cross indexes of a line: stored in as few bytes as the largest takes,
  // or made from the first where they run without a hole.
  class CrossView {
   public:
    using iterator = IndexedIterator<CrossView>;
    CrossView() = default;
    // `width` bytes per stored index (1, 2 or 4); 0: the run start, start + 1, ...
    CrossView(const void* stored, int width, int start, std::size_t size) noexcept
        : stored_(stored), start_(start), size_(size), width_(width) {}
    std::size_t size() const noexcept { return size_; }
    int operator[](std::size_t k) const noexcept {
      switch (width_) {
        case 0:
          return start_ + static_cast<int>(k);
        case 1:
          return static_cast<const std::uint8_t*>(stored_)[k];
        case 2:
          return static_cast<const std::uint16_t*>(stored_)[k];
        default:
          return static_cast<const int*>(stored_)[k];
      }
    }
    iterator begin() const noexcept { return iterator(*this, 0); }
    iterator end() const noexcept { return iterator(*this, size_); }

   private:
    const void* stored_ = nullptr;
    int start_ = 0;
    std::size_t size_ = 0;
    int width_ = 0;
  };

  // Counts of quanta in 5 bytes: the low 32 bits, and the high 8 apart.
  struct QuantaCounts {
    const std::uint32_t* Low = nullptr;
    const std::uint8_t* High = nullptr;
    std::uint64_t operator[](std::size_t k) const noexcept {
      return Low[k] | static_cast<std::uint64_t>(High[k]) << 32;
    }
  };

  // The content weights of a line: whole quanta kept as 5-byte counts where
  // every one round-trips exactly (a count below 2^40, never -0), else doubles.
  // c / 65536 is exact for such a count, so a weight reads back bit for bit.
  class WeightView {
   public:
    using iterator = IndexedIterator<WeightView>;
    WeightView() = default;
    WeightView(const void* stored, const std::uint8_t* high, std::size_t size) noexcept
        : stored_(stored), high_(high), size_(size) {}
    std::size_t size() const noexcept { return size_; }
    double operator[](std::size_t k) const noexcept { return high_ ? FromQuanta(Quanta()[k]) : Doubles()[k]; }
    iterator begin() const noexcept { return iterator(*this, 0); }
    iterator end() const noexcept { return iterator(*this, size_); }
    // Whether the weights are kept as counts of quanta (Quanta()) or as doubles (Doubles()).
    bool InQuanta() const noexcept { return high_ != nullptr; }
    QuantaCounts Quanta() const noexcept { return {static_cast<const std::uint32_t*>(stored_), high_}; }
    const double* Doubles() const noexcept { return static_cast<const double*>(stored_); }
    static double FromQuanta(std::uint64_t count) noexcept { return static_cast<double>(count) * (1.0 / 65536.0); }
    // Whether `weight` is kept as a count, and that count.
    static bool ToQuanta(double weight, std::uint64_t& count) noexcept;

   private:
    const void* stored_ = nullptr;
    const std::uint8_t* high_ = nullptr;  // null while the weights are doubles
    std::size_t size_ = 0;
  };

  // The tokens of a line, by value.
  class TokenView {
   public:
    using iterator = IndexedIterator<TokenView>;
    TokenView() = default;
    explicit TokenView(const Line* line) : line_(line) {}
    std::size_t size() const noexcept { return line_->Size(); }
    bool empty() const noexcept { return line_->Size() == 0; }
    LineToken operator[](std::size_t k) const { return line_->Token(k); }
    iterator begin() const { return iterator(*this, 0); }
    iterator end() const { return iterator(*this, line_->Size()); }
    std::vector<LineToken> ToVector() const { return std::vector<LineToken>(begin(), end()); }

   private:
    const Line* line_ = nullptr;
  };

  // How a line of these tokens is stored, found in one walk over them.
  struct Shape {
    bool Extras = false;  // some token has a comment or a link
    int CrossStart = -1;  // the first cross index when they run without a hole, else -1
    int CrossWidth = 0;   // bytes per stored cross index: 0 for a run, else 1, 2 or 4
    bool Quanta = false;  // no extras, and every content weight is kept as a count of quanta
  };
  static Shape ShapeOf(const std::vector<LineToken>& tokens) noexcept;

  // Keeps the order of the tokens. Weight = sum of their WTotal, in that order.
  explicit Line(const std::vector<LineToken>& tokens);
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  ~Line();
  // The same with its arrays in `storage`, StorageBytes(tokens) bytes aligned
  // for doubles, which must outlive the line (lines built by the thousand share blocks).
  Line(const std::vector<LineToken>& tokens, std::byte* storage);
  // The same with `shape` = ShapeOf(tokens), known already.
  Line(const std::vector<LineToken>& tokens, std::byte* storage, const Shape& shape);
  // The same reading its content ids from `contentIds`, which hold the
  // tokens' content ids in order and outlive the line, instead of keeping a
  // copy: the ids of a sheet's cells serve a row of them as they stand.
  // Only for tokens without extras; `storage` holds StorageBytes(size, shape, true).
  Line(const std::vector<LineToken>& tokens, std::byte* storage, const Shape& shape, const int* contentIds);
  static std::size_t StorageBytes(const std::vector<LineToken>& tokens) noexcept;
  static std::size_t StorageBytes(std::size_t size, const Shape& shape, bool sharedIds = false) noexcept {
    return BytesFor(size, shape.Extras, shape.Quanta, shape.CrossWidth, sharedIds);
  }
  // The bytes of this line's arrays (what StorageBytes gave for its tokens).
  std::size_t StorageBytes() const noexcept { return BytesFor(size_, extras_, quanta_, crossWidth_, sharedIds_); }

  std::size_t Size() const noexcept { return size_; }
  LineToken Token(std::size_t k) const noexcept;
  TokenView Tokens() const noexcept { return TokenView(this); }
  double Weight() const noexcept { return weight_; }

  CrossView CrossIndexes() const noexcept {
    return {Cross(), static_cast<int>(crossWidth_), crossStart_, static_cast<std::size_t>(size_)};
  }
  std::span<const int> ContentIds() const noexcept { return {Ids(), size_}; }
  WeightView ContentWeights() const noexcept { return {storage_, quanta_ ? High() : nullptr, size_}; }
  // Whether some token has a comment or a link; the four arrays below are empty otherwise.
  bool HasExtras() const noexcept { return extras_; }
  std::span<const int> CommentIds() const noexcept { return Extra(Ids(), 1); }
  std::span<const int> LinkIds() const noexcept { return Extra(Ids(), 2); }
  std::span<const double> CommentWeights() const noexcept { return Extra(Doubles(), 1); }
  std::span<const double> LinkWeights() const noexcept { return Extra(Doubles(), 2); }
  // c when the cross indexes run c, c + 1, c + 2, ... without a hole; else -1.
  int ContiguousCrossStart() const noexcept { return crossStart_; }

  // The one shared line with no tokens and weight 0. Its references own
  // nothing (the line lives as long as the program).
  static const LineRef& Empty();

 private:
  static std::size_t BytesFor(std::size_t size, bool extras, bool quanta, int crossWidth, bool sharedIds) noexcept {
    const std::size_t weight = quanta ? sizeof(std::uint32_t) + sizeof(std::uint8_t) : sizeof(double);
    if (sharedIds) return sizeof(const int*) + size * (weight + static_cast<std::size_t>(crossWidth));
    return size * ((extras ? 3 * sizeof(double) + 3 * sizeof(int) : weight + sizeof(int)) +
                   static_cast<std::size_t>(crossWidth));
  }
  void Fill(const std::vector<LineToken>& tokens, std::byte* storage, const Shape& shape,
            const int* sharedIds) noexcept;
  // The arrays lie in one block, the weights first (content, then comment and
  // link weights; the low 32 bits of content counts of quanta instead when
  // `quanta_`, their high 8 bits last), then the ints (content, comment and link ids), then the
  // cross indexes unless they run without a hole; their places follow from
  // the size, so a line keeps one pointer. With `sharedIds_`, the block holds
  // no ids: the pointer to them lies just before the weights.
  const double* Doubles() const noexcept { return reinterpret_cast<const double*>(storage_); }
  const std::byte* WeightsEnd() const noexcept {
    return storage_ + static_cast<std::size_t>(size_) * (quanta_ ? sizeof(std::uint32_t) : sizeof(double));
  }
  const int* Ids() const noexcept {
    if (sharedIds_) return *std::launder(reinterpret_cast<const int* const*>(storage_ - sizeof(const int*)));
    if (quanta_) return reinterpret_cast<const int*>(reinterpret_cast<const std::uint32_t*>(storage_) + size_);
    return reinterpret_cast<const int*>(Doubles() + (extras_ ? 3 : 1) * static_cast<std::size_t>(size_));
  }
  const void* Cross() const noexcept {
    if (sharedIds_) return WeightsEnd();
    return Ids() + (extras_ ? 3 : 1) * static_cast<std::size_t>(size_);
  }
  const std::uint8_t* High() const noexcept {
    return static_cast<const std::uint8_t*>(Cross()) + static_cast<std::size_t>(size_) * crossWidth_;
  }

  template <class T>
  std::span<const T> Extra(const T* first, std::size_t which) const noexcept {
    if (!extras_) return {};
    return {first + which * size_, size_};
  }

  // A line takes 24 bytes besides its arrays: tall sheets have a million rows.
  // (A sheet's longest line has 1,048,576 cells.)
  static constexpr std::size_t MaxSize = (std::size_t{1} << 25) - 1;
  std::byte* storage_ = nullptr;  // owned when `owned_`, else the block of the line's arena
  double weight_ = 0;
  int crossStart_ = -1;
  std::uint32_t size_ : 25 = 0;
  std::uint32_t crossWidth_ : 3 = 0;  // bytes per stored cross index; 0 while they run without a hole
  bool extras_ : 1 = false;
  bool quanta_ : 1 = false;  // content weights kept as counts of quanta
  bool owned_ : 1 = false;
  bool sharedIds_ : 1 = false;  // content ids read where the line was given them
};

}  // namespace Ruvex::Core::Comparison
