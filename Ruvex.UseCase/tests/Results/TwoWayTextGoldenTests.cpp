// The two-way result text of sheets, books, folders and trees, in English
// and Japanese, against golden texts; each also lists the row paths that the
// same tree flattens to.
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Comparison/Objects/ChartComparator.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"

namespace Ruvex::UseCase {
namespace {

using Testing::ExpectGolden;
using Testing::LanguageScope;
using Testing::PrintNodes;
using Testing::PrintRowPaths;

// The parameter is the language code. It sets the text language and is also part of the golden
// file's name, as in "sheet.en.txt".
class TwoWayTextGoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TwoWayTextGoldenTest, Sheet) {
  LanguageScope language(GetParam());
  const auto book = Testing::RichBookComparison();
  const auto& pair = (*book->SheetPairs)[0];
  // Stops here if the first pair has no comparison, because the next line dereferences it.
  ASSERT_TRUE(pair.Comparison);
  const auto nodes = TwoWayCliText::SheetComparisonNodes(*pair.Comparison);
  ExpectGolden("sheet." + GetParam() + ".txt", PrintNodes(nodes) + "\n" + PrintRowPaths(DiffTextRenderer::Rows(nodes)));
}

TEST_P(TwoWayTextGoldenTest, Book) {
  LanguageScope language(GetParam());
  const auto nodes = TwoWayCliText::BookNodes(*Testing::RichBookComparison(), false);
  // The golden text holds the printed tree, a blank line and then the row paths, so a change in
  // either one shows up in the same file.
  ExpectGolden("book." + GetParam() + ".txt", PrintNodes(nodes) + "\n" + PrintRowPaths(DiffTextRenderer::Rows(nodes)));
}

TEST_P(TwoWayTextGoldenTest, Folder) {
  LanguageScope language(GetParam());
  const auto folder = Testing::RichFolder();
  // The row paths below come from FolderRows on the folder itself, not from these nodes.
  const auto nodes = TwoWayCliText::BookPairNodes(*folder.BookPairs, false, true, "", "", false);
  ExpectGolden("folder." + GetParam() + ".txt",
               PrintNodes(nodes) + "\n" + PrintRowPaths(TwoWayCliText::FolderRows(folder)));
}

TEST_P(TwoWayTextGoldenTest, Tree) {
  LanguageScope language(GetParam());
  const auto tree = Testing::RichTree();
  std::vector<DiffTextRenderer::TextNode> nodes;
  // WalkTree appends to the vector passed in as Nodes, so `nodes` has to outlive the call. The
  // text is walked from "./" on both sides, while TreeRows below gets the two root folders.
  TwoWayCliText::WalkTree({.SepA = "/", .SepB = "/", .ShowAll = false, .ListEveryBook = false, .Nodes = nodes}, tree,
                          Core::Comparison::TwoWayMarks::OfRow(tree), "./", "./", nullptr);
  ExpectGolden("tree." + GetParam() + ".txt",
               PrintNodes(nodes) + "\n" + PrintRowPaths(TwoWayCliText::TreeRows(tree, "/data/a", "/data/b")));
}

// Four tests in two languages make eight golden texts.
INSTANTIATE_TEST_SUITE_P(Languages, TwoWayTextGoldenTest, ::testing::Values("en", "ja"));

}  // namespace
}  // namespace Ruvex::UseCase
