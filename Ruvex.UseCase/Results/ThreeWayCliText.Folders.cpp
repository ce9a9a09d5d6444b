// Three-way folder and tree results as text: a line per file triple, a node
// per shown folder, the reports and name-status lists, and the rows a
// session stores.

#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/ThreeWayMarkText.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"

namespace Ruvex::UseCase {

using Core::Comparison::UnreadNote;
using Core::Comparison::ThreeWay::ThreeWayDirComparison;
using Core::Comparison::ThreeWay::ThreeWayFileComparison;
using Core::Comparison::ThreeWay::ThreeWayMarks;
using Core::Comparison::ThreeWay::ThreeWayTreeComparison;
using Localization::Loc;
using OptText = ThreeWayCliText::OptText;
using Roots = std::array<OptText, 3>;

namespace {

// Absent letters count as no side at all, so callers need not test for them first.
bool HasSide(const Core::Comparison::SideLetters& letters, char side) {
  return letters && std::find(letters->begin(), letters->end(), side) != letters->end();
}

// "o", "a", "b" of the sides.
ThreeWayCliText::Letters LowerLetters(const Core::Comparison::SideLetters& letters) {
  // An empty list is returned as absent too, so a result that is present holds at least one
  // letter.
  if (!letters || letters->empty()) return std::nullopt;
  std::vector<std::string> out;
  // Shifts an upper-case letter into lower case: 'O' is 79, and 79 - 65 + 97 = 111 is 'o'. Only A
  // to Z may come in.
  for (char side : *letters) out.emplace_back(1, static_cast<char>(side - 'A' + 'a'));
  return out;
}

// Index order is O, A, B throughout; any index other than 0 or 1 gives B.
const std::string& Pick(const ThreeWayCliText::Sides& sides, int i) {
  return i == 0 ? sides.O : i == 1 ? sides.A : sides.B;
}

std::vector<ThreeWayFileComparison> FilesByName(const std::vector<ThreeWayFileComparison>& files) {
  return ThreeWayCliText::ByName(
      files, [](const ThreeWayFileComparison& f) { return f.NameO; },
      [](const ThreeWayFileComparison& f) { return f.NameA; }, [](const ThreeWayFileComparison& f) { return f.NameB; });
}

std::vector<ThreeWayDirComparison> DirsByName(const std::vector<ThreeWayDirComparison>& dirs) {
  return ThreeWayCliText::ByName(
      dirs, [](const ThreeWayDirComparison& d) { return d.NameO; },
      [](const ThreeWayDirComparison& d) { return d.NameA; }, [](const ThreeWayDirComparison& d) { return d.NameB; });
}

std::string Header(std::string_view key, const std::string& markWord) { return Loc::Get(key) + ": " + markWord; }

// Writes one level depth first: the files of this folder, then each subfolder with the same
// showAll. Folders get no line of their own, and one without Contents adds nothing.
void AppendNameStatusLevel(std::string& text, const ThreeWayTreeComparison& tree, const Roots& folders,
                           const ThreeWayCliText::Sides& separators, bool showAll) {
  for (const auto& file : FilesByName(*tree.Files)) {
    const auto mark = ThreeWayMarks::Of(file);
    if (showAll || mark.Any()) text += ThreeWayCliText::FileLine(file, mark, folders, separators).Text + "\n";
  }
  for (const auto& dir : DirsByName(*tree.Dirs))
    if (dir.Contents)
      AppendNameStatusLevel(text, *dir.Contents, ThreeWayCliText::Child(folders, dir, separators), separators, showAll);
}

}  // namespace

// The root folder has no ThreeWayDirComparison and comes in as null, so each use of dir is
// guarded; the root therefore carries no note and no unreadable letters.
LineText ThreeWayCliText::FolderLine(const ThreeWayDirComparison* dir, const Roots& rel, const Mark& mark) {
  const auto side = [&](int i, char letter) {
    // Tested before the path, so a virtual side reads as an unreadable folder even when rel holds
    // a path for it.
    if (dir && HasSide(dir->VirtualSides, letter)) return SideValue::Absent("Text.No.FolderUnreadable");
    return SideValue::Folder(rel[static_cast<std::size_t>(i)]);
  };
  OptText note;
  Letters unreadable;
  if (dir && dir->Error) {
    note = dir->Error;
    unreadable = LowerLetters(dir->UnreadSides);
  }
  return Line("Line.Folder", side(0, 'O'), side(1, 'A'), side(2, 'B'), mark, note, unreadable);
}

std::string ThreeWayCliText::Summary(const ThreeWayTreeComparison* tree) {
  if (!tree) throw Core::Common::ArgumentNullException("tree");
  return ThreeWayMarkText::Format(ThreeWayMarks::Of(*tree));
}

// Chooses the note after the mark in three steps: without an error, the joined unread notes; with
// an error and unread sides, the error as it is; with an error but no unread side, the error
// wrapped in the "Text.Uncompared" wording.
OptText ThreeWayCliText::Reason(const ThreeWayFileComparison& file) {
  if (!file.Error) return UnreadNote::Join(*file.UnreadNotes);
  if (file.UnreadSides && !file.UnreadSides->empty()) return file.Error;
  return Loc::Format("Text.Uncompared", *file.Error);
}

// Gives the three sides without kind, mark or note. virtualSides is a run of upper-case letters,
// so "OB" marks the first and third side as virtual.
std::string ThreeWayCliText::FileSidesText(const OptText& nameO, const OptText& nameA, const OptText& nameB,
                                           const Sides& roots, const Sides& separators, std::string_view virtualSides) {
  const OptText names[3] = {nameO, nameA, nameB};
  std::string texts[3];
  for (int i = 0; i < 3; ++i)
    texts[i] = TwoWayCliText::BookSide(Pick(roots, i), names[i], Pick(separators, i),
                                       virtualSides.find("OAB"[i]) != std::string_view::npos)
                   .Text;
  return SidesText(texts[0], texts[1], texts[2]);
}

ThreeWayCliText::Sides ThreeWayCliText::Separators(std::string_view rootO, std::string_view rootA,
                                                   std::string_view rootB) {
  return {TreeComparisonRunner::Separator(rootO), TreeComparisonRunner::Separator(rootA),
          TreeComparisonRunner::Separator(rootB)};
}

LineText ThreeWayCliText::FileLine(const ThreeWayFileComparison& file, const Mark& mark, const Roots& roots,
                                   const Sides& separators) {
  const OptText names[3] = {file.NameO, file.NameA, file.NameB};
  SideValue sides[3];
  for (int i = 0; i < 3; ++i)
    sides[i] = TwoWayCliText::BookSide(roots[static_cast<std::size_t>(i)], names[i], Pick(separators, i),
                                       HasSide(file.VirtualSides, "OAB"[i]));
  // Follows the same split as Reason, so that the letters stored in the row belong to the note
  // shown: the file's own unread sides with an error, otherwise those of the notes.
  const Letters unreadable = file.Error ? LowerLetters(file.UnreadSides) : UnreadNote::SidesOf(*file.UnreadNotes);
  return Line("Line.Book", sides[0], sides[1], sides[2], mark, Reason(file), unreadable);
}

// Makes a node per file in name order, with the differences inside the book as children. The roots
// only tell which sides exist, since their paths are not shown here.
std::vector<ThreeWayCliText::TextNode> ThreeWayCliText::FileNodes(const std::vector<ThreeWayFileComparison>& files,
                                                                  bool showAll, bool keepApart, const Roots& roots) {
  Roots shown;
  // A present root becomes an empty text and an absent one stays absent: {"./x/", absent, "./x/"}
  // turns into {"", absent, ""}.
  for (std::size_t i = 0; i < 3; ++i)
    if (roots[i]) shown[i] = std::string();
  const Sides separators{"", "", ""};
  std::vector<TextNode> nodes;
  bool anyChildren = false;
  for (const auto& file : FilesByName(files)) {
    const auto mark = ThreeWayMarks::Of(file);
    // Without showAll, an unmarked file is dropped before its contents are rendered.
    if (!showAll && !mark.Any()) continue;
    TextNode node(FileLine(file, mark, shown, separators), false);
    if (file.Contents) node.Children = BookNodes(*file.Contents, showAll, file.Missing);
    anyChildren = anyChildren || !node.Children.empty();
    nodes.push_back(std::move(node));
  }
  // Known only after the loop, because a single file with children switches compact off for all of
  // its siblings.
  const bool compact = !keepApart && !anyChildren;
  for (auto& node : nodes) node.Compact = compact;
  return nodes;
}

// Extends each side's path by one folder name. A side missing in the parent or in this folder
// becomes absent and stays so for everything below it, because each level starts from the result
// of the one above.
Roots ThreeWayCliText::Child(const Roots& rel, const ThreeWayDirComparison& dir, const Sides& separators) {
  const OptText names[3] = {dir.NameO, dir.NameA, dir.NameB};
  Roots child;
  for (std::size_t i = 0; i < 3; ++i)
    if (rel[i] && names[i]) child[i] = TwoWayCliText::Join(*rel[i], *names[i], Pick(separators, static_cast<int>(i)));
  return child;
}

// Appends a node for this folder and then walks its subfolders in name order. All nodes go into
// the one flat list, so a subfolder follows its parent there and is not its child; only files
// become children.
void ThreeWayCliText::WalkTree(const ThreeWayTreeComparison& tree, const ThreeWayDirComparison* dir, const Roots& rel,
                               const Sides& separators, bool showAll, std::vector<TextNode>& nodes) {
  const auto mark = dir ? ThreeWayMarks::OfRow(*dir) : ThreeWayMarks::OfRow(tree);
  // A folder with an error is listed even if its mark is empty and showAll is off, or its note
  // would be lost.
  if (showAll || mark.Any() || (dir && dir->Error)) {
    TextNode node(FolderLine(dir, rel, mark), false);
    node.Children = FileNodes(*tree.Files, showAll, false, rel);
    nodes.push_back(std::move(node));
  }
  for (const auto& sub : DirsByName(*tree.Dirs)) {
    const Roots child = Child(rel, sub, separators);
    // With Contents, the recursive call writes the subfolder's own row; without them nothing
    // would, so the other branch adds the row itself, by the same three conditions.
    if (sub.Contents) {
      WalkTree(*sub.Contents, &sub, child, separators, showAll, nodes);
    } else {
      const auto subMark = ThreeWayMarks::OfRow(sub);
      if (showAll || subMark.Any() || sub.Error) nodes.emplace_back(FolderLine(&sub, child, subMark), false);
    }
  }
}

std::vector<ComparisonRow> ThreeWayCliText::FolderRows(const ThreeWayTreeComparison& tree) {
  // showAll is on, so unchanged files become rows too. The three empty roots count as present,
  // which keeps every side open to a name.
  return DiffTextRenderer::Rows(FileNodes(*tree.Files, true, true, {std::string(), std::string(), std::string()}));
}

std::vector<ComparisonRow> ThreeWayCliText::TreeRows(const ThreeWayTreeComparison& tree, std::string_view rootO,
                                                     std::string_view rootA, std::string_view rootB) {
  const auto separators = Separators(rootO, rootA, rootB);
  std::vector<TextNode> nodes;
  // The root is shown as "." plus the side's separator. With "/" that is "./", which
  // SideValue::FolderName stores as ".". The real root paths serve only to find the separators.
  WalkTree(tree, nullptr, {"." + separators.O, "." + separators.A, "." + separators.B}, separators, true, nodes);
  return DiffTextRenderer::Rows(nodes);
}

std::string ThreeWayCliText::RenderFolder(const ThreeWayTreeComparison& folder, bool showAll) {
  return DiffTextRenderer::Render(
      Header("Line.FolderResult", Summary(&folder)),
      FileNodes(*folder.Files, showAll, true, {std::string(), std::string(), std::string()}));
}

std::string ThreeWayCliText::RenderTree(const ThreeWayTreeComparison& tree, const std::string& rootO,
                                        const std::string& rootA, const std::string& rootB, bool showAll) {
  const auto separators = Separators(rootO, rootA, rootB);
  std::vector<TextNode> nodes;
  WalkTree(tree, nullptr, {"." + separators.O, "." + separators.A, "." + separators.B}, separators, showAll, nodes);
  return DiffTextRenderer::Render(Header("Line.TreeResult", Summary(&tree)), nodes);
}

std::string ThreeWayCliText::RenderTreeNameStatus(const ThreeWayTreeComparison& tree, const std::string& rootO,
                                                  const std::string& rootA, const std::string& rootB, bool showAll) {
  std::string text;
  // Starts from the real root paths, unlike RenderTree, so each line shows its file below the root
  // given by the caller.
  AppendNameStatusLevel(text, tree, {rootO, rootA, rootB}, Separators(rootO, rootA, rootB), showAll);
  return text;
}

}  // namespace Ruvex::UseCase
