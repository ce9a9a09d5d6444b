/*
 * Checks how session records get to disk and back: finding a result folder from an id, saving in
 * one step or two, and reading what is there. The tests work in their own TempFolder and look at
 * the names, modes and bytes left in it as well as at return values. Save writes a record as it is
 * and throws on failure; RecipeWriter::TrySave stamps it first and swallows file-system errors,
 * though not a bad id. BeginSave and RecipeWriter::TryFinish split one save in two, and nothing
 * shows in the folder in between. Two tests change process-wide settings (the file-size limit and
 * the error log) and set them again before their final checks.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/ResultFolder.h"
#include "Ruvex.UseCase/Platform/AtomicFileWriter.h"
#include "Ruvex.UseCase/Sessions/RecipeWriter.h"
#include "Ruvex.UseCase/Sessions/SessionFile.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/tests/Sessions/SessionSamples.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using Ruvex::Core::Common::ArgumentException;
using Ruvex::Core::Common::ResultFolder;
using Testing::ReadText;
using Testing::TempFolder;
using Testing::WriteText;
namespace fs = std::filesystem;

namespace {

SessionRecord RecordWithId(const std::string& id) {
  SessionRecord record;
  record.Id = id;
  record.Kind = ComparisonKind::Workbook;
  return record;
}

// Sorted because directory_iterator promises no order. Every entry counts, hidden ones too, so a
// leftover temporary file makes a comparison of names fail.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Masks off the file-type bits that stat returns with the permissions: a folder with st_mode
// 040700 gives 0700.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// The moment of saving is the one thing two saves of a record may differ in.
std::string WithoutSaveTime(const std::string& text) {
  // Blanks the quoted value and leaves the key, so a record that lacks the property still differs
  // from one that has it. Other times, such as SrcAModifiedUtc, stay in the comparison.
  return std::regex_replace(text, std::regex(R"("SavedAtUtc":"[^"]*")"), R"("SavedAtUtc":"")");
}

}  // namespace

TEST(SessionRepository, FindsTheLatestResultFolderOfAnId) {
  TempFolder root;
  // Three folders belong to 3kq9, and the newest by name is neither the first nor the last one
  // made, so creation order cannot give the right answer. The rest must not match: another id, a
  // time part that is too short, no time at all, and a longer id that merely begins with 3kq9.
  for (const char* name : {"20250101-120000-000-3kq9", "20250301-120000-000-3kq9", "20250201-120000-000-3kq9",
                           "20250401-120000-000-bcdf", "20250501-1200-3kq9", "logs-3kq9", "20250601-120000-3kq9abcd"})
    fs::create_directory(root / name);
  // The latest name of all; it would win if the search did not insist on a folder.
  WriteText(root / "20251201-120000-000-3kq9", "a file, not a folder");
  const SessionRepository repository(root.Path());
  EXPECT_EQ(repository.FindResultDir("3kq9"), root / "20250301-120000-000-3kq9");
  // A sub-session id is looked up by its parent part, so 3kq9-ob leads to the folder of 3kq9.
  EXPECT_EQ(repository.FindResultDir("3kq9-ob"), root / "20250301-120000-000-3kq9");
  EXPECT_FALSE(repository.FindResultDir("zzzz"));
  // Ids of the wrong form (upper case, too short, unknown suffix, path parts, wildcard, empty)
  // give no folder instead of an exception, unlike in Save.
  for (const char* id : {"3KQ9", "3kq", "3kq9-oc", "../3kq9", "*", ""})
    EXPECT_FALSE(repository.FindResultDir(id)) << id;
  // A root that does not exist yet counts as holding no results; it is not an error.
  EXPECT_FALSE(SessionRepository(root / "missing").FindResultDir("3kq9"));
}

TEST(SessionRepository, FolderNamesGiveTheirIds) {
  // Two forms are accepted: date, time, a three-digit part and a four-character id, or date, time
  // and an eight-character id. Letter case matters, and the date must exist: 20250132 has eight
  // digits but January has no 32nd day.
  const struct {
    const char* name;
    std::optional<std::string> id;
  } cases[] = {
      {"20250131-142501-007-3kq9", "3kq9"},
      {"20250131-142501-3fa2b4c1", "3fa2b4c1"},
      {"20250131-142501-3FA2B4C1", std::nullopt},
      {"20250132-142501-007-3kq9", std::nullopt},
      {"logs", std::nullopt},
      {"logs-3kq9", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SessionRepository::ComparisonIdOfFolderName(c.name), c.id) << c.name;
}

TEST(SessionRepository, RecordFileNamesComeOnlyFromKnownSuffixes) {
  EXPECT_EQ(SessionRepository::RecordFileNameOf(std::nullopt), "session.json");
  EXPECT_EQ(SessionRepository::RecordFileNameOf("oa"), "session-oa.json");
  EXPECT_EQ(SessionRepository::RecordFileNameOf("ob"), "session-ob.json");
  // An empty suffix is not the same as no suffix: nullopt names the parent's file, while "" throws
  // like any unknown text.
  for (const char* suffix : {"oc", "../x", ""})
    EXPECT_THROW(SessionRepository::RecordFileNameOf(std::string(suffix)), ArgumentException) << suffix;
}

TEST(SessionRepository, SaveMakesTheResultFolderAndWritesPrivately) {
  TempFolder root;
  // Neither "work" nor "root" below it exists yet, so Save has to make the whole path.
  const SessionRepository repository(root / "work/root");
  const SessionRecord record = Testing::FullSessionRecord();
  repository.Save(record);

  // The folder's name contains a time the test does not know, so it is found again through the id.
  const auto folder = repository.FindResultDir("3kq9");
  ASSERT_TRUE(folder);
  EXPECT_EQ(ResultFolder::IdOfPath(*folder), "3kq9");
  EXPECT_EQ(NamesIn(*folder), std::vector<std::string>{"session.json"});
  // Owner-only modes on both levels: other users can neither list the folder nor read the record.
  EXPECT_EQ(ModeOf(*folder), 0700u);
  EXPECT_EQ(ModeOf(*folder + "/session.json"), 0600u);
  EXPECT_EQ(ReadText(*folder + "/session.json"), SessionFile::ToText(record));  // as it is, not stamped

  // Sub-sessions go into the parent's folder under their own names.
  repository.Save(RecordWithId("3kq9-oa"));
  repository.Save(RecordWithId("3kq9-ob"));
  // In byte order '-' (0x2D) comes before '.' (0x2E), which puts the sub-sessions ahead of
  // session.json.
  EXPECT_EQ(NamesIn(*folder), (std::vector<std::string>{"session-oa.json", "session-ob.json", "session.json"}));
  EXPECT_EQ(SessionRepository::TryRead(*folder + "/session-oa.json")->Id, "3kq9-oa");

  // Given a folder, TryReadRecipe returns the parent's record even with two sub-session files
  // beside it.
  const auto read = SessionRepository::TryReadRecipe(*folder);
  ASSERT_TRUE(read);
  EXPECT_EQ(SessionFile::ToText(*read), SessionFile::ToText(record));
}

TEST(SessionRepository, SaveIntoAGivenFolderReplacesTheRecordWhole) {
  TempFolder root;
  const SessionRepository repository(root / "work");
  const std::string folder = root / "elsewhere/out";
  // The given folder and its parent are both missing here, and Save makes them.
  repository.Save(RecordWithId("bcdf"), folder);
  SessionRecord second = RecordWithId("bcdf");
  second.Summary = "second";
  repository.Save(second, folder);
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"session.json"});  // no temporary file left
  EXPECT_EQ(SessionRepository::TryReadRecipe(folder)->Summary, "second");
  // With a folder given, the repository's own root is not used and so not created.
  EXPECT_FALSE(fs::exists(root / "work"));
}

TEST(SessionRepository, SaveChecksTheIdBeforeTouchingTheDisk) {
  TempFolder root;
  const SessionRepository repository(root / "work");
  // Upper case, one character too many, a path that climbs out of the root, and no id at all. The
  // missing id appears in the message as an empty text between the quotes.
  for (const std::optional<std::string>& id : {std::optional<std::string>("3KQ9"), std::optional<std::string>("3kq9x"),
                                               std::optional<std::string>("../../x"), std::optional<std::string>()}) {
    SessionRecord record = RecordWithId("");
    record.Id = id;
    try {
      repository.Save(record);
      // Reached only when Save accepts the id; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << id.value_or("(none)");
    } catch (const ArgumentException& e) {
      EXPECT_EQ(e.ParamName(), "record");
      EXPECT_EQ(e.Message(), "比較ID の形ではありません: '" + id.value_or("") + "'");
    }
    // TrySave swallows file-system failures only. A malformed id is the caller's mistake and still
    // comes through.
    EXPECT_THROW(RecipeWriter::TrySave(repository, record), ArgumentException);
  }
  // The root was missing at the start, so its absence now shows that all four ids were refused
  // before any folder was made.
  EXPECT_FALSE(fs::exists(root / "work"));
}

TEST(SessionRepository, AnInterruptedWriteKeepsTheOlderRecord) {
  TempFolder root;
  const SessionRepository repository(root.Path());
  const std::string folder = root / "out";
  repository.Save(RecordWithId("bcdf"), folder);
  const std::string before = ReadText(folder + "/session.json");

  // A file-size limit makes the write fail part of the way through.
  SessionRecord big = Testing::FullSessionRecord();
  big.Id = "bcdf";
  // The values of 200 rows alone come to more than 14,000 characters, well over the 10,000-byte
  // limit set below, so the write cannot finish.
  big.Rows = std::make_shared<const std::vector<ComparisonRow>>(200, Testing::TwoWayCellRow());
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error code, which can then surface as std::system_error.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary process may
  // raise the soft one again afterwards.
  small.rlim_cur = 10000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // EXPECT and not ASSERT: an early return here would leave the small limit and the ignored signal
  // in force for later tests.
  EXPECT_THROW(repository.Save(big, folder), std::system_error);
  RecipeWriter::TrySave(repository, big, folder);  // swallowed
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  // Two things must hold after the failures: no partial file lies beside the record, and the
  // earlier record is unchanged to the byte.
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"session.json"});
  EXPECT_EQ(ReadText(folder + "/session.json"), before);
}

TEST(SessionRepository, UncommittedFilesLeaveNothingBehind) {
  TempFolder root;
  WriteText(root / "session.json", "old");
  {
    // The inner block destroys the writer while its content is still uncommitted, so its
    // destructor must drop the new text and leave session.json alone.
    Platform::AtomicFileWriter file(root / "session.json", 0600);
    file.Write("new, but never finished");
    // Unnamed while written: a process killed now leaves nothing either.
    EXPECT_EQ(NamesIn(root.Path()), std::vector<std::string>{"session.json"});
  }
  EXPECT_EQ(NamesIn(root.Path()), std::vector<std::string>{"session.json"});
  EXPECT_EQ(ReadText(root / "session.json"), "old");
}

TEST(SessionRepository, TryReadGivesNoRecordForWhatIsNoRecord) {
  TempFolder root;
  fs::create_directory(root / "folder.json");
  // Well-formed JSON, but no object: it has to give no record, just like the cut-off text below.
  WriteText(root / "null.json", "null");
  WriteText(root / "broken.json", R"({"Id":"3kq9","Kind":"Workbook","Opt)");
  // A leading byte-order mark is accepted on reading, although saved files begin directly with the
  // brace. The hex escape ends at '{', which is no hex digit.
  WriteText(root / "bom.json", "\xEF\xBB\xBF{\"Id\":\"3kq9\",\"Kind\":\"Tree\",\"Options\":null}");
  EXPECT_FALSE(SessionRepository::TryRead(root / "folder.json"));
  EXPECT_FALSE(SessionRepository::TryRead(root / "missing.json"));
  EXPECT_FALSE(SessionRepository::TryRead(root / "null.json"));
  EXPECT_FALSE(SessionRepository::TryRead(root / "broken.json"));
  EXPECT_EQ(SessionRepository::TryRead(root / "bom.json")->Kind, ComparisonKind::Tree);
  EXPECT_FALSE(SessionRepository::TryReadRecipe(root / "nowhere"));
}

TEST(RecipeWriter, StampsAndSwallowsFileSystemFailures) {
  TempFolder root;
  const SessionRepository repository(root.Path());
  SessionRecord record = RecordWithId("3kq9");
  // The record has only an id and a kind. TrySave adds the format version and the time of saving,
  // which Save would not do.
  RecipeWriter::TrySave(repository, record, root / "out");
  const auto saved = SessionRepository::TryReadRecipe(root / "out");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->FormatVersion, 2);
  EXPECT_GT(saved->SavedAtUtc, SessionRecord::MinTime());

  // The comparison goes on, but the local error log says why its record is missing.
  const std::string logs = root / "logs";
  Telemetry::ErrorReporting::Configure(std::nullopt, nullptr, "cli", logs);
  // A plain file where a folder is needed makes creating anything below it fail, whatever rights
  // the test runs with.
  WriteText(root / "file", "in the way");
  // Shows that this path really fails, so the quiet calls below are proven to swallow something.
  // This direct Save adds no log entry.
  EXPECT_THROW(repository.Save(record, root / "file/out"), std::system_error);
  EXPECT_NO_THROW(RecipeWriter::TrySave(repository, record, root / "file/out"));
  // The same obstacle without a given folder: here the repository's root is the file, and making
  // its own result folder fails.
  EXPECT_NO_THROW(RecipeWriter::TrySave(SessionRepository(root / "file"), record));
  // The settings belong to the whole process, so they are replaced before the test ends; otherwise
  // later tests would go on logging into this folder.
  Telemetry::ErrorReporting::Configure(std::nullopt, nullptr, "app");
  const std::string log = ReadText(logs + "/ruvex.log");
  std::size_t entries = 0;
  // Counts one entry for each failed TrySave, hence 2. The search resumes one character past the
  // last hit so that it moves on.
  for (std::size_t at = log.find("tag=Session.Save"); at != std::string::npos;
       at = log.find("tag=Session.Save", at + 1))
    ++entries;
  EXPECT_EQ(entries, 2u) << log;
}

TEST(SessionRepository, EveryKindOfRecordComesBackFromItsFile) {
  TempFolder root;
  WriteText(root / "a.xlsx", "A");
  const SessionRepository repository(root / "work");
  const SessionRecord full = Testing::FullSessionRecord();

  // The parents b005 and b006 come before their sub-sessions, so b006-oa and b005-ob are saved
  // into folders that already exist.
  const struct {
    ComparisonKind kind;
    const char* id;
  } cases[] = {
      {ComparisonKind::Sheet, "b001"},       {ComparisonKind::Workbook, "b002"},  {ComparisonKind::Folder, "b003"},
      {ComparisonKind::Tree, "b004"},        {ComparisonKind::Workbook3, "b005"}, {ComparisonKind::Sheet3, "b006"},
      {ComparisonKind::Folder3, "b007"},     {ComparisonKind::Tree3, "b008"},     {ComparisonKind::Sheet, "b006-oa"},
      {ComparisonKind::Workbook, "b005-ob"},
  };
  for (const auto& c : cases) {
    SessionRecord record = full;
    record.Id = c.id;
    record.Kind = c.kind;
    record.SrcA = root / "a.xlsx";  // stamped with a real modification time
    const bool folderKind = c.kind == ComparisonKind::Folder || c.kind == ComparisonKind::Tree ||
                            c.kind == ComparisonKind::Folder3 || c.kind == ComparisonKind::Tree3;
    // A record keeps the contents that suit its kind: folder kinds keep Container and get an
    // empty, non-null Sheets list, while the others keep Sheets and have no Container.
    if (folderKind)
      record.Sheets = std::make_shared<const std::vector<SheetSnapshot>>();
    else
      record.Container = nullptr;
    // Stamped once and then passed to Save. TrySave would stamp it again with another time, and
    // the bytes could not match the expected text.
    const SessionRecord stamped = record.Stamped();
    repository.Save(stamped);

    const std::string id = c.id;
    const auto folder = repository.FindResultDir(id);
    ASSERT_TRUE(folder) << id;
    // "b006-oa" has its hyphen at 4, so substr(5) gives "oa" and the file is session-oa.json;
    // "b001" has none and gives session.json.
    const auto hyphen = id.find('-');
    const std::string file = *folder + "/" +
                             SessionRepository::RecordFileNameOf(
                                 hyphen == std::string::npos ? std::nullopt : std::optional(id.substr(hyphen + 1)));
    const std::string bytes = ReadText(file);
    EXPECT_EQ(bytes, SessionFile::ToText(stamped)) << id;
    EXPECT_TRUE(bytes.starts_with(R"({"FormatVersion":2,"Id":")")) << id;  // no byte-order mark
    // The whole record is one line, without even a newline at the end.
    EXPECT_EQ(bytes.find('\n'), std::string::npos) << id;

    const auto read = SessionRepository::TryRead(file);
    ASSERT_TRUE(read) << id;
    // Writing the record just read must give the same bytes, so no property is lost or altered by
    // the round trip.
    EXPECT_EQ(SessionFile::ToText(*read), bytes) << id;
    EXPECT_EQ(read->Kind, c.kind) << id;
    EXPECT_EQ(read->SavedAtUtc, stamped.SavedAtUtc) << id;
    EXPECT_EQ(read->SrcAModifiedUtc, SessionRecord::LastWriteUtc(root / "a.xlsx")) << id;
    EXPECT_TRUE(read->IsComplete() && read->IsCurrentFormat()) << id;
  }
  // Sub-sessions sit beside their parent's record.
  EXPECT_EQ(NamesIn(*repository.FindResultDir("b006")), (std::vector<std::string>{"session-oa.json", "session.json"}));
}

TEST(SessionRepository, RefusedFilesGiveNoRecord) {
  TempFolder root;
  // All are well-formed JSON, refused for their content: Id, Kind or Options is missing, a number
  // is given as text, an anti-pin names neither side, or an index is negative. One such value
  // refuses the whole record.
  const char* refused[] = {
      R"({"Kind":"Workbook","Options":null})",
      R"({"Id":"3kq9","Options":null})",
      R"({"Id":"3kq9","Kind":"Workbook"})",
      R"({"FormatVersion":"2","Id":"3kq9","Kind":"Workbook","Options":null})",
      R"({"Id":"3kq9","Kind":"Workbook","Options":{"MaxRcIterations":"10"}})",
      R"({"Id":"3kq9","Kind":"Workbook","Options":{"RowAntiPins":[{"A":null,"B":null}]}})",
      R"({"Id":"3kq9","Kind":"Workbook","Options":{"ColumnAntiPins":[{"A":-2,"B":1}]}})",
  };
  for (const char* text : refused) {
    WriteText(root / "session.json", text);
    EXPECT_FALSE(SessionRepository::TryReadRecipe(root.Path())) << text;
  }
  // The counterpart to the refused anti-pin: one null side is allowed as long as the other has an
  // index.
  WriteText(root / "session.json", R"({"Id":"3kq9","Kind":"Workbook","Options":{"RowAntiPins":[{"A":3,"B":null}]}})");
  EXPECT_TRUE(SessionRepository::TryReadRecipe(root.Path()));
}

TEST(PendingRecord, WritesTheBytesOfARecordSavedInOneStep) {
  TempFolder root;
  WriteText(root / "a.xlsx", "A");
  const SessionRepository repository(root / "work");
  const auto manyRows = std::make_shared<const std::vector<ComparisonRow>>(3000, Testing::TwoWayCellRow());
  const struct {
    const char* id;
    ComparisonKind kind;
    bool manyRows;  // a head of several write chunks
  } cases[] = {
      {"b001", ComparisonKind::Workbook, false},
      {"b002", ComparisonKind::Workbook, true},
      {"b003-oa", ComparisonKind::Sheet, false},
  };
  for (const auto& c : cases) {
    SessionRecord record = Testing::FullSessionRecord();
    record.Id = c.id;
    record.Kind = c.kind;
    record.SrcA = root / "a.xlsx";
    record.Container = nullptr;
    if (c.manyRows) record.Rows = manyRows;
    const std::vector<std::string> painted = {root / "【b】【A】a.xlsx", root / "【b】【B】b.xlsx"};
    const std::string report = root / "【b】report.xlsx";

    const std::string once = root / (std::string(c.id) + "-once");
    const std::string twice = root / (std::string(c.id) + "-twice");
    // Made by hand because BeginSave does not create its folder; the one-step save makes its own.
    fs::create_directory(twice);
    // The sample already has output paths and a report path. The one-step copy gets the final
    // values here, and the two-step save must replace the sample's values with those passed to
    // TryFinish.
    SessionRecord whole = record;
    whole.OutputPaths = std::make_shared<const std::vector<std::string>>(painted);
    whole.ReportPath = report;
    RecipeWriter::TrySave(repository, whole, once);
    const auto pending = SessionRepository::BeginSave(record, twice);
    // Nothing shows before the record is finished.
    EXPECT_TRUE(NamesIn(twice).empty()) << c.id;
    RecipeWriter::TryFinish(*pending, painted, report);

    const auto names = NamesIn(twice);
    // ASSERT because names[0] is read below and an empty list would be read out of bounds.
    ASSERT_EQ(names.size(), 1u) << c.id;
    EXPECT_EQ(names, NamesIn(once)) << c.id;
    // Each way stamps at its own moment, so that time is blanked; everything else must be equal to
    // the byte.
    EXPECT_EQ(WithoutSaveTime(ReadText(twice + "/" + names[0])), WithoutSaveTime(ReadText(once + "/" + names[0])))
        << c.id;
  }
}

TEST(PendingRecord, AnUnfinishedRecordLeavesTheOldOneAndBadSavesAreRefusedFirst) {
  TempFolder root;
  WriteText(root / "session.json", "old");
  SessionRecord record = Testing::FullSessionRecord();
  record.Id = "bcdf";
  // reset() destroys the pending record without finishing it, which must discard what was written
  // so far.
  SessionRepository::BeginSave(record, root.Path()).reset();
  EXPECT_EQ(NamesIn(root.Path()), std::vector<std::string>{"session.json"});
  EXPECT_EQ(ReadText(root / "session.json"), "old");

  // The folder is not made: a record begun early needs its result folder.
  EXPECT_THROW(SessionRepository::BeginSave(record, root / "missing"), std::system_error);
  EXPECT_FALSE(fs::exists(root / "missing"));
  record.Id = "not an id";
  // The folder exists this time, so only the id can be the cause, and nothing new may be left in
  // it.
  EXPECT_THROW(SessionRepository::BeginSave(record, root.Path()), Ruvex::Core::Common::ArgumentException);
  EXPECT_EQ(NamesIn(root.Path()), std::vector<std::string>{"session.json"});
}
