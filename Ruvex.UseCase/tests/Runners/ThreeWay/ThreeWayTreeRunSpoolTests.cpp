// A streamed three-way folder or tree run: what the spool writes (texts,
// session rows) and the run's mark are what the texts and rows of the whole
// comparison give, on a tree with every kind of folder triple.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayFolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayTreeRunSpool.h"
#include "Ruvex.UseCase/Sessions/RowJson.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

namespace fs = std::filesystem;
using Core::Comparison::ThreeWay::ThreeWayMarks;
using Testing::TempFolder;
using Form = ThreeWayTreeRunSpool::TextForm::Kind;

std::string SpoolTriple(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/threeway/" + name; }

// The fixture triples, with folders added on one side, deleted on one side,
// added on both, renamed inside, and empty.
void MakeTree(const std::string& root) {
  fs::copy(SpoolTriple(""), root, fs::copy_options::recursive);
  const auto put = [&](const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(root + "/" + to).parent_path());
    fs::copy_file(root + "/" + from, root + "/" + to);
  };
  put("o/book.xlsx", "a/onlyA/n.xlsx");
  put("o/book.xlsx", "o/delB/d.xlsx");
  put("a/book.xlsx", "a/delB/d.xlsx");
  put("o/book.xlsx", "b/both/z.xlsx");
  put("a/book.xlsx", "a/both/z.xlsx");
  put("o/kept.xlsx", "o/renamed/x/k.xlsx");
  put("a/book.xlsx", "a/renamed/y/k.xlsx");
  put("o/kept.xlsx", "b/renamed/x/k.xlsx");
  for (const char* side : {"o", "a", "b"}) fs::create_directories(root + "/" + side + "/empty");
}

std::string RowsJson(const std::vector<ComparisonRow>& rows) {
  return JsonText([&](JsonWriter& out) {
    out.BeginArray();
    for (const auto& row : rows) RowJson::Write(out, row);
    out.EndArray();
  });
}

TEST(ThreeWayTreeRunSpool, StreamedRunGivesTheTextsAndRowsOfTheWholeComparison) {
  Localization::Loc::SetLanguage("en");
  TempFolder dir;
  MakeTree(dir / "t");
  const std::string o = dir / "t/o", a = dir / "t/a", b = dir / "t/b";
  for (const bool tree : {false, true}) {
    const auto whole = ThreeWayFolderComparisonRunner::Run({o, a, b, {}, std::nullopt}, {.Recursive = tree});
    const auto& comparison = *whole.Comparison;
    EXPECT_EQ(whole.Mark, ThreeWayMarks::Of(comparison));
    for (const Form form : {Form::Full, Form::NameStatus})
      for (const bool showAll : {false, true}) {
        SCOPED_TRACE(std::string(tree ? "tree " : "folder ") + (form == Form::Full ? "full " : "name-status ") +
                     (showAll ? "all" : "changed"));
        ThreeWayTreeRunSpool spool(dir.Path(), true, {form, showAll, tree, o, a, b});
        const auto streamed = ThreeWayFolderComparisonRunner::Run({o, a, b, {}, std::nullopt},
                                                                  {.Recursive = tree, .Stream = spool.Stream()});
        EXPECT_EQ(streamed.Mark, whole.Mark);
        EXPECT_TRUE(streamed.Comparison->Files.empty() && streamed.Comparison->Dirs.empty());
        std::ostringstream text;
        spool.WriteText(text, streamed.Mark);
        const std::string expected = form == Form::NameStatus
                                         ? ThreeWayCliText::RenderTreeNameStatus(comparison, o, a, b, showAll)
                                     : tree ? ThreeWayCliText::RenderTree(comparison, o, a, b, showAll)
                                            : ThreeWayCliText::RenderFolder(comparison, showAll);
        EXPECT_EQ(text.str(), expected);
        const auto rows =
            tree ? ThreeWayCliText::TreeRows(comparison, o, a, b) : ThreeWayCliText::FolderRows(comparison);
        EXPECT_EQ(JsonText([&](JsonWriter& out) { spool.Record()->WriteRows(out); }), RowsJson(rows));
        EXPECT_EQ(JsonText([&](JsonWriter& out) { spool.Record()->WriteContainer(out); }), "null");
      }
  }
}

}  // namespace
}  // namespace Ruvex::UseCase
