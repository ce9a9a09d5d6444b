#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Excel/Ooxml/ChartNormalForm.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Ooxml/DrawingObjectWalker.h"

namespace Ruvex::Excel {
namespace {

using Core::Model::SheetObjectKind;
using Formats::XmlElement;

const std::string kNs =
    "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

TEST(DrawingWalkerTests, ShapeBlobsWalkTheirObjectRootAsTheAnchor) {
  // An Office 2007 shape blob of a legacy workbook: the root is the anchor.
  auto blob = Formats::LoadXmlTree("<xdr:object " + kNs +
                                   "><xdr:sp/><xdr:grpSp><xdr:cxnSp/><xdr:pic/></xdr:grpSp>"
                                   "<a:sp/></xdr:object>");
  const auto objects = DrawingObjectWalker::EnumerateMetro(blob.get());
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].Anchor, blob.get());
  EXPECT_EQ(objects[1].Kind, SheetObjectKind::Connector);
  EXPECT_EQ(objects[2].Kind, SheetObjectKind::Picture);
  // Any other root is a drawing.
  auto drawing =
      Formats::LoadXmlTree("<xdr:wsDr " + kNs + "><xdr:absoluteAnchor><xdr:sp/></xdr:absoluteAnchor></xdr:wsDr>");
  EXPECT_EQ(DrawingObjectWalker::EnumerateMetro(drawing.get()).size(), 1u);
  EXPECT_THROW(DrawingObjectWalker::EnumerateMetro(static_cast<const XmlElement*>(nullptr)),
               Core::Common::ArgumentNullException);
}

TEST(DrawingWalkerTests, EditableTreesYieldEditableElements) {
  auto root = Formats::LoadXmlTree("<xdr:wsDr " + kNs +
                                   "><xdr:oneCellAnchor><xdr:sp><xdr:spPr/></xdr:sp>"
                                   "</xdr:oneCellAnchor></xdr:wsDr>");
  XmlElement* editable = root.get();
  const auto walked = DrawingObjectWalker::Enumerate(editable, DrawingNamespaces::Xdr);
  ASSERT_EQ(walked.size(), 1u);
  walked[0].Object->Attributes.push_back({"marked", "", "", "1", false});
  EXPECT_NE(root->FirstChild("oneCellAnchor")->FirstChild("sp")->Attr("marked"), nullptr);
  EXPECT_THROW(DrawingObjectWalker::EnumerateCharts(static_cast<XmlElement*>(nullptr)),
               Core::Common::ArgumentNullException);
}

TEST(DrawingWalkerTests, StrikeBelongsToTheRunHoldingTheText) {
  auto p = Formats::LoadXmlTree(
      "<a:p xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:r><a:rPr strike=\"dblStrike\"/><a:t>x</a:t></a:r>"
      "<a:fld><a:rPr strike=\"noStrike\"/><a:t>y</a:t></a:fld><a:t>z</a:t></a:p>");
  const auto texts = p->Descendants("t");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_TRUE(DrawingObjectWalker::RunHasStrike(*texts[0], *p));
  EXPECT_FALSE(DrawingObjectWalker::RunHasStrike(*texts[1], *p));
  EXPECT_FALSE(DrawingObjectWalker::RunHasStrike(*texts[2], *p));
  // A paragraph that does not hold the text.
  EXPECT_FALSE(DrawingObjectWalker::RunHasStrike(*texts[0], *texts[1]));
}

TEST(DrawingWalkerTests, ChartTextsNormalise) {
  EXPECT_EQ(ChartNormalForm::Normalize(std::string(" a\r\nb\rc \n")), "a\nb\nc");
  EXPECT_EQ(ChartNormalForm::Normalize(std::string(" \r\n ")), std::nullopt);
  EXPECT_EQ(ChartNormalForm::Normalize(std::nullopt), std::nullopt);
  EXPECT_EQ(ChartNormalForm::FormatNumber(0.1), "0.1");
  EXPECT_EQ(ChartNormalForm::FormatNumber(1), "1");
  EXPECT_EQ(ChartNormalForm::FormatNumber(-0.0), "0");
  EXPECT_EQ(ChartNormalForm::FormatNumber(1e15), "1E+15");
  EXPECT_EQ(ChartNormalForm::QuoteLiteral("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace Ruvex::Excel
