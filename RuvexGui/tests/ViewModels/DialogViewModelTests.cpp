/*
 * Exercises the small view models behind the consent and password dialogs, the cleaning of typed
 * paths and the update notice, without showing a window. The dialog models are driven through
 * their setters while a subscription collects the property names, so a test sees both the final
 * value and the notifications leading to it. The path and notice functions are static and are
 * checked by input and output alone. Where a message is compared as literal text, ScopedLanguage
 * sets English first.
 */
#include "RuvexGui/ViewModels/ConsentDialogViewModel.h"
#include "RuvexGui/ViewModels/MainViewModel.h"
#include "RuvexGui/ViewModels/PasswordDialogViewModel.h"
#include "RuvexGui/ViewModels/UpdateNoticeContent.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"

namespace Ruvex::Gui {
namespace {

using UseCase::Updates::UpdateCheckOutcome;
using UseCase::Updates::UpdateCheckResult;

TEST(ConsentDialogViewModel, TheLanguageBoxStartsOnTheGivenLanguageElseOnJapanese) {
  struct Case {
    std::string_view Language;
    int Index;
  };
  // Index 0 is Japanese. The unknown "fr", the empty code and the upper-case "EN" all end there,
  // so the lookup of a code is case-sensitive.
  for (const Case& c : {Case{"ja", 0}, Case{"en", 1}, Case{"zh", 2}, Case{"fr", 0}, Case{"", 0}, Case{"EN", 0}}) {
    const ConsentDialogViewModel model("EULA", c.Language);
    EXPECT_EQ(model.SelectedLanguageIndex(), c.Index) << c.Language;
    // The second value is true on a fresh model: telemetry starts switched on until the user
    // clears it.
    EXPECT_EQ(model.ToResult(), (ConsentResult{std::string(ConsentDialogViewModel::LanguageCodes[c.Index]), true}));
  }
}

TEST(ConsentDialogViewModel, ChoicesBecomeTheResultAndAnIndexOutsideTheListGivesJapanese) {
  ConsentDialogViewModel model("本文", "ja");
  // The model appends two line breaks to the text it is given.
  EXPECT_EQ(model.EulaText(), "本文\n\n");
  EXPECT_FALSE(model.AgreeEula());
  std::vector<std::string> changed;
  model.SubscribeChanged([&](std::string_view p) { changed.emplace_back(p); });
  model.SetSelectedLanguageIndex(2);
  // Setting the same index again must stay silent; the list below holds the property once.
  model.SetSelectedLanguageIndex(2);
  model.SetSendTelemetry(false);
  model.SetAgreeEula(true);
  EXPECT_EQ(changed, (std::vector<std::string>{"SelectedLanguageIndex", "SendTelemetry", "AgreeEula"}));
  EXPECT_EQ(model.ToResult(), (ConsentResult{"zh", false}));
  for (const int outside : {-1, 3}) {
    model.SetSelectedLanguageIndex(outside);
    EXPECT_EQ(model.ToResult().Locale, "ja");
  }
}

TEST(PasswordDialogViewModel, NamesTheFileAndShowsTheWrongPasswordLineOnlyOnARetry) {
  Testing::ScopedLanguage english("en");
  const PasswordDialogViewModel first("/books/2024/budget.xlsx", false);
  EXPECT_EQ(first.FileName(), "budget.xlsx");
  EXPECT_EQ(first.Message(), "budget.xlsx is password-protected.");
  EXPECT_EQ(first.ErrorMessage(), std::nullopt);
  EXPECT_EQ(first.Password(), "");
  const PasswordDialogViewModel retry("/books/2024/budget.xlsx", true);
  EXPECT_EQ(retry.ErrorMessage(), "Incorrect password.");
}

TEST(PasswordDialogViewModel, APasswordChangeIsAnnouncedOnlyWhenTheTextDiffers) {
  PasswordDialogViewModel model("/books/budget.xlsx", false);
  std::vector<std::string> events;
  model.SubscribeChanging([&](std::string_view p) { events.push_back("changing " + std::string(p)); });
  model.SubscribeChanged([&](std::string_view p) { events.push_back("changed " + std::string(p)); });
  // The password starts out empty, so this is no change and raises neither event, just like the
  // repeated text further down.
  model.SetPassword("");
  model.SetPassword("s3cret");
  model.SetPassword("s3cret");
  EXPECT_EQ(events, (std::vector<std::string>{"changing Password", "changed Password"}));
  EXPECT_EQ(model.Password(), "s3cret");
}

TEST(MainViewModel, NormalizeTypedPathDropsSurroundingSpaceAndOnePairOfQuotes) {
  struct Case {
    std::optional<std::string_view> Typed;
    std::string_view Expected;
  };
  for (const Case& c : {
           // Trimming happens outside and again inside the quotes, and the ideographic space
           // U+3000 counts as space. A lone quote is no pair and stays; of two nested pairs only
           // the outer one goes.
           Case{std::nullopt, ""},
           Case{"", ""},
           Case{"  /books/a.xlsx\t", "/books/a.xlsx"},
           Case{R"(  " /books/my book.xlsx "  )", "/books/my book.xlsx"},
           Case{"\u3000\"/books/a.xlsx\"\u3000", "/books/a.xlsx"},
           Case{"\"", "\""},
           Case{R"(""/books/a.xlsx"")", R"("/books/a.xlsx")"},
           Case{R"(/books/"quoted".xlsx)", R"(/books/"quoted".xlsx)"},
           Case{R"("")", ""},
       })
    EXPECT_EQ(MainViewModel::NormalizeTypedPath(c.Typed), c.Expected) << c.Typed.value_or("(none)");
}

TEST(UpdateNoticeContent, TheMessageAndLinkFollowTheOutcome) {
  Testing::ScopedLanguage english("en");
  // The link in the result is dropped when there is nothing to update to, and the part of the
  // current version from the plus sign on is not shown.
  const auto upToDate =
      UpdateNoticeContent::For({UpdateCheckOutcome::UpToDate, "2.0.0", "https://x/", {}, false}, "2.0.0+0123abcd");
  EXPECT_EQ(upToDate.Message, "You are on the latest version v2.0.0.");
  EXPECT_EQ(upToDate.Link, std::nullopt);

  const auto available = UpdateNoticeContent::For(
      {UpdateCheckOutcome::UpdateAvailable, "v2.1.0", "https://example.org/notes", {}, false}, "2.0.0+0123abcd");
  EXPECT_NE(available.Message.find("v2.1.0"), std::string::npos) << available.Message;
  // The new version has to be named before the current one.
  EXPECT_LT(available.Message.find("v2.1.0"), available.Message.find("v2.0.0"));
  EXPECT_EQ(available.Message.find("0123abcd"), std::string::npos);
  EXPECT_EQ(available.Link, "https://example.org/notes");

  // The error text carried by the result does not reach the user; the message is the general one
  // in the current language.
  const auto failed =
      UpdateNoticeContent::For({UpdateCheckOutcome::Failed, {}, {}, "更新の確認に失敗しました: x", false}, "2.0.0");
  EXPECT_EQ(failed.Message, "Could not check for updates. Check your network connection and try again later.");
  EXPECT_EQ(failed.Link, std::nullopt);
}

TEST(UpdateNoticeContent, DisplayVersionShowsAVersionAsTheUserKnowsIt) {
  EXPECT_EQ(UpdateNoticeContent::DisplayVersion(std::nullopt), "");
  EXPECT_EQ(UpdateNoticeContent::DisplayVersion(""), "");
  EXPECT_EQ(UpdateNoticeContent::DisplayVersion("2.0.0+abc+def"), "v2.0.0");
  EXPECT_EQ(UpdateNoticeContent::DisplayVersion("v3.1"), "v3.1");
  // The cut at the first plus leaves nothing here, yet the "v" is still put in front. Only a null
  // or empty input gives an empty text.
  EXPECT_EQ(UpdateNoticeContent::DisplayVersion("+abc"), "v");
}

}  // namespace
}  // namespace Ruvex::Gui
