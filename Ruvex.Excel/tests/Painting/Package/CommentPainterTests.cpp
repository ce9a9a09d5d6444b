// Comment boxes in the VML drawing of a sheet: shown and coloured when
// marked, hidden otherwise; unclosed break tags repaired; parts that cannot
// be painted copied byte for byte.

#include <gtest/gtest.h>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/Painting/Package/CommentPainter.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"

namespace Ruvex::Excel {
namespace {

using Formats::XmlElement;

std::string Vml(const std::string& shapes) {
  return R"(<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" )"
         R"(xmlns:x="urn:schemas-microsoft-com:office:excel"><o:shapelayout v:ext="edit"/>)" +
         shapes + "</xml>";
}

// Builds a note whose row and column count from 0, so row 1 and column 1 mean B2. Visibility is
// stated twice, in the style and by the Visible element, and the painter has to keep the two in
// step.
std::string Note(int row, int column, bool visible, const std::string& extra = "") {
  return R"(<v:shape id="_x0000_s1025" type="#_x0000_t202" style="position:absolute;margin-left:59pt;visibility:)" +
         std::string(visible ? "visible" : "hidden") + R"(" fillcolor="#ffffe1"><v:fill color2="#ffffe1"/>)" + extra +
         R"(<x:ClientData ObjectType="Note"><x:MoveWithCells/>)" + (visible ? "<x:Visible/>" : "") + "<x:Row>" +
         std::to_string(row) + "</x:Row><x:Column>" + std::to_string(column) + "</x:Column></x:ClientData></v:shape>";
}

struct PaintedNote {
  std::string Style, FillColor, FillChildColor;
  int VisibleCount;
};

// Parses the painted part again and reads its shapes in document order; an absent attribute
// becomes an empty string. Every shape must have a ClientData child, as it is dereferenced without
// a check.
std::vector<PaintedNote> NotesOf(const std::string& part) {
  std::vector<PaintedNote> notes;
  const XmlDocument doc = XmlDom::Load(part);
  for (const XmlElement* shape : doc.Root->Children("shape")) {
    auto attr = [](const XmlElement* e, const char* name) {
      const std::string* v = e ? e->Attr(name) : nullptr;
      return v ? *v : std::string();
    };
    notes.push_back({attr(shape, "style"), attr(shape, "fillcolor"), attr(shape->FirstChild("fill"), "color"),
                     static_cast<int>(shape->FirstChild("ClientData")->Children("Visible").size())});
  }
  return notes;
}

// B2 is only in the differing set and D4 only in the redundant one. C3 is in both and also has its
// own fill, which shows which of the three wins. A1 is in none.
SheetPaintPlan CommentPlan() {
  SheetPaintPlan plan;
  plan.DiffCommentAddresses = TextSet(std::unordered_set<std::string, TextHash, std::equal_to<>>{"B2", "C3"});
  plan.RedundantCommentAddresses = TextSet(std::unordered_set<std::string, TextHash, std::equal_to<>>{"D4", "C3"});
  plan.CommentFills = ReadOnlyMap<std::string, std::string>({{"C3", "FFD9C6F0"}});
  return plan;
}

TEST(CommentPainterTests, MarkedCommentsAreShownAndColouredOthersHidden) {
  // The notes are B2, A1, D4 and C3, in the order in which they are checked below.
  const std::string part = Vml(Note(1, 1, false) + Note(0, 0, true) + Note(3, 3, true) + Note(2, 2, false));
  Formats::StringXmlOutput out;
  EXPECT_EQ(CommentPainter::PaintVmlOrCopy(part, out, CommentPlan(), PaintColors::Default()), 0);
  const auto notes = NotesOf(out.Bytes());
  ASSERT_EQ(notes.size(), 4u);
  // B2 differs: shown permanently (one Visible), in the DiffCell colour.
  EXPECT_EQ(notes[0].Style, "position:absolute;margin-left:59pt;visibility:visible");
  EXPECT_EQ(notes[0].FillColor, "#FFFF00");
  // The source's fill child carries only color2, so this color can only come from painting.
  EXPECT_EQ(notes[0].FillChildColor, "#FFFF00");
  EXPECT_EQ(notes[0].VisibleCount, 1);
  // A1 does not differ: hidden, also though the source showed it.
  EXPECT_EQ(notes[1].Style, "position:absolute;margin-left:59pt;visibility:hidden");
  // The fill is the one the source had: hiding a note does not recolour it.
  EXPECT_EQ(notes[1].FillColor, "#ffffe1");
  EXPECT_EQ(notes[1].VisibleCount, 0);
  // D4 is on one side only (already visible: still one Visible).
  EXPECT_EQ(notes[2].FillColor, "#FF8080");
  EXPECT_EQ(notes[2].VisibleCount, 1);
  // C3: the three-way fill wins over both sets.
  EXPECT_EQ(notes[3].FillColor, "#D9C6F0");
}

TEST(CommentPainterTests, UnclosedBreaksAreRepairedBeforePainting) {
  // Only the third break is closed, so this is not well-formed XML until the others are repaired.
  const std::string textbox =
      R"(<v:textbox><div style="text-align:left">a<br>b<BR clear=all>c<br/>d<Br >e</div></v:textbox>)";
  const std::string part = Vml(Note(1, 1, false, textbox));
  Formats::StringXmlOutput out;
  EXPECT_EQ(CommentPainter::PaintVmlOrCopy(part, out, CommentPlan(), PaintColors::Default()), 0);
  // Breaks in any letter case become the same lower-case tag, and the clear attribute is dropped.
  EXPECT_NE(out.Bytes().find("a<br/>b<br/>c<br/>d<br/>e"), std::string::npos) << out.Bytes();
  EXPECT_EQ(NotesOf(out.Bytes())[0].FillColor, "#FFFF00");

  // Tags that already end in a slash and bracket stay as they are, attributes included. In the
  // fifth tag a space parts the slash from the bracket, so it counts as unclosed. The name must
  // end after br, which spares brief.
  EXPECT_EQ(CommentPainter::RepairBreaks("<br><br/><br /><br x/><br a/ ><brief><br\n>"),
            "<br/><br/><br /><br x/><br/><brief><br/>");
  // Without a closing bracket there is no complete tag, so the text stays.
  EXPECT_EQ(CommentPainter::RepairBreaks("<br x"), "<br x");
}

TEST(CommentPainterTests, AnUnpaintablePartIsCopiedByteForByte) {
  std::vector<std::string> tags;
  Core::Common::CaughtFailures::SetHandler([&](std::exception_ptr, std::string_view tag) { tags.emplace_back(tag); });
  // The cut at 200 characters falls inside the shape's start tag, so the part already fails to
  // parse.
  const std::string broken = Vml(Note(1, 1, false)).substr(0, 200) + "<<";
  std::string badRow = Vml(Note(1, 1, false));
  // This part is well-formed; it fails only once the row is read as a number.
  badRow.replace(badRow.find("<x:Row>1"), 8, "<x:Row>one");
  for (const std::string& part : {broken, badRow}) {
    Formats::StringXmlOutput out;
    EXPECT_EQ(CommentPainter::PaintVmlOrCopy(part, out, CommentPlan(), PaintColors::Default()), 1);
    // Equality with the source also shows that no half-painted output came before the copy.
    EXPECT_EQ(out.Bytes(), part);
  }
  // The handler holds a reference to tags, so it is removed before tags goes out of scope.
  Core::Common::CaughtFailures::SetHandler({});
  EXPECT_EQ(tags, (std::vector<std::string>{"Excel.PaintVml", "Excel.PaintVml"}));
}

TEST(CommentPainterTests, ShapesThatNameNoCellStayAsTheyAre) {
  // Three shapes without a usable cell: a button, a shape with no ClientData, and a note with a
  // row but no column.
  const std::string control =
      R"(<v:shape id="b" style="visibility:visible" fillcolor="#fff"><x:ClientData ObjectType="Button"><x:Visible/></x:ClientData></v:shape>)"
      R"(<v:shape id="h" style="visibility:visible"><v:imagedata/></v:shape>)"
      R"(<v:shape id="r" style="visibility:visible"><x:ClientData ObjectType="Note"><x:Visible/><x:Row>1</x:Row></x:ClientData></v:shape>)";
  Formats::StringXmlOutput out;
  EXPECT_EQ(CommentPainter::PaintVmlOrCopy(Vml(control), out, CommentPlan(), PaintColors::Default()), 0);
  EXPECT_EQ(out.Bytes().find("hidden"), std::string::npos);
  // The two Visible elements of the source, in the button and in the note, are still there.
  EXPECT_EQ(XmlDom::Load(out.Bytes()).Root->Descendants("Visible").size(), 2u);
}

TEST(CommentPainterTests, VisibilityDeclarations) {
  // The property name matches in any letter case and with a space before the colon; the
  // declarations around it keep their text.
  EXPECT_EQ(CommentPainter::SetVisibility("a:1;VISIBILITY : Visible;b:2", false), "a:1;visibility:hidden;b:2");
  EXPECT_EQ(CommentPainter::SetVisibility("visibility:hidden", true), "visibility:visible");
  // A style without the declaration does not gain one.
  EXPECT_EQ(CommentPainter::SetVisibility("margin-left:1pt", true), "margin-left:1pt");
  // Neither an empty value nor a name without a colon counts as a declaration to rewrite.
  EXPECT_EQ(CommentPainter::SetVisibility("visibility:;visibility", true), "visibility:;visibility");
}

}  // namespace
}  // namespace Ruvex::Excel
