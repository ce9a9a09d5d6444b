// Shell opening, font choice and the licence text.

#include <system_error>

#include "Ruvex.UseCase/Platform/ChildProcess.h"
#include "RuvexGui/Services/EulaText.h"
#include "RuvexGui/Services/ShellOpen.h"
#include "RuvexGui/Services/UiFonts.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"

namespace Ruvex::Gui {
namespace {

TEST(ShellOpen, AnOpeningFailureBecomesTheUsersMessageAndNothingEscapes) {
  // The message is compared word for word and depends on the interface language, so the language
  // is fixed first.
  Testing::ScopedLanguage english("en");
  std::vector<std::string> messages;
  // The opener is passed in as a function, so no real program is started. It fails with the error
  // that a missing xdg-open would give.
  const auto failing = [](const std::string&) { throw UseCase::ProcessStartError(ENOENT, "xdg-open"); };
  EXPECT_NO_THROW(ShellOpen::OpenAsync(
      "/work/out/a.xlsx", [&](const std::string& m) { messages.push_back(m); }, failing));
  // The list is read directly after the call, so OpenAsync must have delivered the message before
  // it returned.
  EXPECT_EQ(messages, std::vector<std::string>{"Could not open: /work/out/a.xlsx"});
  // Without a failure function the failure is dropped.
  EXPECT_NO_THROW(ShellOpen::OpenAsync("/work/out/a.xlsx", {}, failing));
}

// Only a failure to start the process becomes a message. A logic_error passes through even though
// a failure function was given, so programming errors are not hidden from the caller.
TEST(ShellOpen, OtherFailuresReachTheCaller) {
  std::vector<std::string> opened;
  ShellOpen::OpenAsync("https://example.org/", {}, [&](const std::string& t) { opened.push_back(t); });
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/"});
  EXPECT_THROW(ShellOpen::OpenAsync(
                   "x", [](const std::string&) {}, [](const std::string&) { throw std::logic_error("bug"); }),
               std::logic_error);
}

// The language is compared exactly: "ZH" gets the Japanese order, just like "en" or any language
// without an order of its own.
TEST(UiFonts, OnlyExactlyZhPicksTheChineseOrder) {
  const auto& japanese = UiFonts::CjkFamilies("ja");
  ASSERT_GE(japanese.size(), 4u);
  EXPECT_EQ(japanese.front(), "Yu Gothic UI");
  EXPECT_EQ(UiFonts::CjkFamilies("ZH"), japanese);
  EXPECT_EQ(UiFonts::CjkFamilies("en"), japanese);
  const auto& chinese = UiFonts::CjkFamilies("zh");
  EXPECT_EQ(std::vector<std::string>(chinese.begin(), chinese.begin() + 2),
            (std::vector<std::string>{"Microsoft YaHei UI", "PingFang SC"}));
  // Chinese glyph forms before the Japanese families, which all follow.
  EXPECT_TRUE(std::search(chinese.begin(), chinese.end(), japanese.begin(), japanese.end()) != chinese.end());
  // Both orders need a Noto Sans CJK family. The prefix is enough, so either list may name its own
  // regional variant.
  for (const auto* list : {&japanese, &chinese})
    EXPECT_NE(std::find_if(list->begin(), list->end(), [](const auto& f) { return f.starts_with("Noto Sans CJK"); }),
              list->end());
  EXPECT_EQ(UiFonts::FontManagerOptionsFor("zh").FontFallbacks, chinese);
  EXPECT_EQ(UiFonts::ProseFamily("ja"), "Yu Gothic UI,Meiryo,Hiragino Sans,Hiragino Kaku Gothic ProN,Noto Sans CJK JP");
}

TEST(UiFonts, TheFirstStartSpeaksTheSystemLanguageAndLaterStartsTheStoredOne) {
  UseCase::Settings::AppSettings fresh;  // no agreement yet, stored language "ja"
  const char* old = std::getenv("LANGUAGE");
  // The value is copied because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("LANGUAGE", "en_US", 1);
  EXPECT_EQ(UiFonts::StartupLocale(fresh), "en");
  fresh.AgreedEulaVersion = "2.0.0";
  fresh.AppLocale = "zh-CN";
  // LANGUAGE still says en_US here, so "zh" can come only from the stored setting, with its region
  // "-CN" cut off.
  EXPECT_EQ(UiFonts::StartupLocale(fresh), "zh");
  // A variable that was unset before is removed again. Setting it to an empty text would leave a
  // different environment for later tests.
  if (old)
    ::setenv("LANGUAGE", saved.c_str(), 1);
  else
    ::unsetenv("LANGUAGE");
}

TEST(EulaText, TheShippedAgreementLoadsAndAMissingOneGivesTheNotice) {
  const auto text = EulaText::Load();
  EXPECT_NE(text.find("利用規約"), std::string::npos);
  EXPECT_FALSE(text.starts_with("利用規約（EULA）を読み込めませんでした。"));
  // The ":/" prefix names a Qt resource. A missing one must not throw: the returned text is a
  // notice with a web address, which can be shown in place of the agreement.
  const auto fallback = EulaText::LoadFrom(":/Assets/Missing.txt");
  EXPECT_TRUE(fallback.starts_with("利用規約（EULA）を読み込めませんでした。")) << fallback;
  EXPECT_NE(fallback.find("https://"), std::string::npos);
}

TEST(EulaText, AByteOrderMarkIsNotPartOfTheText) {
  Testing::TempFolder folder;
  const auto path = folder / "EULA.txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // The first three bytes are the UTF-8 byte order mark. The last hex escape ends where it should
  // because the character after it is not a hex digit; a digit or a letter from A to F there would
  // be read as part of the escape.
  std::fputs("\xEF\xBB\xBF第1条", file);
  std::fclose(file);
  EXPECT_EQ(EulaText::LoadFrom(path), "第1条");
}

}  // namespace
}  // namespace Ruvex::Gui
