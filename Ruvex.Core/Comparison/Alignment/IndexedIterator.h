#pragma once
// An input iterator over a small view that gives its k-th value by
// operator[] (values made on the fly rather than stored). It holds a copy of
// the view, so it stays valid when the view it came from was a temporary.

#include <cstddef>
#include <iterator>
#include <utility>

namespace Ruvex::Core::Comparison {

template <class View>
class IndexedIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = decltype(std::declval<const View&>()[std::size_t{0}]);
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = value_type;

  IndexedIterator() = default;
  IndexedIterator(const View& view, std::size_t k) : view_(view), k_(k) {}
  value_type operator*() const { return view_[k_]; }
  IndexedIterator& operator++() noexcept { return ++k_, *this; }
  IndexedIterator operator++(int) noexcept {
    IndexedIterator before = *this;
    ++k_;
    return before;
  }
  friend bool operator==(const IndexedIterator& x, const IndexedIterator& y) noexcept { return x.k_ == y.k_; }

 private:
  View view_{};
  std::size_t k_ = 0;
};

}  // namespace Ruvex::Core::Comparison
