#pragma once
// Result texts as trees of lines: every line carries its machine part, and
// the detail lines of a sheet, book or folder hang below its line. Flattening
// a tree gives the rows a session stores, so what a user reads and what a
// program reads always agree. Also the small texts every text builder uses.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Model/DefinedName.h"
#include "Ruvex.UseCase/Results/ComparisonRow.h"
#include "Ruvex.UseCase/Results/LineText.h"

namespace Ruvex::UseCase {

class DiffTextRenderer {
 public:
  // One line of a result tree. An item node has text and a row part, a
  // heading node text only (it yields no row), a group node neither: it only
  // holds children, printed at its own depth. Compact siblings are printed
  // without a blank line between them.
  struct TextNode {
    std::optional<LineText> Line;  // absent for a group node
    std::vector<TextNode> Children;
    bool Compact = false;

    TextNode(std::optional<LineText> line, bool compact) : Line(std::move(line)), Compact(compact) {}
    bool HasText() const noexcept { return Line.has_value(); }
  };

  // The rows of the tree in tree order, each right after its parent's row.
  static std::vector<ComparisonRow> Rows(const std::vector<TextNode>& nodes);
  // The same rows, their parts moved out of the tree: its lines keep their
  // texts, so the tree still renders (Write) and may do so meanwhile.
  static std::vector<ComparisonRow> TakeRows(std::vector<TextNode>& nodes);
  // "[name]", or the "none" text.
  static std::string Name(const std::optional<std::string>& name);
  // The lines as compact items of one group node appended to `nodes`; no
  // node at all for no lines.
  static void AddGroup(std::vector<TextNode>& nodes, std::vector<LineText> lines);
  // "'=formula'", or the "unreadable" text when formula or scope was not read.
  static std::string NameText(const Core::Model::DefinedName& name);
  // "(3|4)": the gap after row index 2; "(|1)" before the first row.
  static std::string RowGap(int index);
  static std::string ColumnGap(int index);
  // One line: every line ending (CR LF, CR, LF, NEL, FF, LS, PS) becomes one blank.
  static std::string Value(const std::optional<std::string>& text);

  // The header line, then (for a non-empty tree) an empty line and the tree.
  static std::string Render(std::string_view header, const std::vector<TextNode>& nodes);
  // Two spaces of indent per depth; siblings apart by an empty line unless both are compact.
  static void Write(std::string& builder, const std::vector<TextNode>& nodes, int depth);
};

}  // namespace Ruvex::UseCase
