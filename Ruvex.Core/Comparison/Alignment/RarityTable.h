#pragma once
// The rarities of one sheet's texts, by model-wide id. A rarity follows from
// how often its text occurs in the sheet (or from a cap by the text's length),
// so a sheet of millions of distinct texts has only a few thousand distinct
// rarities: each id keeps the index of its value, in 2 bytes where there are
// no more than 65,536 values (else 4), where a double per id took 8. Values
// are kept bit for bit.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace Ruvex::Core::Comparison {

class RarityTable {
 public:
  RarityTable() = default;
  // valueOf(id) for every id below `count`.
  template <class ValueOf>
  static RarityTable Of(std::size_t count, ValueOf valueOf);

  bool empty() const noexcept { return size_ == 0; }
  std::size_t size() const noexcept { return size_; }
  double operator[](std::size_t id) const noexcept { return values_[narrow_.empty() ? wide_[id] : narrow_[id]]; }
  // Fetches ahead the index operator[] reads first.
  void Prefetch(std::size_t id) const noexcept {
    if (narrow_.empty())
      __builtin_prefetch(wide_.data() + id);
    else
      __builtin_prefetch(narrow_.data() + id);
  }
  std::size_t DistinctValues() const noexcept { return values_.size(); }

 private:
  // The indexes below `id` in 4 bytes from now on: a value past what 2 bytes tell came.
  void Widen(std::size_t id);

  std::vector<double> values_;
  std::vector<std::uint16_t> narrow_;
  std::vector<std::uint32_t> wide_;
  std::size_t size_ = 0;
};

template <class ValueOf>
RarityTable RarityTable::Of(std::size_t count, ValueOf valueOf) {
  RarityTable table;
  table.size_ = count;
  // Indexes go straight into 2 bytes while they fit, so that a sheet of
  // millions of texts never holds them in 4 as well.
  table.narrow_.resize(count);
  std::unordered_map<std::uint64_t, std::uint32_t> indexOf;
  std::uint64_t last = 0;
  std::uint32_t lastIndex = 0;
  bool any = false;
  // Neighbouring ids mostly share a rarity (texts seen once), so the last
  // value is tried first.
  for (std::size_t id = 0; id < count; ++id) {
    const double value = valueOf(id);
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (!any || bits != last) {
      const auto [at, added] = indexOf.try_emplace(bits, static_cast<std::uint32_t>(table.values_.size()));
      if (added) table.values_.push_back(value);
      last = bits, lastIndex = at->second, any = true;
    }
    if (!table.narrow_.empty() && lastIndex > std::numeric_limits<std::uint16_t>::max()) table.Widen(id);
    if (table.narrow_.empty())
      table.wide_[id] = lastIndex;
    else
      table.narrow_[id] = static_cast<std::uint16_t>(lastIndex);
  }
  return table;
}

}  // namespace Ruvex::Core::Comparison
