// The workbooks a three-way folder run read, whose passwords alone are kept:
// sides with a root and a name, neither unread nor under a folder that could
// not be listed, in file order and then depth first.

#include <gtest/gtest.h>

#include "Ruvex.Mcp/Sessions/ReadBooks.h"

namespace Ruvex::Mcp::Sessions {
namespace {

namespace ThreeWay = Core::Comparison::ThreeWay;
using Core::Comparison::UnreadNote;

TEST(ReadBooks, AThreeWayTreeListsTheSidesItRead) {
  const auto contents = std::make_shared<const ThreeWay::ThreeWayBookComparison>();
  ThreeWay::ThreeWayFileComparison both{.NameO = std::nullopt, .NameA = "new.xlsx", .NameB = "new.xlsx"};
  both.Contents = contents;
  ThreeWay::ThreeWayFileComparison unread{.NameO = "x.xlsx", .NameA = "x.xlsx", .NameB = "x.xlsx"};
  unread.Contents = contents;
  unread.UnreadSides = UnreadNote::NormalizeSides("B");
  unread.VirtualSides = UnreadNote::NormalizeSides("O");
  ThreeWay::ThreeWayFileComparison notCompared{.NameO = "gone.xlsx", .NameA = "gone.xlsx"};
  ThreeWay::ThreeWayFileComparison inner{.NameO = "in.xlsx", .NameA = "in.xlsx", .NameB = "in.xlsx"};
  inner.Contents = contents;
  ThreeWay::ThreeWayTreeComparison sub;
  sub.Files = Core::Comparison::SharedList<ThreeWay::ThreeWayFileComparison>({inner});
  ThreeWay::ThreeWayDirComparison dir{.NameO = "s", .NameA = "s", .NameB = std::nullopt};
  dir.Contents = std::make_shared<const ThreeWay::ThreeWayTreeComparison>(sub);
  ThreeWay::ThreeWayTreeComparison tree;
  tree.Files = Core::Comparison::SharedList<ThreeWay::ThreeWayFileComparison>({both, unread, notCompared});
  tree.Dirs = Core::Comparison::SharedList<ThreeWay::ThreeWayDirComparison>({dir});
  EXPECT_EQ(ReadBooks::Of(tree, std::string("/o"), std::string("/a"), std::string("/b")),
            (std::vector<std::string>{"/a/new.xlsx", "/b/new.xlsx", "/a/x.xlsx", "/o/s/in.xlsx", "/a/s/in.xlsx"}));
}

}  // namespace
}  // namespace Ruvex::Mcp::Sessions
