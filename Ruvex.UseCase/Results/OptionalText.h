#pragma once
// A text that may be absent, in one pointer: the records of result rows carry
// a dozen such fields of which most are absent, and a large result holds
// hundreds of thousands of rows. Behaves like std::optional<std::string>
// (a value, copied deeply), converts from texts, nullopt and optionals.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace Ruvex::UseCase {

class OptionalText {
 public:
  OptionalText() noexcept = default;
  OptionalText(std::nullopt_t) noexcept {}
  OptionalText(std::string text) : text_(std::make_unique<const std::string>(std::move(text))) {}
  OptionalText(std::string_view text) : OptionalText(std::string(text)) {}
  OptionalText(const char* text) : OptionalText(std::string(text)) {}
  OptionalText(std::optional<std::string> text) {
    if (text) text_ = std::make_unique<const std::string>(std::move(*text));
  }
  OptionalText(const OptionalText& other)
      : text_(other.text_ ? std::make_unique<const std::string>(*other.text_) : nullptr) {}
  OptionalText(OptionalText&&) noexcept = default;
  OptionalText& operator=(const OptionalText& other) {
    if (this != &other) text_ = other.text_ ? std::make_unique<const std::string>(*other.text_) : nullptr;
    return *this;
  }
  OptionalText& operator=(OptionalText&&) noexcept = default;

  bool has_value() const noexcept { return text_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  // Requires a value.
  const std::string& operator*() const noexcept { return *text_; }
  const std::string* operator->() const noexcept { return text_.get(); }
  // Throws std::bad_optional_access when absent.
  const std::string& value() const {
    if (!text_) throw std::bad_optional_access();
    return *text_;
  }
  std::string value_or(std::string_view fallback) const { return text_ ? *text_ : std::string(fallback); }
  std::optional<std::string> ToOptional() const { return text_ ? std::optional<std::string>(*text_) : std::nullopt; }
  void reset() noexcept { text_.reset(); }

  friend bool operator==(const OptionalText& a, const OptionalText& b) noexcept {
    return a.text_ && b.text_ ? *a.text_ == *b.text_ : a.text_ == b.text_;
  }
  friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.text_; }
  friend bool operator==(const OptionalText& a, std::string_view b) noexcept { return a.text_ && *a.text_ == b; }
  friend bool operator==(const OptionalText& a, const std::string& b) noexcept { return a == std::string_view(b); }
  friend bool operator==(const OptionalText& a, const char* b) noexcept { return a == std::string_view(b); }
  friend bool operator==(const OptionalText& a, const std::optional<std::string>& b) noexcept {
    return b ? a == std::string_view(*b) : !a.text_;
  }

  friend std::ostream& operator<<(std::ostream& out, const OptionalText& text) {
    return text ? out << '"' << *text << '"' : out << "(none)";
  }

 private:
  std::unique_ptr<const std::string> text_;
};

}  // namespace Ruvex::UseCase
