// The row vocabulary, the small texts of the result text tree, the
// flattening of a tree into rows, and the labels of tree levels.
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/RowKinds.h"
#include "Ruvex.UseCase/Results/SideValue.h"
#include "Ruvex.UseCase/Results/StoredMark.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"

namespace Ruvex::UseCase {
namespace {

using Core::Comparison::TwoWayContent;
using Core::Comparison::TwoWayNaming;
using Node = DiffTextRenderer::TextNode;

// Builds a line whose text merely repeats its kind; the tests using it look only at the row part.
// A missing name marks a side on which the item does not exist.
LineText ItemLine(const std::string& kind, std::optional<std::string> nameA, std::optional<std::string> nameB) {
  RowPart part{kind,         std::nullopt, SideValue::Name(nameA), SideValue::Name(nameB), std::nullopt,
               std::nullopt, std::nullopt};
  return LineText{kind, std::move(part)};
}

TEST(ResultRowWords, AbsenceWordsKindsAndSegments) {
  // Words such as (none) are expected in English, so the language is fixed first.
  Testing::LanguageScope english("en");
  // Line and Row share one word, so the word is not simply the end of the key. An unknown key
  // throws instead of yielding a made-up word.
  EXPECT_EQ(SideValue::AbsentWord("Text.No.Line"), "noRow");
  EXPECT_EQ(SideValue::AbsentWord("Text.No.Row"), "noRow");
  EXPECT_EQ(SideValue::AbsentWord("Text.No.FolderUnreadable"), "folderUnreadable");
  EXPECT_THROW(SideValue::AbsentWord("Text.Other"), std::out_of_range);
  const auto none = SideValue::Name(std::nullopt);
  EXPECT_EQ(none.Text, "(none)");
  EXPECT_EQ(none.Data.absent, "none");
  const auto sheet = SideValue::Name("Sheet1");
  EXPECT_EQ(sheet.Text, "[Sheet1]");
  EXPECT_EQ(sheet.Data.name, "Sheet1");

  EXPECT_EQ(RowKinds::Of("Line.ChartItem"), "chartElement");
  EXPECT_EQ(RowKinds::Of("Line.Object"), "objectText");
  EXPECT_THROW(RowKinds::Of("Line.Nothing"), std::out_of_range);

  // A query gets its kind as a prefix, a sheet stands by its bare name. Kinds are matched by case:
  // Macro gets no prefix here, while macro becomes macro:Module1 in the rows test below.
  EXPECT_EQ(ComparisonRow::Segment("query", "Q1"), "query:Q1");
  EXPECT_EQ(ComparisonRow::Segment("sheet", "S"), "S");
  EXPECT_EQ(ComparisonRow::Segment("Macro", "M"), "M");

  const auto stored =
      StoredMark::Of(Core::Comparison::TwoWayMark{TwoWayContent::MaybeDiffers, TwoWayNaming::NameDiffers});
  EXPECT_EQ(stored.content, "maybeDiffers");
  EXPECT_EQ(stored.naming, "nameDiffers");
  EXPECT_FALSE(stored.IsThreeWay());
  // Equal names leave naming empty rather than storing a word for it.
  EXPECT_FALSE(StoredMark::Of(Core::Comparison::TwoWayMark{TwoWayContent::Same, TwoWayNaming::Same}).naming);
}

TEST(ResultRowWords, FolderNames) {
  // A leading dot and separator of either style is dropped. Where nothing remains, or the path is
  // empty, the folder is called by a single dot.
  const std::pair<std::string, std::string> cases[] = {{"./x/y", "x/y"}, {".\\x", "x"},  {"./", "."},
                                                       {".", "."},       {"dir", "dir"}, {"", "."}};
  for (const auto& [path, name] : cases) EXPECT_EQ(SideValue::FolderName(path), name) << path;
}

TEST(DiffTextRenderer, SmallTexts) {
  Testing::LanguageScope english("en");
  // Indexes count from 0 and name the row before the gap, while the text counts from 1. So 2 gives
  // (3|4), and -1, the gap above the first row, has nothing on its left.
  EXPECT_EQ(DiffTextRenderer::RowGap(-1), "(|1)");
  EXPECT_EQ(DiffTextRenderer::RowGap(2), "(3|4)");
  EXPECT_EQ(DiffTextRenderer::ColumnGap(0), "(A|B)");
  // Column 25 is Z, so the right side has to carry over to two letters.
  EXPECT_EQ(DiffTextRenderer::ColumnGap(25), "(Z|AA)");
  EXPECT_EQ(DiffTextRenderer::Value(std::nullopt), "");
  EXPECT_EQ(DiffTextRenderer::Value(""), "");
  // Each line break turns into one space, with CR LF counting as one break. Form feed, U+0085,
  // U+2028 and U+2029 are breaks as well.
  EXPECT_EQ(DiffTextRenderer::Value("a\r\nb\rc\nd\fe\xC2\x85"
                                    "f\xE2\x80\xA8g\xE2\x80\xA9h"),
            "a b c d e f g h");
  // Two breaks give two spaces; runs are not merged.
  EXPECT_EQ(DiffTextRenderer::Value("\r\n\r\n"), "  ");
  EXPECT_EQ(DiffTextRenderer::Name(std::nullopt), "(none)");
}

TEST(DiffTextRenderer, RowsTakeContainerPathsAndGroupsAddNoDepth) {
  std::vector<Node> nodes;
  Node folder(ItemLine("folder", "./sub/deeper", "./sub/deeper"), false);
  // The path is built from the names in Data, so the leading ./ has to go here.
  folder.Line->Row->A.Data.name = SideValue::FolderName("./sub/deeper");
  folder.Line->Row->B.Data.name = SideValue::FolderName("./sub/deeper");
  // Side A has no such book; its path segment comes from side B's name.
  Node book(ItemLine("book", std::nullopt, "B.xlsm"), false);
  Node module(ItemLine("macro", "Module1", "Module1"), false);
  module.Children.emplace_back(ItemLine("codeLine", std::nullopt, std::nullopt), true);
  book.Children.push_back(std::move(module));
  // An empty group must leave no row behind.
  DiffTextRenderer::AddGroup(book.Children, {});
  // The group's line comes out at depth 2, level with the module, because the group itself is no
  // level.
  DiffTextRenderer::AddGroup(book.Children, {ItemLine("name", std::nullopt, std::nullopt)});
  Node nameless(ItemLine("sheet", std::nullopt, std::nullopt), false);
  // A sheet without a name on either side adds no segment and keeps the book's path.
  book.Children.push_back(std::move(nameless));
  folder.Children.push_back(std::move(book));
  nodes.push_back(std::move(folder));
  Node root(ItemLine("folder", ".", "."), false);
  nodes.push_back(std::move(root));

  const auto rows = DiffTextRenderer::Rows(nodes);
  std::vector<std::string> seen;
  for (const auto& row : rows) seen.push_back(std::to_string(row.Depth) + " " + row.kind + " " + row.path);
  // Rows come parent first, in the order of the nodes. The code line shares its module's path, and
  // the top folder, named by a dot, has an empty path, hence the trailing space.
  EXPECT_EQ(seen, (std::vector<std::string>{"0 folder sub/deeper", "1 book sub/deeper/B.xlsm",
                                            "2 macro sub/deeper/B.xlsm/macro:Module1",
                                            "3 codeLine sub/deeper/B.xlsm/macro:Module1", "2 name sub/deeper/B.xlsm",
                                            "2 sheet sub/deeper/B.xlsm", "0 folder "}));
  EXPECT_TRUE(DiffTextRenderer::Rows({}).empty());
}

TEST(TreeComparisonRunner, LabelsKeepTheTopFoldersSeparator) {
  // The label takes its separator from the style of the given path, not from the system the test
  // runs on.
  EXPECT_EQ(TreeComparisonRunner::RootLabel("C:\\data\\a"), ".\\");
  EXPECT_EQ(TreeComparisonRunner::ChildLabel(TreeComparisonRunner::ChildLabel(".\\", "sub"), "deeper"),
            ".\\sub\\deeper");
  EXPECT_EQ(TreeComparisonRunner::RootLabel("/data/a"), "./");
  EXPECT_EQ(TreeComparisonRunner::ChildLabel("./", "x"), "./x");
  EXPECT_EQ(TreeComparisonRunner::ChildLabel("./x", "y"), "./x/y");
}

}  // namespace
}  // namespace Ruvex::UseCase
