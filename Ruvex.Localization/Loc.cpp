/*
 * Turns a key and a language into text and fills the numbered placeholders of a pattern. Normalize
 * cuts a language code down to a supported one, IndexOf makes it an index, and Lookup uses that
 * index in maps built from Strings::All() on first use. Get reads the index held in g_language,
 * while GetFor works out its own and leaves the current language alone. FromSystemCulture only
 * returns a code, so it has no effect on lookups until a caller passes it to SetLanguage. Until
 * then the index is 0, Japanese.
 */
#include "Ruvex.Localization/Loc.h"

#include <array>
#include <atomic>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <unordered_map>

#include "Ruvex.Localization/Strings.h"

namespace Ruvex::Localization {

namespace {

// The position is the language's index everywhere: Maps fills byLanguage in this order, and index
// 0 is the fallback in IndexOf and Lookup. Reordering or adding a code means changing Maps and the
// StringEntry fields with it.
constexpr std::array<std::string_view, 3> kLanguages = {"ja", "en", "zh"};

using TextMap = std::unordered_map<std::string_view, std::string_view>;

// Keys and texts are held as views, so the storage behind Strings::All() must outlive the maps.
// When a key occurs twice, insert_or_assign lets the later entry win.
struct Maps {
  std::array<TextMap, 3> byLanguage;
  Maps() {
    for (const auto& e : Strings::All()) {
      byLanguage[0].insert_or_assign(e.Key, e.Ja);
      byLanguage[1].insert_or_assign(e.Key, e.En);
      byLanguage[2].insert_or_assign(e.Key, e.Zh);
    }
  }
};

const Maps& TheMaps() {
  // Built on the first lookup; initialization of a local static is thread-safe, and the maps are
  // const afterwards, so concurrent readers need no lock.
  static const Maps maps;
  return maps;
}

// Compares exactly, so callers normalize first: "EN" would not match "en" and would end up as
// index 0, Japanese.
std::size_t IndexOf(std::string_view normalized) {
  for (std::size_t i = 0; i < kLanguages.size(); ++i)
    if (kLanguages[i] == normalized) return i;
  return 0;
}

// Written once at start-up; atomic so that a test changing it races with nothing.
std::atomic<std::size_t> g_language{0};

// The language must be an index into kLanguages. Presence of the key decides, not its text: an
// entry whose text is empty yields the empty text, not the fallback.
std::string Lookup(std::size_t language, std::string_view key) {
  const auto& maps = TheMaps().byLanguage;
  if (auto it = maps[language].find(key); it != maps[language].end()) return std::string(it->second);
  if (auto it = maps[0].find(key); it != maps[0].end()) return std::string(it->second);
  return std::string(key);
}

// Changes A to Z only and ignores the C locale, so the result does not vary with regional settings
// and the bytes of multibyte characters pass through untouched.
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// An unset variable and one set to nothing both come back empty, since a string_view must not be
// built from null. The view points into the environment, so use it before anything modifies that.
std::string_view EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// The prefix test catches names with an encoding, such as "C.UTF-8". An empty name does not count
// as the C locale.
bool IsCLocale(std::string_view name) { return name == "C" || name == "POSIX" || name.starts_with("C."); }

bool IsSupported(std::string_view code) {
  for (auto lang : kLanguages)
    if (lang == code) return true;
  return false;
}

// The two-letter language of a locale name such as "zh_TW.UTF-8", "ja" or "en@quot"; empty when
// the name does not start with one.
std::string LanguageOf(std::string_view name) {
  // A third character has to be a separator, so "en_US" and "zh-TW" pass while "eng" is rejected
  // rather than cut to "en".
  if (name.size() < 2 || (name.size() > 2 && std::string_view("_-.@").find(name[2]) == std::string_view::npos))
    return {};
  for (char c : name.substr(0, 2))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return {};
  return AsciiLower(name.substr(0, 2));
}

char DecimalSeparator() {
  try {
    // std::locale("") throws when the environment names a locale the system lacks. The static then
    // stays uninitialized and the next call tries again; after one success the separator is fixed
    // for the process.
    static const char sep = std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    return sep;
  } catch (const std::exception&) {
    return '.';
  }
}

}  // namespace

// std::to_chars writes the shortest text that reads back as the same value, with '.' in any
// locale, so the separator is swapped in afterwards: 0.5 becomes "0,5" under a comma locale. No
// digit grouping is added. If the conversion failed, the text would be empty.
FormatArg::FormatArg(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  text_.assign(buf, ec == std::errc() ? end : buf);
  if (const char sep = DecimalSeparator(); sep != '.')
    for (auto& c : text_)
      if (c == '.') c = sep;
}

std::span<const std::string_view> Loc::SupportedLanguages() { return kLanguages; }

std::string Loc::Language() { return std::string(kLanguages[g_language.load()]); }

// Normalizing before IndexOf keeps the stored index in range, which Language and Lookup rely on
// when they subscript with it.
void Loc::SetLanguage(std::string_view code) { g_language.store(IndexOf(Normalize(code))); }

// Looks at the first two characters only, so "EN-us" and "english" both give "en". An empty or
// unsupported code such as "fr" gives "ja", unlike FromSystemCulture, which falls back to "en".
std::string Loc::Normalize(std::string_view code) {
  if (code.empty()) return "ja";
  std::string lower = AsciiLower(code.substr(0, 2));
  for (auto lang : kLanguages)
    if (lang == lower) return lower;
  return "ja";
}

std::string Loc::FromSystemCulture() {
  // The message locale as setlocale(LC_MESSAGES, "") would pick it.
  std::string_view locale;
  // The first variable that is not empty wins, so LC_ALL set to nothing does not hide LANG. If
  // none is set, locale ends up empty.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (locale = EnvValue(name); !locale.empty()) break;
  // Like gettext: LANGUAGE is ignored under the C locale, else its first entry we have wins.
  if (IsCLocale(locale)) return "en";
  // Records that LANGUAGE named something, even if unsupported. A value such as ":" has only empty
  // items, leaves this false and lets the locale decide.
  bool listed = false;
  std::string_view list = EnvValue("LANGUAGE");
  while (!list.empty()) {
    const auto colon = list.find(':');
    const auto item = list.substr(0, colon);
    // Without a further colon, this was the last item and the list becomes empty, which ends the
    // loop.
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    if (item.empty()) continue;
    listed = true;
    // With "fr:zh_TW:en", "fr" is passed over and "zh" is returned; the order in the list is the
    // user's preference.
    if (auto lang = LanguageOf(item); IsSupported(lang)) return lang;
  }
  // An explicit list without a supported entry overrides the locale: LANGUAGE=fr with
  // LANG=ja_JP.UTF-8 gives "en", not "ja".
  if (listed) return "en";
  auto lang = LanguageOf(locale);
  return IsSupported(lang) ? lang : "en";
}

std::string Loc::Get(std::string_view key) { return Lookup(g_language.load(), key); }

std::string Loc::GetFor(std::string_view language, std::string_view key) {
  return Lookup(IndexOf(Normalize(language)), key);
}

// An unknown key still gives one element per language, each being the key itself.
std::vector<std::string> Loc::GetAll(std::string_view key) {
  std::vector<std::string> out;
  for (auto lang : kLanguages) out.push_back(GetFor(lang, key));
  return out;
}

// Copies the pattern in one pass and appends argument text without scanning it again, so braces
// inside an argument, such as a file name, stay as they are. Arguments the pattern does not
// mention are ignored.
std::string Loc::FormatText(std::string_view pattern, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '{') {
      // Doubled braces are tested before placeholders, so "{{0}}" comes out as the literal "{0}".
      // The extra increment skips the second brace.
      if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
        out.push_back('{');
        ++i;
        continue;
      }
      const std::size_t close = pattern.find('}', i);
      if (close == std::string_view::npos || close == i + 1)
        throw std::invalid_argument("format: unclosed or empty placeholder in \"" + std::string(pattern) + "\"");
      std::size_t index = 0;
      const auto digits = pattern.substr(i + 1, close - i - 1);
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      // The whole text between the braces must be a number: "{0:N2}" stops at the colon and "{-1}"
      // does not parse, so both throw, as does an index too large for size_t.
      if (ec != std::errc() || p != digits.data() + digits.size())
        throw std::invalid_argument("format: bad placeholder in \"" + std::string(pattern) + "\"");
      if (index >= args.size())
        throw std::invalid_argument("format: placeholder {" + std::string(digits) + "} has no argument");
      out += args[index].Text();
      // Leaves i on the closing brace; the loop's increment then moves past it, so it is not taken
      // for a lone '}'.
      i = close;
    } else if (c == '}') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
        out.push_back('}');
        ++i;
        continue;
      }
      throw std::invalid_argument("format: lone '}' in \"" + std::string(pattern) + "\"");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace Ruvex::Localization
