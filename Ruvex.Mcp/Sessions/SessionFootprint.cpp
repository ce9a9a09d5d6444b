#include "Ruvex.Mcp/Sessions/SessionFootprint.h"

#include "Ruvex.Core/Common/HeapFootprint.h"

namespace Ruvex::Mcp::Sessions {

namespace {

using Core::Common::HeapFootprint;

std::uint64_t TextBytes(const UseCase::OptionalText& text) {
  return text ? HeapFootprint::Block(sizeof(std::string)) + HeapFootprint::Of(*text) : 0;
}

template <class T>
std::uint64_t ListBlock(const std::vector<T>& list) {
  return list.capacity() == 0 ? 0 : HeapFootprint::Block(list.capacity() * sizeof(T));
}

std::uint64_t SideBytes(const std::optional<UseCase::RowSide>& side) {
  if (!side) return 0;
  std::uint64_t bytes = 0;
  for (const auto* text :
       {&side->name, &side->at, &side->gap, &side->value, &side->absent, &side->link, &side->hint, &side->strike,
        &side->type, &side->element, &side->refersTo, &side->values, &side->categories})
    bytes += TextBytes(*text);
  return bytes;
}

std::uint64_t RowBytes(const UseCase::ComparisonRow& row) {
  std::uint64_t bytes = HeapFootprint::Of(row.kind) + HeapFootprint::Of(row.path) + SideBytes(row.o) +
                        SideBytes(row.a) + SideBytes(row.b) + TextBytes(row.error);
  if (row.mark)
    for (const auto* text : {&row.mark->content, &row.mark->naming, &row.mark->a, &row.mark->b, &row.mark->relation,
                             &row.mark->renameRelation})
      bytes += TextBytes(*text);
  if (row.unreadable) {
    bytes += ListBlock(*row.unreadable);
    for (const auto& side : *row.unreadable) bytes += HeapFootprint::Of(side);
  }
  return bytes;
}

std::uint64_t AxisBytes(const UseCase::AxisAlignment& axis) {
  std::uint64_t bytes = ListBlock(axis.movedAtoB) + ListBlock(axis.surplusA) + ListBlock(axis.surplusB);
  for (const auto& move : axis.movedAtoB) bytes += HeapFootprint::Of(move.a) + HeapFootprint::Of(move.b);
  for (const auto* list : {&axis.surplusA, &axis.surplusB})
    for (const auto& label : *list) bytes += HeapFootprint::Of(label);
  return bytes;
}

std::uint64_t SheetBytes(const UseCase::SheetSnapshot& sheet) {
  std::uint64_t bytes = HeapFootprint::Of(sheet.nameA) + HeapFootprint::Of(sheet.nameB) +
                        HeapFootprint::Of(sheet.state) + AxisBytes(sheet.rows) + AxisBytes(sheet.columns) +
                        ListBlock(sheet.rowScores) + ListBlock(sheet.columnScores);
  for (const auto* scores : {&sheet.rowScores, &sheet.columnScores})
    for (const auto& score : *scores) bytes += HeapFootprint::Of(score.a) + HeapFootprint::Of(score.b);
  return bytes;
}

std::uint64_t ContainerBytes(const UseCase::ContainerSnapshot& node) {
  std::uint64_t bytes = ListBlock(node.files) + ListBlock(node.subfolders);
  for (const auto& file : node.files) {
    bytes += HeapFootprint::Of(file.nameA) + HeapFootprint::Of(file.nameB) + HeapFootprint::Of(file.state) +
             HeapFootprint::Of(file.error) + ListBlock(file.sheets);
    for (const auto& sheet : file.sheets) bytes += SheetBytes(sheet);
  }
  for (const auto& folder : node.subfolders)
    bytes += HeapFootprint::Of(folder.nameA) + HeapFootprint::Of(folder.nameB) + HeapFootprint::Of(folder.state) +
             ContainerBytes(folder.node);
  return bytes;
}

}  // namespace

std::uint64_t SessionFootprint::Of(const ComparisonSession& session) {
  std::uint64_t bytes = HeapFootprint::Block(sizeof(ComparisonSession));
  if (const auto rows = session.CachedRows()) {
    bytes += ListBlock(*rows);
    for (const auto& row : *rows) bytes += RowBytes(row);
    // The facts of a page's filters: one byte a row, made on the first page.
    bytes += HeapFootprint::Block(rows->size());
  }
  if (const auto sheets = session.CachedSheets()) {
    bytes += ListBlock(*sheets);
    for (const auto& sheet : *sheets) bytes += SheetBytes(sheet);
  }
  if (const auto container = session.CachedContainer()) bytes += ContainerBytes(*container);
  return bytes;
}

}  // namespace Ruvex::Mcp::Sessions
