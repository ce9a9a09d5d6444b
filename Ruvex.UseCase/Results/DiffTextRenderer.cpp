/*
 * Works on result trees in two ways: Write and Render print them as indented text, while Rows and
 * TakeRows flatten them into comparison rows. Both flattening calls share CollectTreeRows, which
 * walks parents before children and hands the path and depth down; the constness of the tree
 * decides whether row parts are copied or moved. The remaining methods make the small texts that
 * fill the lines, such as names, gaps and single-line values.
 */
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"

#include <type_traits>
#include <utility>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Model/LineRangeText.h"
#include "Ruvex.Core/Model/NameDisplayText.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::UseCase {

using Core::Model::A1;
using Core::Model::LineRangeText;
using Localization::Loc;

namespace {

bool IsContainerRowKind(std::string_view kind) {
  return kind == "folder" || kind == "book" || kind == "sheet" || kind == "macro" || kind == "query";
}

// The first side that has a name wins, in the order O, A, B, so a renamed item is filed under its
// older listed side's name.
std::optional<std::string> FirstSideName(const RowPart& row) {
  if (row.O && row.O->Data.name) return row.O->Data.name.ToOptional();
  if (row.A.Data.name) return row.A.Data.name.ToOptional();
  return row.B.Data.name.ToOptional();
}

// Its argument itself when the rows take the tree's row parts, else read.
template <bool kTake, class T>
decltype(auto) Pass(T& value) {
  // decltype(auto) keeps the reference kind: the first branch yields an rvalue, so the assignment
  // in the caller moves, and the second a const reference, so it copies.
  if constexpr (kTake)
    return std::move(value);
  else
    return static_cast<const T&>(value);
}

// `Nodes` const: the row parts are copied; else they are moved out.
template <class Nodes>
void CollectTreeRows(Nodes& nodes, const std::string& parentPath, int depth, std::vector<ComparisonRow>& out) {
  // A const vector has const nodes and const Children, so this choice holds for the whole
  // recursion.
  constexpr bool kTake = !std::is_const_v<Nodes>;
  for (auto& node : nodes) {
    if (!node.Line || !node.Line->Row) {
      // No row comes from this node, so its children keep the parent path. A heading still adds
      // one level of depth; a group adds none.
      CollectTreeRows(node.Children, parentPath, node.HasText() ? depth + 1 : depth, out);
      continue;
    }
    auto& part = *node.Line->Row;
    std::optional<std::string> segment;
    if (IsContainerRowKind(part.Kind))
      if (const auto name = FirstSideName(part)) segment = ComparisonRow::Segment(part.Kind, *name);
    std::string path;
    // A folder's name replaces the parent path instead of extending it, and "." stands for the
    // empty path. Other containers append: under "Book1.xlsx", sheet "S" gives "Book1.xlsx/S" and
    // macro "M" gives "Book1.xlsx/macro:M". A row that is no container, or has no name, keeps its
    // parent's path.
    if (part.Kind == "folder")
      path = segment && *segment != "." ? *segment : std::string();
    else if (!segment)
      path = parentPath;
    else if (parentPath.empty())
      path = *segment;
    else
      path = parentPath + "/" + *segment;

    ComparisonRow row;
    // When taking, this empties part.Kind, so the segment and path must be worked out before it.
    row.kind = Pass<kTake>(part.Kind);
    // Copied, not moved, because the children still need the path below.
    row.path = path;
    if (part.O) row.o = Pass<kTake>(part.O->Data);
    row.a = Pass<kTake>(part.A.Data);
    row.b = Pass<kTake>(part.B.Data);
    row.mark = Pass<kTake>(part.Mark);
    row.unreadable = Pass<kTake>(part.Unreadable);
    row.error = Pass<kTake>(part.Error);
    row.Depth = depth;
    out.push_back(std::move(row));
    // Called after the push, which puts each row ahead of its descendants.
    CollectTreeRows(node.Children, path, depth + 1, out);
  }
}

// The rows CollectTreeRows makes of `nodes`.
std::size_t CountTreeRows(const std::vector<DiffTextRenderer::TextNode>& nodes) {
  std::size_t count = 0;
  // The condition must match the one CollectTreeRows uses to make a row, or the reserved room will
  // not fit.
  for (const auto& node : nodes) count += (node.Line && node.Line->Row ? 1 : 0) + CountTreeRows(node.Children);
  return count;
}

}  // namespace

std::vector<ComparisonRow> DiffTextRenderer::Rows(const std::vector<TextNode>& nodes) {
  // Room for them all first: a large sheet's rows, grown by doubling, would
  // be copied onto fresh pages a few times over.
  std::vector<ComparisonRow> rows;
  rows.reserve(CountTreeRows(nodes));
  CollectTreeRows(nodes, std::string(), 0, rows);
  return rows;
}

std::vector<ComparisonRow> DiffTextRenderer::TakeRows(std::vector<TextNode>& nodes) {
  std::vector<ComparisonRow> rows;
  rows.reserve(CountTreeRows(nodes));
  // The non-const vector selects moving. The row parts stay in place but emptied, so a second call
  // would not give the same rows.
  CollectTreeRows(nodes, std::string(), 0, rows);
  return rows;
}

void DiffTextRenderer::Write(std::string& builder, const std::vector<TextNode>& nodes, int depth) {
  const TextNode* previous = nullptr;
  for (const auto& node : nodes) {
    // Each printed line already ends in a line break, so one more makes an empty line. It is left
    // out only when both neighbours are compact.
    if (previous != nullptr && !(previous->Compact && node.Compact)) builder += '\n';
    int childDepth = depth;
    if (node.Line) {
      builder.append(static_cast<std::size_t>(depth) * 2, ' ');
      builder += node.Line->Text;
      builder += '\n';
      childDepth = depth + 1;
    }
    Write(builder, node.Children, childDepth);
    previous = &node;
  }
}

std::string DiffTextRenderer::Render(std::string_view header, const std::vector<TextNode>& nodes) {
  std::string text(header);
  text += '\n';
  if (nodes.empty()) return text;
  text += '\n';
  Write(text, nodes, 0);
  return text;
}

std::string DiffTextRenderer::Name(const std::optional<std::string>& name) {
  return name ? "[" + *name + "]" : Loc::Get("Text.None");
}

void DiffTextRenderer::AddGroup(std::vector<TextNode>& nodes, std::vector<LineText> lines) {
  if (lines.empty()) return;
  // The group itself is not compact, so an empty line sets it apart from its siblings, while the
  // compact lines within it stay together.
  TextNode group(std::nullopt, false);
  group.Children.reserve(lines.size());
  for (auto& line : lines) group.Children.emplace_back(std::move(line), true);
  nodes.push_back(std::move(group));
}

std::string DiffTextRenderer::NameText(const Core::Model::DefinedName& name) {
  if (name.Unreadable()) return Loc::Get("Diff.Unreadable");
  return "'" + Core::Model::NameDisplayText::RefersTo(name) + "'";
}

std::string DiffTextRenderer::RowGap(int index) {
  return "(" + LineRangeText::Gap(index, [](int i) { return A1::RowToLabel(i); }) + ")";
}

std::string DiffTextRenderer::ColumnGap(int index) {
  return "(" + LineRangeText::Gap(index, [](int i) { return A1::ColumnToLetters(i); }) + ")";
}

std::string DiffTextRenderer::Value(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::string();
  const std::string& s = *text;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\r') {
      // CR LF counts as one line ending: "a\r\nb" becomes "a b" with a single blank.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += ' ';
    } else if (c == '\n' || c == '\f') {
      out += ' ';
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) {
      // NEL takes two bytes in UTF-8, so its second byte is skipped too.
      ++i;
      out += ' ';
    } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      // LS and PS take three bytes each and differ only in the last; all three become one blank.
      i += 2;
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace Ruvex::UseCase
