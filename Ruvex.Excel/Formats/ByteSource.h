#pragma once
// A sequential source of bytes (an inflated zip entry, a string in memory).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace Ruvex::Excel::Formats {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes into buffer; 0 at the end.
  virtual std::size_t Read(void* buffer, std::size_t n) = 0;
  // The most bytes the source will give, when it knows: readers of small
  // sources then need no large buffers.
  virtual std::optional<std::uint64_t> SizeHint() const { return std::nullopt; }
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(void* buffer, std::size_t n) override {
    std::size_t k = std::min(n, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, k);
    pos_ += k;
    return k;
  }
  std::optional<std::uint64_t> SizeHint() const override { return bytes_.size() - pos_; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace Ruvex::Excel::Formats
