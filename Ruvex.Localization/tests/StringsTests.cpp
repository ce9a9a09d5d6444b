/*
 * Checks the string table as data: its layout, its keys, and the agreement between the Japanese,
 * English and Chinese text of an entry. The helpers turn an entry into comparable parts, and the
 * tests walk Strings::All() and print the key on failure, so a bad row can be found. Group sizes,
 * the total and the product name count are fixed numbers here, so adding or removing entries means
 * updating them too.
 */
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.Localization/Strings.h"

using Ruvex::Localization::FormatArg;
using Ruvex::Localization::Loc;
using Ruvex::Localization::StringEntry;
using Ruvex::Localization::Strings;

namespace {

// The indexes of the "{n}" placeholders of a text, literal "{{" and "}}" skipped.
std::set<int> Placeholders(std::string_view text) {
  std::set<int> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Escapes are consumed as pairs before a lone brace is considered: "{{0}}" yields nothing,
    // while "{{{0}}}" yields 0.
    if (text.substr(i, 2) == "{{" || text.substr(i, 2) == "}}") {
      ++i;
      continue;
    }
    if (text[i] != '{') continue;
    std::size_t j = i + 1;
    int n = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') n = n * 10 + (text[j++] - '0');
    // At least one digit and a direct closing brace are required, so "{}" and "{0:x}" add nothing.
    if (j > i + 1 && j < text.size() && text[j] == '}') found.insert(n);
  }
  return found;
}

std::vector<std::string_view> Texts(const StringEntry& e) { return {e.Ja, e.En, e.Zh}; }

bool IsKey(std::string_view key) {
  if (key.empty() || key.front() == '.' || key.back() == '.' || key.find('.') == std::string_view::npos) return false;
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.')) return false;
  return key.find("..") == std::string_view::npos;
}

}  // namespace

TEST(Strings, TenGroupsInTableOrder) {
  const std::span<const StringEntry> groups[] = {
      Strings::CommonEntries(), Strings::MainEntries(),  Strings::DialogsEntries(), Strings::MessagesEntries(),
      Strings::LogEntries(),    Strings::DiffEntries(),  Strings::CliEntries(),     Strings::TextEntries(),
      Strings::ReportEntries(), Strings::AiLinkEntries()};
  const std::size_t counts[] = {15, 57, 52, 31, 56, 10, 34, 68, 94, 97};
  std::size_t offset = 0;
  const auto all = Strings::All();
  // ASSERT stops the test here, so front() and back() below never run on an empty table.
  ASSERT_EQ(all.size(), 514u);
  for (std::size_t g = 0; g < 10; ++g) {
    EXPECT_EQ(groups[g].size(), counts[g]) << "group " << g;
    for (std::size_t i = 0; i < groups[g].size() && offset + i < all.size(); ++i)
      EXPECT_EQ(all[offset + i].Key, groups[g][i].Key);
    // Moves to where the next group starts in the full table: after the first group's 15 entries,
    // the second is compared from all[15].
    offset += groups[g].size();
  }
  EXPECT_EQ(all.front().Key, "Window.Main");
  EXPECT_EQ(all.back().Key, "AiLink.Picker.Config");
}

TEST(Strings, KeysAreUniqueAndEveryTextIsPresent) {
  std::set<std::string_view> keys;
  for (const auto& e : Strings::All()) {
    EXPECT_TRUE(IsKey(e.Key)) << e.Key;
    EXPECT_TRUE(keys.insert(e.Key).second) << "duplicate " << e.Key;
    for (auto text : Texts(e)) EXPECT_FALSE(text.empty()) << e.Key;
  }
}

TEST(Strings, EveryLanguageTakesTheSamePlaceholders) {
  for (const auto& e : Strings::All()) {
    const auto ja = Placeholders(e.Ja);
    EXPECT_EQ(Placeholders(e.En), ja) << e.Key;
    EXPECT_EQ(Placeholders(e.Zh), ja) << e.Key;
    // An empty set has no last element, so this must precede rbegin(), which gives the highest
    // index: "{0}" and "{2}" lead to three arguments.
    if (ja.empty()) continue;
    // Texts meant for Format must survive it with exactly as many arguments as they name.
    const std::vector<FormatArg> args(static_cast<std::size_t>(*ja.rbegin() + 1), FormatArg("x"));
    for (auto text : Texts(e)) EXPECT_NO_THROW(Loc::FormatText(text, args)) << e.Key << ": " << text;
  }
}

TEST(Strings, ProductNameInAllLanguagesOrNone) {
  int withName = 0;
  for (const auto& e : Strings::All()) {
    int languages = 0;
    for (auto text : Texts(e)) languages += text.find("Ruvex") != std::string_view::npos;
    EXPECT_TRUE(languages == 0 || languages == 3) << e.Key;
    withName += languages == 3;
  }
  EXPECT_EQ(withName, 37);
}
