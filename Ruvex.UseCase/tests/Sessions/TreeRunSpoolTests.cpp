/*
 * Checks that a tree comparison streamed through TreeRunSpool ends in the same record, texts, log
 * and report as one kept whole in memory. A fixture tree is built on disk and listed, then run
 * twice into the same output folder: first without a stream for the reference, then with callbacks
 * that feed the spools. The reference report has to be read before the folder is removed for the
 * second run. Further tests cover a tree without differences and a spool whose folder does not
 * exist, where the failure must wait until the record is saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <system_error>

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeRunSpool.h"
#include "Ruvex.UseCase/Sessions/ComparisonRows.h"
#include "Ruvex.UseCase/Sessions/SessionFile.h"
#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace fs = std::filesystem;
using namespace Ruvex::UseCase;
using Ruvex::UseCase::Testing::TempFolder;

namespace {

// RUVEX_FIXTURES_DIR is a string macro set by the build; the path is relative to it.
std::string TreeSpoolFixture(const std::string& path) { return std::string(RUVEX_FIXTURES_DIR) + "/" + path; }

// Changed, unreadable, renamed, one-sided and identical pairs over nested
// levels: the flat folder fixtures at the top, the tree fixtures below, a
// changed pair three levels down, an A-only and a B-only subtree, A's "y" unreadable
// (mirrored from B) and a B-only folder that cannot be listed.
struct TreeSpoolFixtureTree {
  std::string A, B;
  // The run compares these listings, while the texts and rows are given the path strings A and B.
  // The listings can therefore call a folder unreadable that is readable on disk, with no need to
  // change permissions.
  DirInfo::Ptr DirA, DirB;
};

// Both fixture sets are merged into the same two roots. No overwrite option is given, so a file
// present in both sets at the same path would make the copy throw. The listings come last because
// they must see the finished tree.
TreeSpoolFixtureTree MakeTreeSpoolFixture(const TempFolder& dir) {
  TreeSpoolFixtureTree tree{dir / "A", dir / "B", nullptr, nullptr};
  const auto copy = fs::copy_options::recursive;
  fs::copy(TreeSpoolFixture("folders/A"), tree.A, copy);
  fs::copy(TreeSpoolFixture("folders/B"), tree.B, copy);
  fs::copy(TreeSpoolFixture("tree/A"), tree.A, copy);
  fs::copy(TreeSpoolFixture("tree/B"), tree.B, copy);
  // copy_file does not create folders, so x/x1 must already have come with the tree fixtures on
  // both sides.
  fs::copy_file(TreeSpoolFixture("folders/A/Book.xlsx"), tree.A + "/x/x1/Book.xlsx");
  fs::copy_file(TreeSpoolFixture("folders/B/Book.xlsx"), tree.B + "/x/x1/Book.xlsx");
  // The names differ between the sides, which puts a renamed pair below the top level as well.
  fs::copy_file(TreeSpoolFixture("folders/A/Sales 2024.xlsx"), tree.A + "/x/Sales 2024.xlsx");
  fs::copy_file(TreeSpoolFixture("folders/B/Sales 2025.xlsx"), tree.B + "/x/Sales 2025.xlsx");
  // Two levels deep on side A, so a one-sided folder with a subfolder of its own is walked too.
  fs::create_directories(tree.A + "/archive/old");
  fs::copy_file(TreeSpoolFixture("folders/A/Same.xlsx"), tree.A + "/archive/Same.xlsx");
  fs::copy_file(TreeSpoolFixture("folders/A/Book.xlsx"), tree.A + "/archive/old/Book.xlsx");
  fs::create_directory(tree.B + "/lost");
  const auto a = TreeComparisonRunner::Enumerate(tree.A, 0);
  const auto b = TreeComparisonRunner::Enumerate(tree.B, 0);
  // Rebuilds the top folder with the same path and files, but with the named direct subfolder
  // swapped for an unreadable one at the same path. Deeper folders are not searched. The swap is
  // made in a local list, so the listing passed in stays as it was.
  const auto replaced = [](const DirInfo& top, const std::string& name) {
    std::vector<DirInfo::Ptr> subs = top.Subdirs();
    for (auto& sub : subs)
      if (fs::path(sub->Path()).filename() == name) sub = DirInfo::MakeUnreadable(sub->Path());
    return std::make_shared<DirInfo>(top.Path(), top.Files(), subs);
  };
  // One replacement per side: "y" is unreadable in A, and "lost" is unreadable in B.
  tree.DirA = replaced(*a, "y");
  tree.DirB = replaced(*b, "lost");
  return tree;
}

struct TreeSpoolRun {
  TreeComparisonResult Result;
  std::vector<std::string> Log;
};

// Both kinds of run go through here, so the stream is the one thing that differs between them. An
// empty stream keeps the comparison in the result. The context is built anew for each run, and the
// log is gathered in the order in which the entries arrive.
TreeSpoolRun RunTreeSpoolFixture(const TreeSpoolFixtureTree& tree, const std::string& out, const RunStream& stream) {
  TreeComparisonContext context(tree.DirA, tree.DirB, {});
  TreeSpoolRun run;
  run.Result = TreeComparisonRunner::Execute(&context, out,
                                             {.Colors = &Ruvex::Excel::PaintColors::Default(),
                                              .Log = [&](const LogEntry& entry) { run.Log.push_back(entry.Text); },
                                              .Stream = stream});
  return run;
}

// The facts shared by the reference record and the streamed one. The reference then gets its
// container, rows and output paths set by hand; the streamed one is left like this, as the spool
// supplies those parts.
SessionRecord TreeSpoolRecord() {
  SessionRecord record;
  record.Id = "bcd9";
  record.Origin = "cli";
  record.Kind = ComparisonKind::Tree;
  record.Options = Ruvex::Core::Comparison::ComparisonOptions{};
  record.SrcA = "/a";
  record.SrcB = "/b";
  return record;
}

// With a null spool the entries come from the record itself, otherwise from the spool. Comparing
// the two texts compares the two sources.
std::string TreeSpoolRecordText(const SessionRecord& record, SessionEntrySpool* spooled) {
  return JsonText([&](JsonWriter& out) { SessionFile::Write(out, record, spooled); });
}

// Every part of a report workbook but its properties, with the time of the run
// (a date serial) left out.
std::map<std::string, std::string> TreeSpoolReportParts(const std::string& path) {
  // Matches a five-digit number starting with 4 that has a fraction, such as <v>45658.5</v>, noon
  // on 1 January 2025. Whole numbers stay and are compared. The range 40000 to 49999 covers dates
  // from July 2009 to November 2036; a run outside it would leave its time in the parts.
  static const std::regex time(R"(<v>4[0-9]{4}\.[0-9]+</v>)");
  std::ifstream in(path, std::ios::binary);
  // Read in binary mode, since newline translation on some platforms would damage the archive.
  auto bytes =
      std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const auto zip = Ruvex::Excel::Formats::ZipArchive::FromBytes(bytes);
  std::map<std::string, std::string> parts;
  for (const auto& entry : zip->Entries())
    if (!entry.Name.starts_with("docProps/"))
      parts[entry.Name] = std::regex_replace(zip->ReadAll(entry, 1 << 26), time, "<v>T</v>");
  return parts;
}

}  // namespace

// A streamed tree run keeps no pair, and the record, the texts in every form,
// the log and the report built as it goes are those of the whole comparison,
// byte for byte.
TEST(TreeRunSpool, AStreamedTreeRunGivesTheRecordTextsLogAndReportOfTheWholeComparison) {
  // Set before the first run, so that the log, the report and the rendered texts are all made in
  // one language.
  Ruvex::Localization::Loc::SetLanguage("en");
  TempFolder dir;
  const auto tree = MakeTreeSpoolFixture(dir);
  // Both runs write to this same path, otherwise their report paths could not be equal. The last
  // part of the name matches the id in TreeSpoolRecord.
  const std::string out = dir / "20260102-030405-006-bcd9";
  const auto whole = RunTreeSpoolFixture(tree, out, {});
  const auto comparison = std::make_shared<const Ruvex::Core::Comparison::TreeComparison>(whole.Result.Comparison);
  // Guards the fixture: a changed number of folder pairs stops the test here, before the
  // comparisons below lose their meaning.
  ASSERT_EQ(comparison->DirPairs.size(), 6u);
  auto record = TreeSpoolRecord();
  // The reference record takes everything from the comparison in memory. The spool has to
  // reproduce these three parts from the callbacks alone.
  record.Container = std::make_shared<const ContainerSnapshot>(SnapshotBuilder::BuildTree(*comparison));
  record.Rows = std::make_shared<const std::vector<ComparisonRow>>(
      Sessions::ComparisonRows::For(ComparisonKind::Tree, comparison, std::nullopt, tree.A, tree.B));
  record.OutputPaths = std::make_shared<const std::vector<std::string>>(whole.Result.OutputPaths);
  const std::string expected = TreeSpoolRecordText(record, nullptr);
  // Equality alone would also hold if a kind of pair were missing from both records, so the
  // reference must first be shown to contain every state.
  for (const char* state : {"\"state\":\"error\"", "\"state\":\"onlyA\"", "\"state\":\"onlyB\"",
                            "\"state\":\"changed\"", "\"state\":\"same\""})
    EXPECT_NE(expected.find(state), std::string::npos) << state;
  ASSERT_TRUE(whole.Result.ReportPath);
  // Read into memory now, because the output folder is removed before the streamed run.
  const auto report = TreeSpoolReportParts(*whole.Result.ReportPath);

  using Kind = TreeRunSpool::TextForm::Kind;
  const std::optional<std::string> note("(note)");
  // Pairs the settings given to a spool with the text the renderer makes from the whole comparison
  // for the same settings.
  struct Form {
    TreeRunSpool::TextForm Text;
    std::string Expected;
  };
  // The first flag of a form matches the renderer's first flag. The second and third are set alike
  // in each form and match the renderer's second. Only one full text carries the note; the
  // name-status renderer takes none.
  const std::vector<Form> forms{
      {{Kind::Full, false, false, false, tree.A, tree.B, std::nullopt},
       TwoWayCliText::RenderTree(*comparison, tree.A, tree.B, false, false, std::nullopt)},
      {{Kind::Full, true, false, false, tree.A, tree.B, std::nullopt},
       TwoWayCliText::RenderTree(*comparison, tree.A, tree.B, true, false, std::nullopt)},
      {{Kind::Full, false, true, true, tree.A, tree.B, note},
       TwoWayCliText::RenderTree(*comparison, tree.A, tree.B, false, true, note)},
      {{Kind::NameStatus, false, false, false, tree.A, tree.B, std::nullopt},
       TwoWayCliText::RenderTreeNameStatus(*comparison, tree.A, tree.B, false, false)},
      {{Kind::NameStatus, true, true, true, tree.A, tree.B, std::nullopt},
       TwoWayCliText::RenderTreeNameStatus(*comparison, tree.A, tree.B, true, true)},
  };
  // One streamed run feeds a spool per text form; the first keeps the record.
  fs::remove_all(out);
  std::vector<std::unique_ptr<TreeRunSpool>> spools;
  // The argument spools.empty() is evaluated before push_back adds the element, so it is true for
  // the first spool and false for the other four.
  for (const auto& form : forms)
    spools.push_back(std::make_unique<TreeRunSpool>(dir.Path(), spools.empty(), form.Text));
  // Must outlive the run, as the fan-out callbacks below refer to these streams by reference.
  std::vector<RunStream> streams;
  for (auto& spool : spools) streams.push_back(spool->Stream());
  // Passes each callback on to all the streams in turn, so every spool sees the same walk in the
  // same order and one run is enough for five text forms.
  RunStream fanned;
  fanned.PairDone = [&](const Ruvex::Core::Comparison::BookPairComparison& pair) {
    for (auto& s : streams) s.PairDone(pair);
  };
  // Goes to the first spool alone, the one that keeps a record. The others are checked by their
  // text and mark, and the renderers they are compared with are given no output paths.
  fanned.OutputWritten = streams.front().OutputWritten;
  fanned.LevelBegun = [&](const Ruvex::Core::Comparison::DirPairComparison* d) {
    for (auto& s : streams) s.LevelBegun(d);
  };
  fanned.LevelPairsDone = [&] {
    for (auto& s : streams) s.LevelPairsDone();
  };
  fanned.LevelDone = [&] {
    for (auto& s : streams) s.LevelDone();
  };
  const auto streamed = RunTreeSpoolFixture(tree, out, fanned);
  // The pairs and output paths went to the stream, so the result must hold none of them.
  EXPECT_TRUE(streamed.Result.Comparison.BookPairs.empty());
  EXPECT_TRUE(streamed.Result.Comparison.DirPairs.empty());
  EXPECT_TRUE(streamed.Result.OutputPaths.empty());
  EXPECT_EQ(streamed.Log, whole.Log);
  // The reference path is known to be set, so equality also proves that the streamed one can be
  // dereferenced below.
  ASSERT_EQ(streamed.Result.ReportPath, whole.Result.ReportPath);
  const auto streamedReport = TreeSpoolReportParts(*streamed.Result.ReportPath);
  // Equal sizes, together with finding every reference part by name below, rule out extra parts in
  // the streamed report.
  ASSERT_EQ(streamedReport.size(), report.size());
  for (const auto& [name, part] : report) {
    const auto it = streamedReport.find(name);
    EXPECT_TRUE(it != streamedReport.end() && it->second == part) << name;
  }
  // Stops the test on a null record, which the next lines would dereference.
  ASSERT_TRUE(spools.front()->Record());
  EXPECT_FALSE(spools.front()->Record()->Failed());
  // The record passed in has no container, rows or output paths; whatever the text shows of them
  // comes from the spool.
  EXPECT_EQ(TreeSpoolRecordText(TreeSpoolRecord(), spools.front()->Record()), expected);
  // The spools can be read again: saving twice gives the same record.
  EXPECT_EQ(TreeSpoolRecordText(TreeSpoolRecord(), spools.front()->Record()), expected);
  for (std::size_t i = 0; i < forms.size(); ++i) {
    // The mark is worked out while streaming and does not depend on keeping a record, so it is
    // checked for all the spools.
    EXPECT_EQ(spools[i]->Mark(), Ruvex::Core::Comparison::TwoWayMarks::Of(*comparison));
    EXPECT_EQ(spools[i]->Record() != nullptr, i == 0);
    std::ostringstream text;
    spools[i]->WriteText(text);
    EXPECT_EQ(text.str(), forms[i].Expected) << i;
    EXPECT_FALSE(text.str().empty());
  }
  // Unnamed files: nothing of the spools shows in either folder.
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".ruvex")) << entry.path();
}

// A tree whose files are all alike: no level is shown, and the record still
// lists every folder.
TEST(TreeRunSpool, AnIdenticalTreeShowsNoLevel) {
  Ruvex::Localization::Loc::SetLanguage("en");
  TempFolder dir;
  // The folder s holds no file itself, just the subfolder t, so the walk passes through a level
  // without pairs.
  fs::create_directories(dir / "A/s/t");
  fs::create_directories(dir / "B/s/t");
  for (const char* side : {"A", "B"}) {
    // Both sides get their copies from the same fixture file, so the pairs are identical byte for
    // byte.
    fs::copy_file(TreeSpoolFixture("folders/A/Same.xlsx"), dir / (std::string(side) + "/Same.xlsx"));
    fs::copy_file(TreeSpoolFixture("folders/A/Same.xlsx"), dir / (std::string(side) + "/s/t/Same.xlsx"));
  }
  TreeSpoolFixtureTree tree{dir / "A", dir / "B", TreeComparisonRunner::Enumerate(dir / "A", 0),
                            TreeComparisonRunner::Enumerate(dir / "B", 0)};
  const std::string out = dir / "20260102-030405-006-bcd9";
  const auto whole = RunTreeSpoolFixture(tree, out, {});
  const auto comparison = std::make_shared<const Ruvex::Core::Comparison::TreeComparison>(whole.Result.Comparison);
  fs::remove_all(out);
  // One spool keeps both the record and the full text here, so no fan-out is needed.
  TreeRunSpool spool(dir.Path(), true, {TreeRunSpool::TextForm::Kind::Full, false, false, false, tree.A, tree.B, {}});
  RunTreeSpoolFixture(tree, out, spool.Stream());
  std::ostringstream text;
  spool.WriteText(text);
  EXPECT_EQ(text.str(), TwoWayCliText::RenderTree(*comparison, tree.A, tree.B, false, false, std::nullopt));
  // Pins the text to a literal as well, so the check does not rest on the renderer alone. It
  // relies on the English set above.
  EXPECT_EQ(text.str(), "Folder tree comparison result: {identical}\n");
  auto record = TreeSpoolRecord();
  record.Container = std::make_shared<const ContainerSnapshot>(SnapshotBuilder::BuildTree(*comparison));
  record.Rows = std::make_shared<const std::vector<ComparisonRow>>(
      Sessions::ComparisonRows::For(ComparisonKind::Tree, comparison, std::nullopt, tree.A, tree.B));
  record.OutputPaths = std::make_shared<const std::vector<std::string>>(whole.Result.OutputPaths);
  EXPECT_EQ(TreeSpoolRecordText(TreeSpoolRecord(), spool.Record()), TreeSpoolRecordText(record, nullptr));
}

// A record that cannot be spooled keeps its failure through the rest of the
// walk, and is then not written.
TEST(TreeRunSpool, ARecordThatCannotBeSpooledFailsOnlyAtSaving) {
  TempFolder dir;
  // The folder is never created, so the spool has nowhere to put its data. Constructing it must
  // not throw; the failure shows in Failed.
  SessionEntrySpool spool(dir / "gone");
  EXPECT_NO_THROW(spool.BeginTreeLevel(nullptr));
  EXPECT_TRUE(spool.Failed());
  Ruvex::Core::Comparison::BookPairComparison pair;
  pair.NameA = "a.xlsx";
  Ruvex::Core::Comparison::DirPairComparison sub;
  sub.NameB = "b";
  // From here the calls follow the order of a real walk: a level's pairs end before its subfolder
  // begins, and the subfolder ends before its parent. Each call comes after the failure and must
  // neither throw nor clear it.
  EXPECT_NO_THROW(spool.AddTreePair(pair, {}));
  EXPECT_NO_THROW(spool.EndTreeLevelPairs(ComparisonRow{}, {}));
  EXPECT_NO_THROW(spool.BeginTreeLevel(&sub));
  EXPECT_NO_THROW(spool.EndTreeLevelPairs(ComparisonRow{}, {}));
  EXPECT_NO_THROW(spool.EndTreeLevel());
  EXPECT_NO_THROW(spool.EndTreeLevel());
  // Writing the record is the point where the kept failure is thrown, so an incomplete record is
  // not taken for a finished one.
  EXPECT_THROW(TreeSpoolRecordText(TreeSpoolRecord(), &spool), std::system_error);
  // The spool must not create the missing folder on its own.
  EXPECT_FALSE(fs::exists(dir / "gone"));
}
