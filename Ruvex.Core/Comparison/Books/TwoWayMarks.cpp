/*
 * Maps each kind of comparison result to a content and naming mark, building containers from the
 * marks of their children. Children are drawn lazily through TwoWayMark::Of, so the work stops at
 * the first certain difference. A child whose name differs is certain even when its content is the
 * same, so it makes its container Differs. Containers built from children report their own naming
 * as Same, and a pair adds the naming of its two sides.
 */
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"

#include <optional>
#include <string>
#include <vector>

namespace Ruvex::Core::Comparison {

namespace {

// A missing name is not a naming difference; one-sidedness is expressed by the content instead.
TwoWayNaming NamingOf(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a && b && *a != *b ? TwoWayNaming::NameDiffers : TwoWayNaming::Same;
}

// Lazily yields the marks of a list, one call at a time.
template <class List, class MarkOf>
auto Each(const List& items, MarkOf markOf) {
  // Holds iterators into the list, so the list must outlive the returned callable. The callable is
  // mutable because each call moves its position.
  return [it = items.begin(), end = items.end(), markOf]() mutable -> std::optional<TwoWayMark> {
    if (it == end) return std::nullopt;
    return markOf(*it++);
  };
}

// The lazy mark sequence of a tree: its files, then each subfolder (an error
// mark, then its own mark and its subtree depth first). An explicit stack keeps
// deep trees off the call stack.
class TreeMarks {
 public:
  explicit TreeMarks(const TreeComparison& root) { Push(root); }

  std::optional<TwoWayMark> operator()() {
    while (!frames_.empty()) {
      // This reference is valid only until frames_ changes, so nothing may use it after a push or
      // pop.
      Frame& f = frames_.back();
      if (f.book < f.tree->BookPairs.size()) return TwoWayMarks::Of((*f.tree->BookPairs)[f.book++]);
      if (f.dir >= f.tree->DirPairs.size()) {
        frames_.pop_back();
        continue;
      }
      // A subfolder takes up to three steps: its error, its own mark, then the descent. The step
      // is stored before each return, so the next call resumes after the mark just given.
      const DirPairComparison& d = (*f.tree->DirPairs)[f.dir];
      switch (f.step) {
        case 0:
          f.step = 1;
          if (d.Error) return TwoWayMark{TwoWayContent::MaybeDiffers, TwoWayNaming::Same};
          // Without an error there is no mark to give yet, so the same call goes on to the pair's
          // own mark.
          [[fallthrough]];
        case 1:
          f.step = 2;
          // Differing folder names make this mark certain, which ends the walk before the subtree
          // is entered.
          if (d.Comparison) return TwoWayMark{TwoWayContent::Same, NamingOf(d.NameA, d.NameB)};
          return TwoWayMark{d.NameA && !d.NameB ? TwoWayContent::OnlyA : TwoWayContent::OnlyB, TwoWayNaming::Same};
        default:
          // The frame must move on to the next subfolder before Push, which may reallocate frames_
          // and leave f dangling. On return from the subtree the walk then resumes at the right
          // place.
          f.step = 0;
          ++f.dir;
          if (d.Comparison) Push(*d.Comparison);
          continue;
      }
    }
    return std::nullopt;
  }

 private:
  struct Frame {
    // Not owned: the tree must outlive the walk.
    const TreeComparison* tree;
    std::size_t book = 0;
    std::size_t dir = 0;
    int step = 0;
  };
  void Push(const TreeComparison& tree) { frames_.push_back({&tree}); }
  std::vector<Frame> frames_;
};

}  // namespace

TwoWayContent TwoWayMarks::Of(const SheetComparison& sheet) {
  // Certain differences are asked for first; HasDiff alone then means that the sheet may differ.
  if (sheet.HasCertainDiff()) return TwoWayContent::Differs;
  return sheet.HasDiff() ? TwoWayContent::MaybeDiffers : TwoWayContent::Same;
}

TwoWayMark TwoWayMarks::OfSheetComparison(const SheetComparison& sheet) {
  TwoWayContent content = Of(sheet);
  // Unread styles raise Same alone; a result that already differs or may differ keeps its content.
  if (content == TwoWayContent::Same && sheet.UnreadStyles) content = TwoWayContent::MaybeDiffers;
  return {content, TwoWayNaming::Same};
}

TwoWayMark TwoWayMarks::Of(const SheetPairComparison& pair, bool ignoreNames) {
  if (pair.IsOnlyA()) return {TwoWayContent::OnlyA, TwoWayNaming::Same};
  if (pair.IsOnlyB()) return {TwoWayContent::OnlyB, TwoWayNaming::Same};
  // Reached when the pair is not one-sided, so the result is a plain Same mark.
  if (!pair.Comparison) return {};
  const bool namesDiffer = !ignoreNames && pair.NameA.value_or("") != pair.NameB.value_or("");
  return {Of(*pair.Comparison), namesDiffer ? TwoWayNaming::NameDiffers : TwoWayNaming::Same};
}

TwoWayMark TwoWayMarks::Of(const ICodeComparison& unit) {
  TwoWayContent content;
  // The missing side is tested first, so HasDiff decides only when both units are present.
  if (!unit.UnitB())
    content = TwoWayContent::OnlyA;
  else if (!unit.UnitA())
    content = TwoWayContent::OnlyB;
  else
    content = unit.HasDiff() ? TwoWayContent::Differs : TwoWayContent::Same;
  return {content, unit.NameDiffers() ? TwoWayNaming::NameDiffers : TwoWayNaming::Same};
}

TwoWayMark TwoWayMarks::Of(const NameDiff& name) {
  TwoWayContent content = TwoWayContent::Same;
  switch (name.Kind) {
    case NameDiffKind::Changed:
      content = TwoWayContent::Differs;
      break;
    case NameDiffKind::OnlyA:
      content = TwoWayContent::OnlyA;
      break;
    case NameDiffKind::OnlyB:
      content = TwoWayContent::OnlyB;
      break;
    case NameDiffKind::Unknown:
      content = TwoWayContent::MaybeDiffers;
      break;
    case NameDiffKind::Renamed:
      // The change shows in the naming half: "Tax" against "TAX" gives Same with NameDiffers,
      // which is certain and makes the book Differs.
      content = TwoWayContent::Same;
      break;
  }
  return {content, name.NameDiffers() ? TwoWayNaming::NameDiffers : TwoWayNaming::Same};
}

TwoWayMark TwoWayMarks::Of(const BookComparison& book) {
  // Children in order: sheets, names, modules, queries, unread notes.
  enum class Stage { Sheets, Names, Modules, Queries, Notes, Done };
  Stage stage = Stage::Sheets;
  std::size_t i = 0;
  // Fetched once up front, so that the index runs over one fixed list.
  const std::vector<UnreadNote> notes = book.UnreadNotes();
  const auto next = [&]() -> std::optional<TwoWayMark> {
    while (true) {
      switch (stage) {
        case Stage::Sheets:
          if (i < book.SheetPairs.size()) return Of((*book.SheetPairs)[i++], false);
          // The index is shared by all stages and must return to zero with each change of stage.
          // The loop then tries the next stage in the same call, so empty or absent lists yield no
          // mark and do not end the sequence early.
          stage = Stage::Names, i = 0;
          break;
        case Stage::Names:
          if (book.NameDiffs && i < book.NameDiffs->size()) return Of((**book.NameDiffs)[i++]);
          stage = Stage::Modules, i = 0;
          break;
        case Stage::Modules:
          if (book.Modules && i < book.Modules->size())
            return Of(static_cast<const ICodeComparison&>((**book.Modules)[i++]));
          stage = Stage::Queries, i = 0;
          break;
        case Stage::Queries:
          if (book.Queries && i < book.Queries->size())
            return Of(static_cast<const ICodeComparison&>((**book.Queries)[i++]));
          stage = Stage::Notes, i = 0;
          break;
        case Stage::Notes:
          if (i < notes.size()) {
            ++i;
            // An unread part can hide a difference but does not prove one, so it can raise a book
            // to MaybeDiffers at most.
            return TwoWayMark{TwoWayContent::MaybeDiffers, TwoWayNaming::Same};
          }
          stage = Stage::Done;
          break;
        case Stage::Done:
          return std::nullopt;
      }
    }
  };
  return {TwoWayMark::Of(next), TwoWayNaming::Same};
}

TwoWayMark TwoWayMarks::Of(const BookPairComparison& pair) {
  const TwoWayNaming naming = NamingOf(pair.NameA, pair.NameB);
  // Must come before the tests below: a failed pair is neither IsOnlyA nor IsOnlyB and would
  // otherwise end as Same for lack of a comparison.
  if (pair.Error) return {TwoWayContent::MaybeDiffers, naming};
  if (pair.IsOnlyA()) return {TwoWayContent::OnlyA, TwoWayNaming::Same};
  if (pair.IsOnlyB()) return {TwoWayContent::OnlyB, TwoWayNaming::Same};
  if (!pair.Comparison) return {};
  return {Of(*pair.Comparison).Content, naming};
}

TwoWayMark TwoWayMarks::Of(const FolderComparison& folder) {
  return {TwoWayMark::Of(Each(folder.BookPairs, [](const BookPairComparison& p) { return Of(p); })),
          TwoWayNaming::Same};
}

// Subfolders are left out, so a row can be Same while the whole tree differs.
TwoWayMark TwoWayMarks::OfRow(const TreeComparison& root) {
  return {TwoWayMark::Of(Each(root.BookPairs, [](const BookPairComparison& p) { return Of(p); })), TwoWayNaming::Same};
}

TwoWayMark TwoWayMarks::OfRow(const DirPairComparison& dir) {
  TwoWayMark mark;
  if (dir.IsOnlyA())
    mark = {TwoWayContent::OnlyA, TwoWayNaming::Same};
  else if (dir.IsOnlyB())
    mark = {TwoWayContent::OnlyB, TwoWayNaming::Same};
  else if (dir.Comparison)
    mark = {OfRow(*dir.Comparison).Content, NamingOf(dir.NameA, dir.NameB)};
  // An error lifts Same to MaybeDiffers and leaves stronger content alone: an OnlyA folder with an
  // error stays OnlyA.
  if (dir.Error && mark.Content == TwoWayContent::Same) mark.Content = TwoWayContent::MaybeDiffers;
  return mark;
}

TwoWayMark TwoWayMarks::OfRow(const DirPairComparison& dir, TwoWayContent ownFiles) {
  TwoWayMark mark;
  if (dir.IsOnlyA())
    mark = {TwoWayContent::OnlyA, TwoWayNaming::Same};
  else if (dir.IsOnlyB())
    mark = {TwoWayContent::OnlyB, TwoWayNaming::Same};
  else
    mark = {ownFiles, NamingOf(dir.NameA, dir.NameB)};
  // Same rule as in the other overload, so both ways of building a row agree on unread folders.
  if (dir.Error && mark.Content == TwoWayContent::Same) mark.Content = TwoWayContent::MaybeDiffers;
  return mark;
}

TwoWayMark TwoWayMarks::OfEntry(const DirPairComparison& dir) {
  // Content stays Same here because the folder's files and subfolders give their own marks.
  if (dir.NameA && dir.NameB) return {TwoWayContent::Same, NamingOf(dir.NameA, dir.NameB)};
  return {dir.NameA ? TwoWayContent::OnlyA : TwoWayContent::OnlyB, TwoWayNaming::Same};
}

TwoWayMark TwoWayMarks::Of(const TreeComparison& tree) { return {TwoWayMark::Of(TreeMarks(tree)), TwoWayNaming::Same}; }

}  // namespace Ruvex::Core::Comparison
