/*
 * Checks the localization lookups, the placeholder formatter and the choice of language from the
 * environment. The lookup tests share one piece of process state, the current language, so they
 * run on a fixture that puts it back; the formatter tests pass their patterns in directly and need
 * no fixture. The environment test drives four process-wide variables through a guard object that
 * restores them. Most checks walk a table of cases and print the failing case, so one run can
 * report several bad rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Ruvex.Localization/Loc.h"

using Ruvex::Localization::FormatArg;
using Ruvex::Localization::Loc;

namespace {

// Restores the process language after each test.
class LocTest : public ::testing::Test {
 protected:
  // Runs after the test body even when an expectation failed, so a language set by one test does
  // not leak into the next.
  void TearDown() override { Loc::SetLanguage(saved_); }

 private:
  // Initialized when googletest constructs the fixture, which happens anew for each test and
  // before its body, so it holds the language from before any change.
  std::string saved_ = Loc::Language();
};

// Gives the formatter tests a pattern without a table key. The vector parameter lets a braced list
// such as {"a", "b"} turn into arguments 0 and 1.
std::string Format(std::string_view pattern, std::vector<FormatArg> args) { return Loc::FormatText(pattern, args); }

// std::count returns a signed number; the cast allows a comparison with 1u without mixing signs.
std::size_t Count(const std::string& s, char c) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), c)); }

}  // namespace

// Relies on no earlier test leaving another language behind, which the fixture's restore takes
// care of in any test order.
TEST_F(LocTest, StartsInJapaneseWithThreeLanguages) {
  // The order matters as well as the content: GetAll is expected to return its texts in this same
  // order. The two calls must expose the same underlying range, since their iterators are used as
  // a pair.
  EXPECT_EQ(std::vector<std::string_view>(Loc::SupportedLanguages().begin(), Loc::SupportedLanguages().end()),
            (std::vector<std::string_view>{"ja", "en", "zh"}));
  EXPECT_EQ(Loc::Language(), "ja");
}

TEST_F(LocTest, GetFollowsTheCurrentLanguage) {
  const std::pair<const char*, const char*> cases[] = {{"en", "Title"}, {"ja", "タイトル"}, {"zh", "标题"}};
  for (const auto& [lang, text] : cases) {
    Loc::SetLanguage(lang);
    EXPECT_EQ(Loc::Get("ChartItem.Title"), text) << lang;
  }
}

// A missing key is not an error: the key itself is the result, which keeps a gap in the table
// visible on screen and in other tests.
TEST_F(LocTest, UnknownKeyComesBackUnchangedInEveryLanguage) {
  for (auto lang : Loc::SupportedLanguages()) {
    Loc::SetLanguage(lang);
    EXPECT_EQ(Loc::Get("No.Such.Key"), "No.Such.Key");
    EXPECT_EQ(Loc::GetFor(lang, "No.Such.Key"), "No.Such.Key");
  }
  EXPECT_EQ(Loc::Get(""), "");
}

// The cases fix the matching rule: case is ignored and text after the first two letters does not
// matter, so "EN_us" and "english" both give "en". "jp" gives "ja" through the fallback, not
// through its first letter; "e" is too short and also falls back.
TEST_F(LocTest, NormalizeAndLanguageSetter) {
  const std::pair<const char*, const char*> cases[] = {
      {"EN_us", "en"}, {"EN-us", "en"}, {"english", "en"}, {"zh-Hant", "zh"}, {"Ja", "ja"}, {"ZH", "zh"},
      {"", "ja"},      {"de", "ja"},    {"jp", "ja"},      {"e", "ja"},       {"fr", "ja"}, {"\xFF\xFE", "ja"},
  };
  for (const auto& [code, expected] : cases) {
    EXPECT_EQ(Loc::Normalize(code), expected) << code;
    // Starts each case from a language other than the fallback. Otherwise a setter that ignored
    // "de" could pass just because "ja" was already current.
    Loc::SetLanguage("zh");
    Loc::SetLanguage(code);
    EXPECT_EQ(Loc::Language(), expected) << code;
  }
}

// With "en" current, "de" must still give the Japanese text: GetFor falls back to "ja", not to the
// current language.
TEST_F(LocTest, GetForAndGetAllIgnoreTheCurrentLanguage) {
  Loc::SetLanguage("en");
  EXPECT_EQ(Loc::GetFor("", "ChartItem.Title"), "タイトル");
  EXPECT_EQ(Loc::GetFor("de", "ChartItem.Title"), "タイトル");
  EXPECT_EQ(Loc::GetFor("ZH-cn", "ChartItem.Title"), "标题");
  EXPECT_EQ(Loc::GetAll("ChartItem.Values"), (std::vector<std::string>{"値", "values", "值"}));
  EXPECT_EQ(Loc::GetAll("Window.Main"), (std::vector<std::string>{"Ruvex", "Ruvex", "Ruvex"}));
  // An unknown key is repeated once per supported language, so the result keeps its length of
  // three.
  EXPECT_EQ(Loc::GetAll("No.Such.Key"), (std::vector<std::string>(3, "No.Such.Key")));
}

// The pattern comes from the current language, and so does its spacing: "Mark.Side" is "{0}{1}" in
// Japanese, giving "A変更", but has a space between the two in English.
TEST_F(LocTest, FormatFillsPlaceholdersOfTheCurrentLanguage) {
  Loc::SetLanguage("en");
  EXPECT_EQ(Loc::Format("Text.Item.Series", 3), "Series 3");
  EXPECT_EQ(Loc::Format("Text.Item.DataLabel", 1, 4), "Data label: series 1, point 4");
  EXPECT_EQ(Loc::Format("Excel.WithPath", std::string("Not enough memory"), "/tmp/a.xlsx"),
            "Not enough memory: /tmp/a.xlsx");
  Loc::SetLanguage("ja");
  EXPECT_EQ(Loc::Format("Pin.Label.Column", "AB"), "AB列");
  EXPECT_EQ(Loc::Format("Mark.Side", "A", "変更"), "A変更");
}

// These texts hold a sample result mark in doubled braces, which formatting must reduce to single
// ones. The English pattern names {1} before {0}, so the arguments 12 and 3 come out as "3 file(s)
// had 12 formula cell(s)".
TEST_F(LocTest, UncachedFormulaNoticeShowsItsExampleBracesOnce) {
  Loc::SetLanguage("en");
  const std::string en = Loc::Format("Log.UncachedFormulas", 12, 3);
  EXPECT_NE(en.find("Note: 3 file(s) had 12 formula cell(s)"), std::string::npos) << en;
  EXPECT_NE(en.find("\"{differs?}\""), std::string::npos) << en;
  for (auto lang : Loc::SupportedLanguages()) {
    for (const char* key :
         {"Log.UncachedFormulas", "Log.UncachedFormulas3", "Vm.UncachedFormulasWarning", "Vm.UncachedFormulasWarning3",
          "Vm.UncachedFormulasWarningFolder", "Vm.UncachedFormulasWarningFolder3"}) {
      Loc::SetLanguage(lang);
      const std::string text = Loc::Format(key, 12, 3);
      // One opening brace means that the sample mark survived and no placeholder was left
      // unfilled. A translation with undoubled braces would make Format throw instead.
      EXPECT_EQ(Count(text, '{'), 1u) << key << " [" << lang << "] " << text;
      EXPECT_EQ(Count(text, '}'), 1u) << key << " [" << lang << "] " << text;
      EXPECT_NE(text.find("12"), std::string::npos) << key;
    }
  }
}

// Placeholders may repeat, come in any order or leave arguments unused. "{{{0}}}" reads from the
// left as an escaped brace, placeholder 0 and an escaped brace, giving "{x}". The largest 64-bit
// unsigned value must not pass through a signed type, where it would print as -1.
TEST(LocFormat, CompositeFormatting) {
  const struct {
    const char* pattern;
    std::vector<FormatArg> args;
    const char* expected;
  } cases[] = {
      {"plain", {}, "plain"},
      {"{0}", {"x"}, "x"},
      {"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
      {"{{0}} is {0}", {7}, "{0} is 7"},
      {"{{{0}}}", {"x"}, "{x}"},
      {"}}{{", {}, "}{"},
      {"{0}", {-42}, "-42"},
      {"{0} and {1}", {std::string_view("a{b"), std::string("}")}, "a{b and }"},  // arguments are not parsed
      {"{0}", {std::uint64_t{18446744073709551615u}}, "18446744073709551615"},
      {"unused {0}", {"a", "b"}, "unused a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.pattern, c.args), c.expected) << c.pattern;
}

// Only a plain decimal index is accepted between braces, so alignment as in "{0,5}" and format
// codes as in "{0:N}" are errors, not ignored. With one argument supplied, "{1}" is out of range.
// The twenty-digit index does not fit in 64 bits and must be rejected rather than wrap round to a
// valid one.
TEST(LocFormat, MalformedPatternsAreFormatErrors) {
  for (const char* pattern :
       {"{", "}", "a{0", "{}", "{x}", "{0,5}", "{0:N}", "{ 0}", "{1}", "{-1}", "x}y", "{99999999999999999999}"})
    EXPECT_THROW(Format(pattern, {"only"}), std::invalid_argument) << pattern;
}

TEST(LocFormat, DoublesUseTheShortestExactText) {
  // The regional decimal separator is read once per process; on a "." system this is exact.
  const std::string half = FormatArg(0.5).Text();
  // A fatal check, because the next lines index positions 0 and 2. The middle character is the
  // regional separator and is left unchecked.
  ASSERT_EQ(half.size(), 3u);
  EXPECT_EQ(half[0], '0');
  EXPECT_EQ(half[2], '5');
  // Whole values carry no decimal part, and 1462 below shows that no thousands separator is added.
  EXPECT_EQ(FormatArg(3.0).Text(), "3");
  EXPECT_EQ(FormatArg(1462.0).Text(), "1462");
}

namespace {

// Sets the four locale variables for one case and puts the old values back afterwards.
class LocaleEnvironment {
 public:
  // The position in this list is the link between a name and its value in saved_, in Set and in
  // the case rows; reordering it alone would assign values to the wrong variables.
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  // Copies each value, since the pointer from getenv may become invalid once setenv changes the
  // variable. A variable that is not set stays nullopt.
  LocaleEnvironment() {
    for (std::size_t i = 0; i < 4; ++i)
      if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
  }
  ~LocaleEnvironment() { Set({saved_[0], saved_[1], saved_[2], saved_[3]}); }

  // Writes or removes all four variables, so nothing from the previous case remains. nullopt
  // removes a variable, while an empty string sets it to empty; the two are different inputs. This
  // changes the whole process, so no other thread should read the environment meanwhile.
  void Set(const std::array<std::optional<std::string>, 4>& values) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (values[i])
        setenv(kNames[i], values[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }

 private:
  std::array<std::optional<std::string>, 4> saved_;
};

}  // namespace

// Without LANGUAGE, the first of LC_ALL, LC_MESSAGES and LANG that has a value decides. LANGUAGE
// is a colon-separated list that goes before them: "de:zh_TW:ja" skips "de" and gives "zh". If
// none of its entries is supported the result is "en", even with a Japanese LANG. The fallback
// here is "en", unlike the "ja" of Normalize, and "Japanese_Japan.932" is not taken for "ja", so
// Normalize's two-letter rule does not fit here.
TEST(LocSystemCulture, ReadsTheMessageLanguageOfTheSession) {
  const std::nullopt_t unset = std::nullopt;
  const struct {
    std::array<std::optional<std::string>, 4> env;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    const char* expected;
  } cases[] = {
      {{unset, unset, unset, unset}, "en"},
      {{unset, unset, unset, "ja_JP.UTF-8"}, "ja"},
      {{unset, unset, unset, "zh_TW.UTF-8"}, "zh"},
      {{unset, unset, unset, "zh_CN.GB18030"}, "zh"},
      {{unset, unset, unset, "de_DE.UTF-8"}, "en"},
      {{unset, unset, unset, "en_US.UTF-8"}, "en"},
      {{unset, unset, unset, "ja"}, "ja"},
      {{unset, unset, unset, "zh-Hant"}, "zh"},
      {{unset, unset, unset, "ja_JP@euro"}, "ja"},
      {{unset, unset, unset, "C"}, "en"},
      {{unset, unset, unset, "POSIX"}, "en"},
      {{unset, unset, unset, "C.UTF-8"}, "en"},
      {{unset, unset, unset, "Japanese_Japan.932"}, "en"},
      {{unset, unset, unset, "j"}, "en"},
      {{unset, unset, "ja_JP.UTF-8", "en_US.UTF-8"}, "ja"},
      {{unset, "zh_CN.UTF-8", "ja_JP.UTF-8", "en_US.UTF-8"}, "zh"},
      {{unset, "", "", "ja_JP.UTF-8"}, "ja"},  // empty counts as unset
      {{unset, "C", unset, "ja_JP.UTF-8"}, "en"},
      {{"ja", unset, unset, "en_US.UTF-8"}, "ja"},
      {{"de:zh_TW:ja", unset, unset, "en_US.UTF-8"}, "zh"},  // first entry we have
      {{"::ja", unset, unset, "en_US.UTF-8"}, "ja"},
      {{"de", unset, unset, "ja_JP.UTF-8"}, "en"},  // listed, but none we have
      {{"", unset, unset, "ja_JP.UTF-8"}, "ja"},
      {{"ja", unset, unset, "C"}, "en"},  // the C locale ignores LANGUAGE
      {{"zh", unset, unset, unset}, "zh"},
  };
  // Saves the session's values before the first case changes them and restores them when the test
  // ends.
  LocaleEnvironment environment;
  for (const auto& c : cases) {
    environment.Set(c.env);
    // The expected value changes from row to row, so the environment has to be read on each call;
    // a result cached from the first row would fail. In the message "-" stands for an unset
    // variable, which keeps it apart from an empty one.
    EXPECT_EQ(Loc::FromSystemCulture(), c.expected)
        << c.env[0].value_or("-") << " | " << c.env[1].value_or("-") << " | " << c.env[2].value_or("-") << " | "
        << c.env[3].value_or("-");
  }
}
