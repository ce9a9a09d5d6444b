#pragma once
// Hands out integer ids for texts, 0, 1, 2, ... in first-seen order; equal
// texts (ordinal) get equal ids. An open-addressing table of hashes and ids,
// so that interning the millions of cells of large sheets stays cheap.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Core::Comparison {

class TextInterner {
 public:
  TextInterner() = default;

  int Intern(std::string_view text);
  // The id of the text, or -1 when it was never interned.
  int Find(std::string_view text) const noexcept;
  std::size_t Size() const noexcept { return texts_.size(); }
  const std::string& Text(int id) const noexcept { return texts_[static_cast<std::size_t>(id)]; }

 private:
  static std::uint64_t Hash(std::string_view text) noexcept;
  std::size_t Slot(std::string_view text, std::uint64_t hash) const noexcept;
  void Grow();

  std::vector<std::string> texts_;
  std::vector<std::uint64_t> hashes_;  // per slot; meaningful where ids_ >= 0
  std::vector<std::int32_t> ids_;      // per slot; -1 for a free slot
};

}  // namespace Ruvex::Core::Comparison
