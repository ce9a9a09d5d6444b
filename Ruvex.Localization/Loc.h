#pragma once
// Text lookup by key in the current language, and composite formatting
// ("{0}" placeholders, literal braces doubled) of the looked-up texts.

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Ruvex::Localization {

// One argument of Loc::Format, already turned into text. Numbers follow the
// process's regional settings (its decimal separator), never the text language.
class FormatArg {
 public:
  FormatArg(std::string_view text) : text_(text) {}
  FormatArg(const std::string& text) : text_(text) {}
  FormatArg(const char* text) : text_(text ? text : "") {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value) : text_(std::to_string(value)) {}
  FormatArg(double value);
  FormatArg(float value) : FormatArg(static_cast<double>(value)) {}
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class Loc {
 public:
  static std::span<const std::string_view> SupportedLanguages();

  static std::string Language();
  // Stores Normalize(code): the language is always a supported one.
  static void SetLanguage(std::string_view code);

  static std::string Normalize(std::string_view code);
  // Language of the user's session (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); "en" when unsupported.
  static std::string FromSystemCulture();

  // The key's text in the current language, else the Japanese text, else the key.
  static std::string Get(std::string_view key);
  static std::string GetFor(std::string_view language, std::string_view key);
  // The key's texts in "ja", "en", "zh" order.
  static std::vector<std::string> GetAll(std::string_view key);

  template <class... Args>
  static std::string Format(std::string_view key, const Args&... args) {
    const FormatArg converted[] = {FormatArg(args)..., FormatArg("")};
    return FormatText(Get(key), std::span<const FormatArg>(converted, sizeof...(Args)));
  }

  // Composite formatting of `pattern`; throws std::invalid_argument when a
  // placeholder is malformed or names a missing argument.
  static std::string FormatText(std::string_view pattern, std::span<const FormatArg> args);
};

}  // namespace Ruvex::Localization
