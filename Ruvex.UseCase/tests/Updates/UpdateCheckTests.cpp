/*
 * Holds the update check and the start-up notice rules to tables of inputs and expected results.
 * Evaluate takes a manifest text, the running version and optionally a site, and yields either a
 * version with a link or an error; the two helpers build those two shapes. The later tests take
 * the pieces separately: version parsing and order, the https and JSON checks, and the choice of
 * notice from the stored versions.
 */
#include <gtest/gtest.h>

#include "Ruvex.UseCase/Updates/NoticeDecision.h"
#include "Ruvex.UseCase/Updates/UpdateCheck.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::UseCase::Updates;

namespace {

const ProductSite kUpdateSite{"example.test", "1"};
const std::string kTop = "https://example.test/";

// The version is expected as the manifest spells it, so "v2.1" stays "v2.1".
UpdateCheckResult Ok(UpdateCheckOutcome outcome, std::string latest, std::string url) {
  return {outcome, std::move(latest), std::move(url), std::nullopt, false};
}

// The final false says that the text was JSON, but its content could not be used.
UpdateCheckResult Fail(std::string error) {
  return {UpdateCheckOutcome::Failed, std::nullopt, std::nullopt, std::move(error), false};
}

}  // namespace

TEST(UpdateCheck, ManifestCases) {
  using O = UpdateCheckOutcome;
  struct Case {
    const char* manifest;
    const char* current;
    UpdateCheckResult expected;
  };
  // A link counts only if it is https: an http notes with an https url gives the url, and with a
  // relative url the link falls back to kTop. An empty or null latest gives way to version, but
  // one of blanks does not and fails to parse. Suffixes are dropped before comparing, so
  // 2.0.0-beta equals v2. A schema that is absent, null or 1 is accepted, while 2 is refused.
  const Case cases[] = {
      {R"({"latest":"2.1.0","notes":"https://x.test/notes"})", "2.0.0",
       Ok(O::UpdateAvailable, "2.1.0", "https://x.test/notes")},
      {R"({"latest":"v2.1","notes":"http://x.test/notes","url":"https://x.test/page"})", "2.0.0",
       Ok(O::UpdateAvailable, "v2.1", "https://x.test/page")},
      {R"({"latest":"2.1.0","notes":"http://x.test/notes","url":"/relative"})", "2.0.0",
       Ok(O::UpdateAvailable, "2.1.0", kTop)},
      {R"({"latest":"2.1.0","notes":"HTTPS://X.test/notes"})", "2.0.0",
       Ok(O::UpdateAvailable, "2.1.0", "HTTPS://X.test/notes")},
      {R"({"latest":"2.0.0"})", "2.0.0", Ok(O::UpToDate, "2.0.0", kTop)},
      {R"({"latest":"2.0.0"})", "2.0.1+abc", Ok(O::UpToDate, "2.0.0", kTop)},
      {R"({"latest":"2.0.0-beta"})", "v2", Ok(O::UpToDate, "2.0.0-beta", kTop)},
      {R"({"latest":"2.0.0.1"})", "2.0.0+abcdef", Ok(O::UpdateAvailable, "2.0.0.1", kTop)},
      {R"({"Latest":"2.1.0"})", "2.0.0", Ok(O::UpdateAvailable, "2.1.0", kTop)},
      {R"({"LATEST":"2.1.0","Unknown":[1,{}]})", "2.0.0", Ok(O::UpdateAvailable, "2.1.0", kTop)},
      {R"({"latest":"","version":"2.1"})", "2.1.0.0", Ok(O::UpToDate, "2.1", kTop)},
      {R"({"latest":null,"version":"2.1"})", "2.0.9", Ok(O::UpdateAvailable, "2.1", kTop)},
      {R"({"schema":1,"latest":"2.1.0"})", "2.0.0", Ok(O::UpdateAvailable, "2.1.0", kTop)},
      {R"({"schema":null,"latest":"2.1.0"})", "2.0.0", Ok(O::UpdateAvailable, "2.1.0", kTop)},
      {R"({"schema":2,"latest":"2.1.0"})", "2.0.0", Fail("未対応のマニフェスト形式です（schema=2）。")},
      {R"(null)", "2.0.0", Fail("更新情報にバージョン（latest/version）がありません。")},
      {R"({})", "2.0.0", Fail("更新情報にバージョン（latest/version）がありません。")},
      {R"({"latest":"  "})", "2.0.0", Fail("バージョン文字列を解釈できません（現在=2.0.0, 最新=  ）。")},
      {R"({"latest":"2..1"})", "2.0.0", Fail("バージョン文字列を解釈できません（現在=2.0.0, 最新=2..1）。")},
      {R"({"latest":"1.2.3.4.5"})", "2.0.0", Fail("バージョン文字列を解釈できません（現在=2.0.0, 最新=1.2.3.4.5）。")},
      {R"({"latest":"2.1.0"})", "dev", Fail("バージョン文字列を解釈できません（現在=dev, 最新=2.1.0）。")},
      {R"({"latest":"2147483648.0"})", "2.0.0",
       Fail("バージョン文字列を解釈できません（現在=2.0.0, 最新=2147483648.0）。")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UpdateCheck::Evaluate(c.manifest, c.current, kUpdateSite), c.expected) << c.manifest;
}

// notJson separates text that does not parse from JSON of the wrong shape, such as an array or a
// number for latest. Two hundred nested brackets are well-formed, yet are expected on the not-JSON
// side, so the accepted nesting depth has a limit below that.
TEST(UpdateCheck, UnreadableManifests) {
  const std::string prefix = "更新情報の解釈に失敗しました: ";
  struct Case {
    std::string reply;
    bool notJson;
  };
  const Case cases[] = {
      {"<!DOCTYPE html><html><body>Not found</body></html>", true},
      {"", true},
      {R"({"latest":"2.1.0",})", true},  // strict: no trailing commas
      {R"(// note
{"latest":"2.1.0"})",
       true},
      {R"(["2.1.0"])", false},
      {R"("2.1.0")", false},
      {R"({"schema":"1","latest":"2.1.0"})", false},
      {R"({"schema":1.5,"latest":"2.1.0"})", false},
      {R"({"latest":2.1})", false},
      {std::string(200, '[') + std::string(200, ']'), true},
  };
  for (const auto& c : cases) {
    const auto result = UpdateCheck::Evaluate(c.reply, "2.0.0");
    EXPECT_EQ(result.Outcome, UpdateCheckOutcome::Failed) << c.reply;
    // An ASSERT, because the next lines dereference the optional.
    ASSERT_TRUE(result.Error.has_value()) << c.reply;
    EXPECT_TRUE(result.Error->starts_with(prefix)) << *result.Error;
    EXPECT_GT(result.Error->size(), prefix.size()) << c.reply;
    EXPECT_EQ(result.NotJson, c.notJson) << c.reply;
    EXPECT_FALSE(result.LatestVersion.has_value());
    EXPECT_FALSE(result.Url.has_value());
  }
}

// Without a site argument the fallback link comes from the default site, and it must itself pass
// the https rule.
TEST(UpdateCheck, FallbackLinkIsTheProductSiteTopPage) {
  const auto result = UpdateCheck::Evaluate(R"({"latest":"9.0"})", "2.0.0");
  EXPECT_EQ(result.Url, ProductSite::Default().TopPage());
  EXPECT_TRUE(UpdateCheck::IsHttpsUrl(*result.Url));
}

TEST(UpdateCheck, VersionsAndAddresses) {
  VersionNumber v;
  // Absent parts count as zero, and the prefix v, outer blanks and suffixes are ignored, so each
  // of these equals 2.0.0.0.
  for (const char* same : {"2", "2.0", "v2.0.0", " V2.0.0 ", "2.0.0-beta", "2.0.0+build.7", "2.0.0.0"}) {
    ASSERT_TRUE(UpdateCheck::TryParseVersion(same, v)) << same;
    EXPECT_EQ(v, *VersionNumber::Parse("2.0.0.0")) << same;
  }
  // Rejected are empty parts, a fifth part, signs, letters, inner blanks and a full-width digit.
  // 2147483648 is one more than a signed 32-bit integer can hold.
  for (const char* bad :
       {"", "   ", "v", "2.", ".2", "2..0", "1.2.3.4.5", "-1", "+1.0", "1.a", "1 .0", "vv1", "2147483648", "１.0"}) {
    // Filled with nines first, so that the check below shows a failed parse resets the output
    // instead of leaving it alone.
    v.Parts = {9, 9, 9, 9};
    EXPECT_FALSE(UpdateCheck::TryParseVersion(bad, v)) << bad;
    EXPECT_EQ(v, VersionNumber{}) << bad;
  }
  EXPECT_LT(*VersionNumber::Parse("2.0.0"), *VersionNumber::Parse("2.0.0.1"));
  // Parts compare as numbers: 9 is below 10, though as text "9" sorts after "10".
  EXPECT_LT(*VersionNumber::Parse("2.9"), *VersionNumber::Parse("2.10"));

  EXPECT_TRUE(UpdateCheck::IsHttpsUrl("https://example.test/a?b#c"));
  EXPECT_TRUE(UpdateCheck::IsHttpsUrl("HTTPS://example.test"));
  for (const char* no : {"http://example.test", "ftp://example.test", "/notes", "example.test/notes", "https://",
                         "javascript:alert(1)", ""})
    EXPECT_FALSE(UpdateCheck::IsHttpsUrl(no)) << no;
  EXPECT_FALSE(UpdateCheck::IsHttpsUrl(std::nullopt));

  EXPECT_TRUE(UpdateCheck::IsJson("null"));
  EXPECT_TRUE(UpdateCheck::IsJson(R"({"a":[1,2]})"));
  EXPECT_FALSE(UpdateCheck::IsJson(R"({"a":[1,2,]})"));
  EXPECT_FALSE(UpdateCheck::IsJson("<html>"));
}

TEST(NoticeDecision, ConsentFirstThenNewVersionNotice) {
  using S = StartupNotice;
  struct Case {
    std::optional<std::string_view> agreed, lastNotice;
    std::string_view current;
    StartupNotice expected;
  };
  // A missing or empty agreed version asks for consent, even when the current one is unreadable.
  // After that, a notice needs a readable last version below the current one: 1.9.0 against 2.0.0
  // qualifies, while 2.0.0 against 2.0.0+abc is equal and does not.
  const Case cases[] = {
      {std::nullopt, "1.0.0", "2.0.0", S::ConsentRequired},
      {"", "1.0.0", "2.0.0", S::ConsentRequired},
      {"", std::nullopt, "garbage", S::ConsentRequired},
      {"2.0.0", "1.9.0", "2.0.0", S::NewVersionNotice},
      {"2.0.0", "2.0.0", "2.0.0+abc", S::None},
      {"2.0.0", "2.1.0", "2.0.0", S::None},
      {"2.0.0", std::nullopt, "2.1.0", S::None},
      {"2.0.0", "", "2.1.0", S::None},
      {"2.0.0", "junk", "2.1.0", S::None},
      {"2.0.0", "1.0.0", "junk", S::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NoticeDecision::Decide(c.agreed, c.lastNotice, c.current), c.expected)
        << c.agreed.value_or("(none)") << " " << c.lastNotice.value_or("(none)") << " " << c.current;

  // The step from 1.x to 2.x reveals the settings; moving within 1.x or within 2.x does not, nor
  // does a missing or unreadable version.
  EXPECT_TRUE(NoticeDecision::ShouldRevealSettings("1.9.0", "2.0.0"));
  EXPECT_TRUE(NoticeDecision::ShouldRevealSettings("1.9.9", "2.3.0+abc"));
  EXPECT_FALSE(NoticeDecision::ShouldRevealSettings("2.0.0", "2.1.0"));
  EXPECT_FALSE(NoticeDecision::ShouldRevealSettings("1.5.0", "1.9.0"));
  EXPECT_FALSE(NoticeDecision::ShouldRevealSettings(std::nullopt, "2.0.0"));
  EXPECT_FALSE(NoticeDecision::ShouldRevealSettings("", "2.0.0"));
  EXPECT_FALSE(NoticeDecision::ShouldRevealSettings("1.0.0", "unknown"));
}
