// What the collection pass routes from a sheet's relationships: hyperlinks
// are no parts of the package, whatever their addresses say.

#include <gtest/gtest.h>

#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Painting/Package/PackageRouting.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

TEST(PackageRouting, HyperlinksAreNeverCommentParts) {
  const std::string hyperlink = std::string(Testing::kRel) + "/hyperlink";
  auto parts = Testing::MinimalPackage(
      {{"Data", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"}},
      {{"xl/worksheets/_rels/sheet1.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
            hyperlink +
            "\" Target=\"https://example.com/comments/vmlDrawing1.vml\" TargetMode=\"External\"/>"
            "<Relationship Id=\"rId2\" Type=\"" +
            hyperlink +
            "\" Target=\"https://example.com/comments1.xml\" TargetMode=\"External\"/>"
            "</Relationships>"}});
  const auto package = Formats::ZipArchive::FromBytes(std::make_shared<const std::string>(Testing::ZipBytes(parts)));
  auto plan = std::make_shared<SheetPaintPlan>();
  const auto routing =
      PackageRouting::Collect(*package, "book.xlsx", PaintTesting::PlansOf({{"Data", plan}}), PaintColors::Default(),
                              PaintViewSpec::Default(), PaintRevealSpec::None(), false);
  EXPECT_TRUE(routing.CommentDrawingPlans.empty());
  EXPECT_TRUE(routing.CommentParts.empty());
}

}  // namespace
}  // namespace Ruvex::Excel
