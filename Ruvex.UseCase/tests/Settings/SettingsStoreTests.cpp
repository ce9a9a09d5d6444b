/*
 * Checks how SettingsStore reads, writes and resets the settings file, and what it does when the
 * file or its folder is missing, damaged or blocked. Parsing rules are tested on plain text
 * through Read, while the disk tests build a store on a path inside their own TempFolder.
 * AppSettings compares by value, so a test states the record it expects and one comparison covers
 * the members it did not think of. The damaged-file test depends on order: Load must leave the
 * disk as it is, and the Save after it makes the backup.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Ruvex.UseCase/Settings/AppSettingsJson.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::UseCase::Settings;
using Testing::ReadText;
using Testing::TempFolder;
using Testing::WriteText;

namespace {

AppSettings Read(const std::string& text) { return SettingsStore::ReadItems(text); }

// Gives each of the 25 settings a value other than its default, so a key lost on the way out or
// back shows up as an unequal record. A new setting has to be added here too, or the round trip
// would pass without testing it.
AppSettings EveryMemberChanged() {
  AppSettings s;
  s.SchemaVersion = 7;
  s.ConsiderRowGaps = false;
  s.ConsiderColumnGaps = false;
  s.EnableFuzzyNameMatching = false;
  s.CompareByFormula = true;
  s.CompareExtras = true;
  s.DetectMoves = false;
  s.Accuracy = AccuracyLevel::Speed;
  s.ShowPaintedSheets = false;
  s.ArrangeSideBySide = false;
  s.TidyPaintedBooks = false;
  s.ShowLegend = false;
  s.ShowResultReport = false;
  // Quotes, a space and non-ASCII letters make the round trip depend on correct JSON escaping and
  // UTF-8.
  s.WorkDirBase = "/tmp/Ergebnisse \"quoted\" 日本";
  s.AppLocale = "zh";
  s.CheckUpdates = false;
  // Seven fractional digits are finer than a millisecond, so a save that rounded the time would
  // load a different one.
  s.LastCheckUpdates = DateTimeOffset::ParseIso8601("2025-03-04T09:05:07.0420001+09:00");
  s.SendErrorInfo = true;
  s.ClientId = "0123456789abcdef0123456789abcdef";
  s.AgreedEulaVersion = "2.0.0";
  s.LastNoticeVersion = "1.9.0";
  s.WindowWidth = 1280.5;
  s.WindowHeight = 720;
  s.WindowMaximized = true;
  s.ShowSettings = true;
  return s;
}

}  // namespace

TEST(SettingsStore, MissingFileGivesDefaultsAndCreatesNothing) {
  TempFolder dir;
  const SettingsStore store(dir / "app/settings.json");
  const AppSettings loaded = store.Load();
  // This comparison alone would follow any change of the defaults, so the lines below pin three of
  // them to literal values.
  EXPECT_EQ(loaded, AppSettings{});
  EXPECT_EQ(loaded.AppLocale, "ja");
  EXPECT_FALSE(loaded.ClientId.has_value());
  EXPECT_EQ(loaded.Accuracy, AccuracyLevel::Accuracy);
  // Looks at the parent folder, not just the file: loading must not even prepare the place where a
  // save would go.
  EXPECT_FALSE(std::filesystem::exists(dir / "app"));
}

TEST(SettingsStore, EachKeyIsTakenOnItsOwn) {
  struct Case {
    const char* json;
    AppSettings expected;
  };
  AppSettings legend;  // the string "false" is no boolean: only that key falls back
  legend.CompareByFormula = true;
  // The word "standard", in upper or lower case, reads as the default accuracy and also puts
  // SchemaVersion at 2, so the 9 beside it is dropped. With "speed" the 5 from the file survives.
  AppSettings standard;
  standard.SchemaVersion = 2;
  // Speed may be written as its name in either case, with spaces around it, as the number 0 or as
  // the string "0". The fraction 0.0 is not accepted and falls back to the default.
  AppSettings speed;
  speed.Accuracy = AccuracyLevel::Speed;
  speed.SchemaVersion = 5;
  // Keys are case-sensitive: "appLocale" counts as unknown, so the locale stays "ja" while
  // ClientId from the same object is taken.
  AppSettings workDir;
  workDir.ClientId = "abc";
  AppSettings width;
  width.WindowHeight = 300;
  // 4294967296 is 2^32, one more than 32 bits can hold, and must give the default instead of
  // wrapping to 0. The last five texts have no complete object at the root, so nothing is taken
  // from them, not even the readable ShowLegend in the unclosed one.
  const Case cases[] = {
      {R"({"ShowLegend": "false", "CompareByFormula": true})", legend},
      {R"({"Accuracy": "standard", "SchemaVersion": 9})", standard},
      {R"({"Accuracy": "STANDARD"})", standard},
      {R"({"Accuracy": " speed ", "SchemaVersion": 5})", speed},
      {R"({"Accuracy": "Speed", "SchemaVersion": 5})", speed},
      {R"({"Accuracy": 0, "SchemaVersion": 5})", speed},
      {R"({"Accuracy": "0", "SchemaVersion": 5})", speed},
      {R"({"Accuracy": 1})", AppSettings{}},
      {R"({"Accuracy": 5})", AppSettings{}},
      {R"({"Accuracy": "Fast"})", AppSettings{}},
      {R"({"Accuracy": 0.0})", AppSettings{}},
      {R"({"Accuracy": null})", AppSettings{}},
      {R"({"AppLocale": null})", AppSettings{}},
      {R"({"appLocale": "en", "WorkDirBase": null, "ClientId": "abc"})", workDir},
      {R"({"SchemaVersion": 4294967296})", AppSettings{}},
      {R"({"SchemaVersion": "3"})", AppSettings{}},
      {R"({"SchemaVersion": 2.5})", AppSettings{}},
      {R"({"LastCheckUpdates": "yesterday"})", AppSettings{}},
      {R"({"WindowWidth": "800", "WindowHeight": 300})", width},
      {R"({"ShowLegend": null, "Unknown": {"deep": [1, 2]}})", AppSettings{}},
      {R"([1, 2, 3])", AppSettings{}},
      {R"("settings")", AppSettings{}},
      {R"(null)", AppSettings{}},
      {R"({"ShowLegend": false)", AppSettings{}},
      {"", AppSettings{}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.json), c.expected) << c.json;
}

TEST(SettingsStore, CommentsAndTrailingCommasAreRead) {
  const AppSettings s = Read(R"(// written by hand
{
  /* the work folder */ "WorkDirBase": "/data/cmp // not a comment, really",
  "ShowLegend": false, // no legend
  "Arr": [1, 2,],
  "AppLocale": "en",
})");
  // The two slashes lie inside a string, so they are part of the value and do not start a comment.
  EXPECT_EQ(s.WorkDirBase, "/data/cmp // not a comment, really");
  EXPECT_FALSE(s.ShowLegend);
  EXPECT_EQ(s.AppLocale, "en");
  // A lone comma is no trailing comma, and an unterminated comment is an error.
  EXPECT_EQ(Read(R"({"AppLocale": "en", "X": [,]})"), AppSettings{});
  // The object before the open comment is complete, yet the error discards the whole text and the
  // locale goes back to "ja".
  EXPECT_EQ(Read(R"({"AppLocale": "en"} /* open)"), AppSettings{});
}

TEST(SettingsStore, LastCheckUpdatesKeepsItsOffset) {
  const AppSettings s = Read(R"({"LastCheckUpdates": "2025-03-04T09:05:07.042+09:00"})");
  ASSERT_TRUE(s.LastCheckUpdates.has_value());
  // The offset is kept as 540 minutes. Turning the time into UTC would keep the instant but lose
  // this and the original text.
  EXPECT_EQ(s.LastCheckUpdates->Offset, std::chrono::minutes(9 * 60));
  EXPECT_EQ(s.LastCheckUpdates->ToIso8601(), "2025-03-04T09:05:07.042+09:00");
}

TEST(SettingsStore, HostileNestingGivesDefaults) {
  // The brackets balance, so depth is the only thing wrong with this text. A parser that recursed
  // once per bracket without a limit could run out of stack here.
  const std::string deep = R"({"AppLocale": "en", "X": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(Read(deep), AppSettings{});
}

TEST(SettingsStore, SaveWritesAllKeysInOrderAndLoadsTheSameRecord) {
  TempFolder dir;
  const SettingsStore store(dir / "app/settings.json");
  // The first pass creates the folder and the file, the second replaces an existing file.
  for (const AppSettings& original : {AppSettings{}, EveryMemberChanged()}) {
    store.Save(original);
    EXPECT_EQ(store.Load(), original);
    const std::string text = ReadText(store.Path());
    EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF"));
    std::size_t last = 0;
    for (const auto key : AppSettingsJson::Keys()) {
      const auto at = text.find("\"" + std::string(key) + "\":");
      ASSERT_NE(at, std::string::npos) << key;
      // Each key must stand after the one before it. Starting from 0 works for the first key as
      // well, because the opening brace comes before it.
      EXPECT_GT(at, last) << key;
      last = at;
    }
    EXPECT_EQ(AppSettingsJson::Keys().size(), 25u);
  }
  // The file still holds the second record of the loop, so this sees the accuracy written by name
  // and not as a number.
  EXPECT_NE(ReadText(store.Path()).find("\"Accuracy\": \"Speed\""), std::string::npos);
  EXPECT_NE(ReadText(store.Path()).find("\"WorkDirBase\": \"/tmp/Ergebnisse"), std::string::npos);
  store.Save(AppSettings{});
  // An unset value is written as null and its key is not left out.
  EXPECT_NE(ReadText(store.Path()).find("\"WorkDirBase\": null"), std::string::npos);
}

TEST(SettingsStore, SavedFileIsPrivateAndLeavesNoTemporaryFile) {
  TempFolder dir;
  const SettingsStore store(dir / "app/settings.json");
  store.Save(AppSettings{});
  struct stat st {};
  ASSERT_EQ(::stat(store.Path().c_str(), &st), 0);
  // The mask removes the file type bits from st_mode and leaves the permissions: owner only, for
  // the file and for the folder that Save created.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir / "app").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(store.Path() + ".tmp"));
}

TEST(SettingsStore, ReadsAFileWithAByteOrderMark) {
  TempFolder dir;
  WriteText(dir / "settings.json", "\xEF\xBB\xBF{\"AppLocale\": \"zh\"}");
  // The mark must be skipped. If it spoiled the parse, the locale would come back as the default
  // "ja".
  EXPECT_EQ(SettingsStore(dir / "settings.json").Load().AppLocale, "zh");
}

TEST(SettingsStore, UnparseableFileIsKeptAsideOnceBeforeItIsReplaced) {
  TempFolder dir;
  const SettingsStore store(dir / "settings.json");
  // The bare word makes the whole text invalid JSON, although the locale before it is readable.
  const std::string handEdit = "{ \"AppLocale\": \"en\", oops }";
  WriteText(store.Path(), handEdit);
  EXPECT_EQ(store.Load(), AppSettings{});
  EXPECT_FALSE(std::filesystem::exists(store.Path() + ".bad"));  // loading never writes

  AppSettings next;
  next.AppLocale = "en";
  store.Save(next);
  EXPECT_EQ(ReadText(store.Path() + ".bad"), handEdit);
  EXPECT_EQ(store.Load(), next);

  next.ShowLegend = false;
  store.Save(next);  // the file is sound now: the kept copy stays as it was
  EXPECT_EQ(ReadText(store.Path() + ".bad"), handEdit);
  EXPECT_EQ(store.Load(), next);
}

TEST(SettingsStore, PartlyWrongFileIsNotKeptAside) {
  TempFolder dir;
  const SettingsStore store(dir / "settings.json");
  // This is valid JSON with one value of the wrong type. Only text that cannot be parsed earns a
  // ".bad" copy.
  WriteText(store.Path(), R"({"ShowLegend": "no"})");
  store.Save(AppSettings{});
  EXPECT_FALSE(std::filesystem::exists(store.Path() + ".bad"));
}

TEST(SettingsStore, FailedSaveIsQuietAndKeepsTheOldFile) {
  TempFolder dir;
  const SettingsStore store(dir / "settings.json");
  AppSettings old;
  old.AppLocale = "en";
  store.Save(old);
  const std::string before = ReadText(store.Path());
  AppSettings next;
  next.AppLocale = "zh";

  // The temporary name taken by a folder: the write cannot start.
  std::filesystem::create_directory(store.Path() + ".tmp");
  // The entry inside keeps the folder from being removed by a plain delete, which works on empty
  // folders only.
  std::filesystem::create_directory(store.Path() + ".tmp/keep");
  EXPECT_NO_THROW(store.Save(next));
  EXPECT_EQ(ReadText(store.Path()), before);
  // Cleared away so that the next failure comes from the folder permissions and not from this
  // obstacle.
  std::filesystem::remove_all(store.Path() + ".tmp");

  // A read-only folder (the superuser writes anyway, so that case cannot be shown then).
  if (::geteuid() != 0) {
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_NO_THROW(store.Save(next));
    // Write permission has to come back before the end, or the temporary folder could not be
    // emptied.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadText(store.Path()), before);
    EXPECT_FALSE(std::filesystem::exists(store.Path() + ".tmp"));
  }

  // A folder that cannot be made because a file is in its place.
  WriteText(dir / "blocker", "x");
  EXPECT_NO_THROW(SettingsStore(dir / "blocker/app/settings.json").Save(next));
}

TEST(SettingsStore, ResetKeepsIdentityAndConsentBookkeeping) {
  TempFolder dir;
  const SettingsStore store(dir / "settings.json");
  store.Save(EveryMemberChanged());
  // The callback supplies the locale for the fresh record. SendErrorInfo returns to its default
  // although the agreed EULA version is kept, and the result is both returned and saved.
  const AppSettings reset = store.Reset([] { return std::string("en"); });
  AppSettings expected;
  expected.AppLocale = "en";
  expected.ClientId = "0123456789abcdef0123456789abcdef";
  expected.AgreedEulaVersion = "2.0.0";
  expected.LastNoticeVersion = "1.9.0";
  EXPECT_EQ(reset, expected);
  EXPECT_EQ(store.Load(), expected);
}

TEST(SettingsStore, ToStringListsMembersInOrder) {
  const std::string text = AppSettings{}.ToString();
  EXPECT_TRUE(text.starts_with("AppSettings { SchemaVersion = 2, ConsiderRowGaps = True,")) << text;
  // An unset WorkDirBase prints as nothing between the equals sign and the comma.
  EXPECT_NE(text.find("WorkDirBase = , AppLocale = ja,"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("ShowSettings = False }")) << text;
}

TEST(SettingsStore, AFolderUnderTheSettingsNameIsLeftAlone) {
  TempFolder dir;
  const SettingsStore store(dir / "settings.json");
  // A folder cannot be read as settings, but it is not an unparseable file either, so Save must
  // neither move it aside nor replace it.
  std::filesystem::create_directory(store.Path());
  EXPECT_EQ(store.Load(), AppSettings{});
  store.Save(AppSettings{});
  EXPECT_TRUE(std::filesystem::is_directory(store.Path()));
  EXPECT_FALSE(std::filesystem::exists(store.Path() + ".bad"));
  EXPECT_FALSE(std::filesystem::exists(store.Path() + ".tmp"));
}
