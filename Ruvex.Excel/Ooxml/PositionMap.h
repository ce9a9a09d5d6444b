#pragma once
// A map from cell position to a value that keeps the order in which positions
// were first entered; entering a position again replaces its value in place.
// Worksheets list their cells in order, so entries usually arrive with rising
// keys and are appended without hashing; a hash index is built only when a
// position arrives out of order.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ruvex::Excel {

inline std::uint64_t PositionKey(int row, int column) noexcept {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) | static_cast<std::uint32_t>(column);
}
inline int KeyRow(std::uint64_t key) noexcept { return static_cast<int>(key >> 32); }
inline int KeyColumn(std::uint64_t key) noexcept { return static_cast<int>(key & 0xFFFFFFFFu); }

template <class T>
class PositionMap {
 public:
  using Entry = std::pair<std::uint64_t, T>;

  T& Set(std::uint64_t key, T value) {
    if (!indexed_ && (entries_.empty() || key > entries_.back().first)) {
      entries_.emplace_back(key, std::move(value));
      return entries_.back().second;
    }
    if (T* found = Find(key)) {
      *found = std::move(value);
      return *found;
    }
    BuildIndex();
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return entries_.back().second;
  }

  T* Find(std::uint64_t key) {
    if (indexed_) {
      auto it = index_.find(key);
      return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, std::uint64_t k) { return e.first < k; });
    return it != entries_.end() && it->first == key ? &it->second : nullptr;
  }
  const T* Find(std::uint64_t key) const { return const_cast<PositionMap*>(this)->Find(key); }
  bool Contains(std::uint64_t key) const { return Find(key) != nullptr; }

  // Room for `n` entries (taken only as they come).
  void Reserve(std::size_t n) { entries_.reserve(n); }

  std::vector<Entry>& Entries() noexcept { return entries_; }
  const std::vector<Entry>& Entries() const noexcept { return entries_; }
  std::size_t Size() const noexcept { return entries_.size(); }

 private:
  void BuildIndex() {
    if (indexed_) return;
    index_.reserve(entries_.size() * 2 + 16);
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    indexed_ = true;
  }

  std::vector<Entry> entries_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  bool indexed_ = false;
};

}  // namespace Ruvex::Excel
