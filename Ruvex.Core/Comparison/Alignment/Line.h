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
#include <span>
#include <vector>

#include "Ruvex.Core/Comparison/Alignment/LineToken.h"

namespace Ruvex::Core::Comparison {

class Line;
using LineRef = std::shared_ptr<const Line>;
using LineList = std::vector<LineRef>;

class Line {
 public:
  // The tokens of a line, by value.
  class TokenView {
   public:
    class iterator {
     public:
      using iterator_category = std::input_iterator_tag;
      using value_type = LineToken;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = LineToken;
      iterator(const Line* line, std::size_t k) : line_(line), k_(k) {}
      LineToken operator*() const { return line_->Token(k_); }
      iterator& operator++() { return ++k_, *this; }
      iterator operator++(int) { return iterator(line_, k_++); }
      friend bool operator==(const iterator& x, const iterator& y) { return x.k_ == y.k_; }

     private:
      const Line* line_;
      std::size_t k_;
    };
    explicit TokenView(const Line* line) : line_(line) {}
    std::size_t size() const noexcept { return line_->Size(); }
    bool empty() const noexcept { return line_->Size() == 0; }
    LineToken operator[](std::size_t k) const { return line_->Token(k); }
    iterator begin() const { return iterator(line_, 0); }
    iterator end() const { return iterator(line_, line_->Size()); }
    std::vector<LineToken> ToVector() const { return std::vector<LineToken>(begin(), end()); }

   private:
    const Line* line_;
  };

  // Keeps the order of the tokens. Weight = sum of their WTotal, in that order.
  explicit Line(const std::vector<LineToken>& tokens);
  // The same with its arrays in `storage`, StorageBytes(tokens) bytes aligned
  // for doubles, which must outlive the line (lines built by the thousand share blocks).
  Line(const std::vector<LineToken>& tokens, std::byte* storage);
  static std::size_t StorageBytes(const std::vector<LineToken>& tokens) noexcept;
  // The bytes of this line's arrays (what StorageBytes gave for its tokens).
  std::size_t StorageBytes() const noexcept { return BytesFor(size_, extras_); }

  std::size_t Size() const noexcept { return size_; }
  LineToken Token(std::size_t k) const noexcept;
  TokenView Tokens() const noexcept { return TokenView(this); }
  double Weight() const noexcept { return weight_; }

  std::span<const int> CrossIndexes() const noexcept { return {cross_, size_}; }
  std::span<const int> ContentIds() const noexcept { return {content_, size_}; }
  std::span<const double> ContentWeights() const noexcept { return {wContent_, size_}; }
  // Whether some token has a comment or a link; the four arrays below are empty otherwise.
  bool HasExtras() const noexcept { return extras_; }
  std::span<const int> CommentIds() const noexcept { return {comment_, extras_ ? size_ : 0}; }
  std::span<const int> LinkIds() const noexcept { return {link_, extras_ ? size_ : 0}; }
  std::span<const double> CommentWeights() const noexcept { return {wComment_, extras_ ? size_ : 0}; }
  std::span<const double> LinkWeights() const noexcept { return {wLink_, extras_ ? size_ : 0}; }
  // c when the cross indexes run c, c + 1, c + 2, ... without a hole; else -1.
  int ContiguousCrossStart() const noexcept { return crossStart_; }

  // The one shared line with no tokens and weight 0.
  static const LineRef& Empty();

 private:
  static bool HasExtras(const std::vector<LineToken>& tokens) noexcept;
  static std::size_t BytesFor(std::size_t size, bool extras) noexcept {
    return size * (extras ? 3 * sizeof(double) + 4 * sizeof(int) : sizeof(double) + 2 * sizeof(int));
  }
  void Fill(const std::vector<LineToken>& tokens, std::byte* storage) noexcept;

  // One block holds every array: the doubles first, then the ints. Owned
  // unless the line was given its block.
  std::unique_ptr<std::byte[]> storage_;
  std::size_t size_ = 0;
  bool extras_ = false;
  const double* wContent_ = nullptr;
  const double* wComment_ = nullptr;
  const double* wLink_ = nullptr;
  const int* cross_ = nullptr;
  const int* content_ = nullptr;
  const int* comment_ = nullptr;
  const int* link_ = nullptr;
  double weight_ = 0;
  int crossStart_ = -1;
};

}  // namespace Ruvex::Core::Comparison
