/*
 * Checks that the first start gives the settings file a client identity and a language, and that
 * later starts leave both alone. Each test uses a store in its own temporary folder and reads the
 * file back to see what was really saved.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.UseCase/Settings/FirstRunSettings.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase::Settings;
using Ruvex::UseCase::Testing::ReadText;
using Ruvex::UseCase::Testing::ScopedEnv;
using Ruvex::UseCase::Testing::TempFolder;
using Ruvex::UseCase::Testing::WriteText;

namespace {

// Accepts 32 lowercase hex digits without hyphens; a missing id, a wrong length or an uppercase
// digit fails.
bool IsClientId(const std::optional<std::string>& id) {
  return id && id->size() == 32 && id->find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

TEST(FirstRunSettings, FirstStartPicksTheLanguageAndAnIdentityOnce) {
  TempFolder dir;
  // The folder "app" does not exist yet, so saving has to create it.
  const SettingsStore store(dir / "app/settings.json");
  // LANGUAGE can take precedence over LC_ALL, so it is cleared to keep the machine's own setting
  // out of the result.
  ScopedEnv language("LANGUAGE", std::nullopt);
  ScopedEnv all("LC_ALL", "fr_FR.UTF-8");
  const AppSettings first = FirstRunSettings::EnsureClientId(store);
  EXPECT_EQ(first.AppLocale, "en");  // French is not offered
  EXPECT_TRUE(IsClientId(first.ClientId)) << first.ClientId.value_or("(none)");
  EXPECT_EQ(store.Load(), first);

  const std::string saved = ReadText(store.Path());
  // The function offers another language to show that it has no effect once an identity exists.
  const AppSettings again = FirstRunSettings::EnsureClientId(store, [] { return std::string("zh"); });
  EXPECT_EQ(again, first);  // an existing identity: nothing changes, nothing is written
  EXPECT_EQ(ReadText(store.Path()), saved);
}

TEST(FirstRunSettings, LanguageFunctionDecidesOnFirstStart) {
  TempFolder dir;
  const SettingsStore store(dir / "settings.json");
  EXPECT_EQ(FirstRunSettings::EnsureClientId(store, [] { return std::string("zh"); }).AppLocale, "zh");
}

TEST(FirstRunSettings, ExistingFileWithoutIdentityGetsOneAndKeepsItsLanguage) {
  // A missing ClientId and an empty one must be treated alike.
  for (const char* text : {R"({"AppLocale": "en"})", R"({"AppLocale": "en", "ClientId": ""})"}) {
    TempFolder dir;
    const SettingsStore store(dir / "settings.json");
    WriteText(store.Path(), text);
    const AppSettings s = FirstRunSettings::EnsureClientId(store, [] { return std::string("zh"); });
    EXPECT_EQ(s.AppLocale, "en") << text;
    EXPECT_TRUE(IsClientId(s.ClientId)) << text;
    EXPECT_EQ(store.Load().ClientId, s.ClientId) << text;
  }
}

TEST(FirstRunSettings, IdentitiesAreFreshAndRandomLooking) {
  const std::string a = FirstRunSettings::NewClientId();
  const std::string b = FirstRunSettings::NewClientId();
  EXPECT_NE(a, b);
  // Without hyphens, the version digit of a UUID is at index 12 and the variant digit at index 16.
  // The variant bits are 10xx, hence 8, 9, a or b.
  EXPECT_EQ(a[12], '4');  // version 4
  EXPECT_NE(std::string("89ab").find(a[16]), std::string::npos);
}
