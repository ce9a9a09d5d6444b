/*
 * Checks the plain-text layout of a node tree and the one-line texts for pairs of books named by
 * Git paths. The layout test builds nodes by hand and renders them under a head line, so it needs
 * no workbooks. The other test compares whole lines, from one-sided and unmerged files to failed
 * comparisons, and then the small path helpers.
 */
#include <gtest/gtest.h>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"

namespace Ruvex::UseCase {
namespace {

using Node = DiffTextRenderer::TextNode;
using Core::Comparison::TwoWayNaming;

// The compact flag decides the blank lines: two neighbours stand close together only if both are
// compact.
Node ReportLineNode(const std::string& text, bool compact, std::vector<Node> children = {}) {
  Node node(LineText{text, std::nullopt}, compact);
  node.Children = std::move(children);
  return node;
}

TEST(TwoWayReportTests, LayoutOfTheNodeTree) {
  EXPECT_EQ(DiffTextRenderer::Render("Head: {same}", {}), "Head: {same}\n");
  // A node without a line prints nothing itself, and its children take its own depth: g1 and g2
  // come out unindented. The group is not compact, so a blank line still parts it from "solo".
  Node group(std::nullopt, false);
  group.Children = {ReportLineNode("g1", true), ReportLineNode("g2", true)};
  const std::vector<Node> nodes{
      ReportLineNode("parent", false,
                     {ReportLineNode("c1", true), ReportLineNode("c2", true), ReportLineNode("c3", false)}),
      ReportLineNode("solo", true), group};
  EXPECT_EQ(DiffTextRenderer::Render("Head", nodes), "Head\n\nparent\n  c1\n  c2\n\n  c3\n\nsolo\n\ng1\ng2\n");
}

TEST(TwoWayReportTests, GitLinesAndPaths) {
  Localization::Loc::SetLanguage("en");
  EXPECT_EQ(TwoWayCliText::RenderGitOneSide(std::nullopt, "dir/new.xlsx"),
            "Book  A:(none)  B:[dir/new.xlsx]  {B only}\n");
  EXPECT_EQ(TwoWayCliText::RenderGitOneSide("old.xlsx", std::nullopt), "Book  A:[old.xlsx]  B:(none)  {A only}\n");
  EXPECT_EQ(TwoWayCliText::RenderGitUnmerged("c.xlsx"), "Book  A:[c.xlsx]  B:[c.xlsx]  {unmerged}\n");
  EXPECT_EQ(TwoWayCliText::RenderGitFailed("a.xlsx", "b.xlsx", TwoWayNaming::NameDiffers, "boom"),
            "Book  A:[a.xlsx]  B:[b.xlsx]  " +
                TwoWayCliText::Format({Core::Comparison::TwoWayContent::MaybeDiffers, TwoWayNaming::NameDiffers}) +
                "  Could not compare: boom\n");
  // A message that already opens with the unread text is printed as it is, straight after the two
  // blanks, without "Could not compare:" before it.
  const auto unread = Localization::Loc::Format("Text.Unread", "A", "") + "locked";
  EXPECT_TRUE(TwoWayCliText::RenderGitFailed("a", "a", TwoWayNaming::Same, unread).ends_with("  " + unread + "\n"));
  EXPECT_EQ(TwoWayCliText::GitLine("[a]", "[b]", "{differs}", std::string("/out")),
            "Book  A:[a]  B:[b]  {differs}  /out");
  // Both slash kinds part the folders, even mixed in one path.
  EXPECT_EQ(TwoWayCliText::LeafName("a\\b/c\\d.xlsx"), "d.xlsx");
  EXPECT_EQ(TwoWayCliText::LeafName("d.xlsx"), "d.xlsx");
  EXPECT_EQ(TwoWayCliText::RenderPaths(std::nullopt, "b"), "A: \nB: b\n");
}

}  // namespace
}  // namespace Ruvex::UseCase
