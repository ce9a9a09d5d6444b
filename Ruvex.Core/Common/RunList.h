#pragma once
// A read-only list held as runs: an entry that follows the one before it by
// the list's step (the next line index, the next pair of lines) extends that
// run instead of taking room of its own. A pairing of a million empty rows
// facing each other is one run, so what a comparison keeps follows the lines
// that differ, not the last address of a sheet. Entries are read by value, in
// order; a run-aware reader walks Runs() instead.
//
// The step of an entry type is RunStep<T>: Follows(previous, next) tells
// whether `next` continues a run ending in `previous`, and Advance(first, k)
// gives the k-th entry of a run that begins with `first`.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <stdexcept>
#include <vector>

namespace Ruvex::Core::Common {

template <class T>
struct RunStep;

template <>
struct RunStep<int> {
  static constexpr bool Follows(int previous, int next) noexcept { return next == previous + 1; }
  static constexpr int Advance(int first, std::size_t k) noexcept { return first + static_cast<int>(k); }
};

template <class T, class Step = RunStep<T>>
class RunList {
 public:
  using value_type = T;
  using size_type = std::size_t;

  struct Run {
    std::uint32_t Start = 0;  // index of the run's first entry in the list
    T First{};
    friend bool operator==(const Run&, const Run&) = default;
  };

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T;

    const_iterator() = default;
    const_iterator(const RunList* list, std::size_t k) : list_(list), k_(k), run_(list->RunOf(k)) {}

    T operator*() const {
      const Run& run = list_->runs_[run_];
      return Step::Advance(run.First, k_ - run.Start);
    }
    T operator[](difference_type d) const { return *(*this + d); }
    const_iterator& operator++() {
      ++k_;
      if (run_ + 1 < list_->runs_.size() && k_ >= list_->runs_[run_ + 1].Start) ++run_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    const_iterator& operator--() {
      --k_;
      if (run_ > 0 && k_ < list_->runs_[run_].Start) --run_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator was = *this;
      --*this;
      return was;
    }
    const_iterator& operator+=(difference_type d) {
      k_ = static_cast<std::size_t>(static_cast<difference_type>(k_) + d);
      run_ = list_->RunOf(k_);
      return *this;
    }
    const_iterator& operator-=(difference_type d) { return *this += -d; }
    friend const_iterator operator+(const_iterator it, difference_type d) { return it += d; }
    friend const_iterator operator+(difference_type d, const_iterator it) { return it += d; }
    friend const_iterator operator-(const_iterator it, difference_type d) { return it -= d; }
    friend difference_type operator-(const const_iterator& x, const const_iterator& y) {
      return static_cast<difference_type>(x.k_) - static_cast<difference_type>(y.k_);
    }
    friend bool operator==(const const_iterator& x, const const_iterator& y) { return x.k_ == y.k_; }
    friend auto operator<=>(const const_iterator& x, const const_iterator& y) { return x.k_ <=> y.k_; }

   private:
    const RunList* list_ = nullptr;
    std::size_t k_ = 0;
    std::size_t run_ = 0;
  };
  using iterator = const_iterator;

  RunList() = default;
  RunList(std::initializer_list<T> items) { Assign(items.begin(), items.end()); }
  // Lists built as vectors become run lists where they are kept.
  RunList(const std::vector<T>& items) { Assign(items.begin(), items.end()); }  // NOLINT: implicit on purpose
  template <class It>
  RunList(It first, It last) {
    Assign(first, last);
  }

  void push_back(const T& item) {
    if (size_ > 0 && Step::Follows(back(), item)) {
      ++size_;
      return;
    }
    runs_.push_back({Checked(size_), item});
    ++size_;
  }
  // `count` entries from `first` on, each following the one before.
  void AppendRun(const T& first, std::size_t count) {
    if (count == 0) return;
    push_back(first);
    Checked(size_ + count - 1);
    size_ += count - 1;
  }
  void reserve(std::size_t runs) { runs_.reserve(runs); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T operator[](std::size_t k) const {
    const Run& run = runs_[RunOf(k)];
    return Step::Advance(run.First, k - run.Start);
  }
  T at(std::size_t k) const {
    if (k >= size_) throw std::out_of_range("RunList::at");
    return (*this)[k];
  }
  T front() const { return runs_.front().First; }
  T back() const { return Step::Advance(runs_.back().First, size_ - 1 - runs_.back().Start); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

  std::span<const Run> Runs() const noexcept { return runs_; }
  // The number of entries of run `r`.
  std::size_t RunLength(std::size_t r) const noexcept {
    return (r + 1 < runs_.size() ? runs_[r + 1].Start : size_) - runs_[r].Start;
  }
  std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }

  friend bool operator==(const RunList& x, const RunList& y) { return x.size_ == y.size_ && x.runs_ == y.runs_; }
  friend bool operator==(const RunList& x, const std::vector<T>& y) {
    return x.size_ == y.size() && std::equal(y.begin(), y.end(), x.begin());
  }

 private:
  template <class It>
  void Assign(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }
  static std::uint32_t Checked(std::size_t index) {
    if (index > UINT32_MAX) throw std::length_error("RunList");
    return static_cast<std::uint32_t>(index);
  }
  // The run that holds entry k (the last run for k at or past the end).
  std::size_t RunOf(std::size_t k) const noexcept {
    if (runs_.empty()) return 0;
    const auto it =
        std::upper_bound(runs_.begin(), runs_.end(), k, [](std::size_t at, const Run& run) { return at < run.Start; });
    return static_cast<std::size_t>(it - runs_.begin()) - 1;
  }

  std::vector<Run> runs_;
  std::size_t size_ = 0;
};

}  // namespace Ruvex::Core::Common
