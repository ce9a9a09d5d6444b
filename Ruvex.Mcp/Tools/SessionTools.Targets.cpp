/*
 * Turns the target text of a cell read into a workbook path and a sheet name on one side of a
 * comparison. A comparison of single sheets needs no target, one of workbooks takes a sheet name,
 * and one of folders takes a path that ends in a sheet name. Two-way sessions walk a tree of
 * snapshots piece by piece, while three-way sessions search a flat list of rows by path and name.
 * A target may use the name from another side; the answer is built from the names on the requested
 * side where the comparison has them. Targets that cannot be resolved end in a UserSideException,
 * often with candidates.
 */
#include <algorithm>
#include <filesystem>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/StrJoin.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Mcp/Results/SessionRows.h"
#include "Ruvex.Mcp/Results/SessionSnapshots.h"
#include "Ruvex.Mcp/Tools/DetailTexts.h"
#include "Ruvex.Mcp/Tools/SessionTools.h"

namespace Ruvex::Mcp::Tools {

namespace {

using Core::Common::UserSideException;
using Sessions::ComparisonSession;
using UseCase::ComparisonKind;
using UseCase::ComparisonRow;
using ReadTarget = SessionTools::ReadTarget;
using namespace DetailTexts;

// An empty result means that the item does not exist on that side. Every letter but "A" reads as
// B, so callers have to rule out "O" first. The reference points into the item.
template <class Item>
const std::optional<std::string>& OnSide(const Item& item, const std::string& side) {
  return side == "A" ? item.nameA : item.nameB;
}

std::string FolderJoined(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

bool BlankTarget(const std::optional<std::string>& text) { return !text || Core::Text::Trim(*text).empty(); }

// Follows the pieces down the tree while building the path on disk beside it. For
// "sub/book.xlsx/Sheet1" the first piece moves into the subfolder, the second finds the file and
// the third is taken as its sheet. A piece that matches a file ends the loop by a return or a
// throw, so the throw after the loop is reached only when the pieces stop at a folder.
ReadTarget ResolveContainerTarget(const UseCase::ContainerSnapshot& root, const std::string& source,
                                  const std::string& target, const std::string& side) {
  const auto pieces = Pieces(target, '/');
  std::string folder = source;
  const UseCase::ContainerSnapshot* node = &root;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    // Subfolders are tried before files, so a piece that fits both is taken as the folder.
    const auto sub = std::find_if(node->subfolders.begin(), node->subfolders.end(),
                                  [&](const auto& item) { return Named(item, piece); });
    if (sub != node->subfolders.end()) {
      const auto& name = OnSide(*sub, side);
      if (!name)
        throw UserSideException("フォルダ '" + piece + "' は " + side + " 側に存在しません（" + sub->state + "）。");
      // Uses the folder's name on this side, because paired folders can have different names in A
      // and B.
      folder = FolderJoined(folder, *name);
      node = &sub->node;
      continue;
    }
    const auto file =
        std::find_if(node->files.begin(), node->files.end(), [&](const auto& item) { return Named(item, piece); });
    if (file == node->files.end())
      throw UserSideException("'" + piece + "' が見つかりません。候補（ファイル/サブフォルダ）: " + Candidates(*node));
    // Exactly one piece has to follow the file. With the file at index 1, two pieces lack the
    // sheet, three are right, and four are too deep.
    if (i + 1 == pieces.size())
      throw UserSideException("シート名まで指定してください（例 \"" + piece +
                              "/Sheet1\"）。候補: " + Names(file->sheets));
    if (i + 2 < pieces.size())
      throw UserSideException("パス '" + target + "' が深すぎます（ファイルの先はシート名のみ）。");
    if (file->error)
      throw UserSideException("ファイル '" + piece + "' は比較時に読めませんでした（" + *file->error + "）。");
    const auto& fileName = OnSide(*file, side);
    if (!fileName)
      throw UserSideException("ファイル '" + piece + "' は " + side + " 側に存在しません（" + file->state + "）。");
    const std::string& sheetName = pieces[i + 1];
    // A file found on one side only has its sheet name passed on as written, without a check
    // against the sheet list. If the workbook has no such sheet, ReadCells reports it when
    // reading.
    if (file->state == "onlyA" || file->state == "onlyB") return {FolderJoined(folder, *fileName), sheetName};
    const auto sheet = std::find_if(file->sheets.begin(), file->sheets.end(),
                                    [&](const auto& item) { return Named(item, sheetName); });
    if (sheet == file->sheets.end())
      throw UserSideException("シート '" + sheetName + "' が見つかりません。候補: " + Names(file->sheets));
    const auto& name = OnSide(*sheet, side);
    if (!name)
      throw UserSideException("シート '" + sheetName + "' は " + side + " 側に存在しません（" + sheet->state + "）。");
    return {FolderJoined(folder, *fileName), *name};
  }
  throw UserSideException("target はシートまで指定してください（例 \"book.xlsx/Sheet1\"）。ここにあるもの: " +
                          Candidates(*node));
}

// --- three-way rows

const std::optional<UseCase::RowSide>& RowSideOf(const ComparisonRow& row, const std::string& side) {
  // An unset side means that the row is absent there. Letters other than "O" and "A" read as B.
  return side == "O" ? row.o : side == "A" ? row.a : row.b;
}

// Empty both when the side is absent and when it has no name, so callers treat the two cases
// alike.
std::optional<std::string> RowName(const ComparisonRow& row, const std::string& side) {
  const auto& rowSide = RowSideOf(row, side);
  if (!rowSide || !rowSide->name) return std::nullopt;
  return std::string(*rowSide->name);
}

// Accepts direct children only. With the prefix "sub/book.xlsx/" the path "sub/book.xlsx/Sheet1"
// fits, but one with a further slash does not. An empty prefix accepts sheet paths without any
// slash.
bool IsSheetUnder(const ComparisonRow& row, const std::string& prefix) {
  return row.kind == "sheet" && row.path.starts_with(prefix) && row.path.find('/', prefix.size()) == std::string::npos;
}

// Each sheet is offered under one name, the first it has in the order O, A, B. Repeated names are
// dropped and the order of the rows is kept.
std::vector<std::string> SheetCandidates(const std::vector<ComparisonRow>& rows, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& row : rows) {
    if (!IsSheetUnder(row, prefix)) continue;
    auto name = RowName(row, "O");
    if (!name) name = RowName(row, "A");
    if (!name) name = RowName(row, "B");
    if (name && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
  }
  return names;
}

// Translates a sheet name from any side into the name on the requested side. If a sheet is "Q1" in
// O and "Q1 new" in B, the name "Q1" with side "B" gives "Q1 new". The comparison is exact, and an
// absent side matches nothing.
std::string SheetName(const std::vector<ComparisonRow>& rows, const std::string& prefix, const std::string& name,
                      const std::string& side) {
  for (const auto& row : rows) {
    if (!IsSheetUnder(row, prefix)) continue;
    if (RowName(row, "O") != name && RowName(row, "A") != name && RowName(row, "B") != name) continue;
    // The first row that carries the name decides. If that sheet is missing on the requested side
    // the call fails, and later rows are not tried.
    if (auto onSide = RowName(row, side)) return *onSide;
    throw UserSideException("シート '" + name + "' は " + side + " 側にありません。");
  }
  const auto candidates = SheetCandidates(rows, prefix);
  if (!candidates.empty())
    throw UserSideException("シート '" + name + "' が見つかりません。候補: " + Core::Text::StrJoin(candidates, ", "));
  // Without any named sheet row under the prefix there is nothing to check against, so the name is
  // passed on as written and the read decides.
  return name;
}

const std::optional<std::string>& SourceOf(const ComparisonSession& session, const std::string& side) {
  return side == "O" ? session.SrcO : side == "A" ? session.SrcA : session.SrcB;
}

// Works in three steps: find the book row that the target starts with, take the rest as the sheet
// name, then build the path on disk from the folder row and the book's own name on the side.
ReadTarget FolderBookTarget(const ComparisonSession& session, const std::vector<ComparisonRow>& rows,
                            const std::string& written, const std::string& side) {
  std::string target = written;
  // Row paths are matched with forward slashes, so "sub\book.xlsx\Sheet1\" is brought to
  // "sub/book.xlsx/Sheet1" first.
  std::replace(target.begin(), target.end(), '\\', '/');
  while (!target.empty() && target.back() == '/') target.pop_back();
  const ComparisonRow* book = nullptr;
  std::string matched;
  for (const auto& row : rows) {
    if (row.kind != "book") continue;
    const auto slash = row.path.rfind('/');
    // Keeps its closing slash, so "sub/book.xlsx" gives "sub/" and a book at the top gives an
    // empty string. Each side's file name is then appended in turn, which lets a renamed book be
    // found by any of its names.
    const std::string folder = slash == std::string::npos ? std::string() : row.path.substr(0, slash + 1);
    for (const char* letter : {"O", "A", "B"}) {
      const auto name = RowName(row, letter);
      if (!name) continue;
      const std::string text = folder + *name;
      // The text has to end the target or be followed by a slash. Otherwise "book.xls" would match
      // the start of "book.xlsx/Sheet1".
      const bool hit = target == text || (target.starts_with(text) && target[text.size()] == '/');
      if (hit && (!book || book->path.size() < text.size())) {
        book = &row;
        matched = text;
      }
    }
  }
  if (!book) {
    std::vector<std::string> paths;
    // At most 20 books are listed, to keep the message short for large folders.
    for (const auto& row : rows)
      if (row.kind == "book" && paths.size() < 20) paths.push_back(row.path);
    throw UserSideException(
        "target '" + written +
        "' のブックが見つかりません（\"<ブックの行の path>/<シート名>\" で指定してください）。候補: " +
        Core::Text::StrJoin(paths, ", "));
  }
  const std::string& bookPath = book->path;
  // Cuts by the text that matched, not by the row's path, since the two can differ in length when
  // the book has several names. "sub/book.xlsx" has 13 characters, so the sheet starts at index
  // 14, after the slash.
  const std::string sheet = target.size() > matched.size() ? target.substr(matched.size() + 1) : std::string();
  if (sheet.empty())
    throw UserSideException("シート名まで指定してください（例 \"" + bookPath +
                            "/Sheet1\"）。候補: " + Core::Text::StrJoin(SheetCandidates(rows, bookPath + "/"), ", "));
  // The list of unreadable sides is searched for the lower-case letter. Only the requested side
  // matters, so a book that failed on one side can still be read on another.
  std::string lower = Core::Text::ToLowerInvariant(side);
  if (book->error && book->unreadable &&
      std::find(book->unreadable->begin(), book->unreadable->end(), lower) != book->unreadable->end())
    throw UserSideException("ブック '" + bookPath + "' の " + side + " 側は比較時に読めませんでした（" +
                            std::string(*book->error) + "）。");
  const auto bookName = RowName(*book, side);
  if (!bookName) throw UserSideException("ブック '" + bookPath + "' は " + side + " 側にありません。");
  const auto slash = bookPath.rfind('/');
  const std::string folderPath = slash == std::string::npos ? std::string() : bookPath.substr(0, slash);
  const std::string root = SourceOf(session, side).value_or("");
  std::string folder = root;
  // A book at the top of a comparison without folder rows lies directly in the source folder. In
  // all other cases the folder row has to be found, because it holds the folder's name on this
  // side.
  const bool anyFolderRow = std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.kind == "folder"; });
  if (!folderPath.empty() || anyFolderRow) {
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const auto& item) { return item.kind == "folder" && item.path == folderPath; });
    if (row == rows.end()) throw UserSideException("ブック '" + bookPath + "' のフォルダが見つかりません。");
    const auto relative = RowName(*row, side);
    if (!relative) throw UserSideException("ブック '" + bookPath + "' は " + side + " 側にありません。");
    // The name in a folder row is joined to the source root, not to a parent folder, and "."
    // stands for the root itself.
    if (*relative != ".") folder = FolderJoined(root, *relative);
  }
  return {FolderJoined(folder, *bookName), SheetName(rows, bookPath + "/", sheet, side)};
}

}  // namespace

ReadTarget SessionTools::ResolveReadTarget(ComparisonSession& session, const std::optional<std::string>& target,
                                           const std::string& side) {
  const std::string source = (side == "A" ? session.SrcA : session.SrcB).value_or("");
  if (session.Kind == ComparisonKind::Sheet) {
    // The target may be left out or name the sheet of either side. With sheets "Old" in A and
    // "New" in B, target "Old" and side "B" give "New".
    if (!target || *target == session.SheetA || *target == session.SheetB)
      return {source, (side == "A" ? session.SheetA : session.SheetB).value_or("")};
    throw UserSideException("この比較の対象シートは A '" + session.SheetA.value_or("") + "' / B '" +
                            session.SheetB.value_or("") + "' です。");
  }
  if (session.Kind == ComparisonKind::Workbook) {
    if (BlankTarget(target))
      throw UserSideException("ブック比較では target（シート名・A/B どちら側の名前でも可）を指定してください。");
    // Kept in a variable because the iterator and the name below refer into it.
    const auto sheets = Results::SessionSnapshots::Build(session);
    const auto sheet =
        std::find_if(sheets->begin(), sheets->end(), [&](const auto& item) { return Named(item, *target); });
    if (sheet == sheets->end())
      throw UserSideException("シート '" + *target + "' が見つかりません。候補: " + Names(*sheets));
    const auto& name = OnSide(*sheet, side);
    if (!name)
      throw UserSideException("シート '" + *target + "' は " + side + " 側に存在しません（" + sheet->state + "）。");
    return {source, *name};
  }
  if (BlankTarget(target))
    throw UserSideException(
        "フォルダ/ツリー比較では target（\"ファイル名/シート名\"・例 \"book.xlsx/Sheet1\"）を指定してください。");
  // The snapshot is needed only during this statement, since the returned target owns its strings.
  return ResolveContainerTarget(*Results::SessionSnapshots::BuildContainer(session), source, *target, side);
}

ReadTarget SessionTools::ThreeWayReadTarget(ComparisonSession& session, const std::optional<std::string>& target,
                                            const std::string& side) {
  // This is the workbook itself for sheet and workbook comparisons, but the root folder for the
  // folder kinds.
  const std::string source = SourceOf(session, side).value_or("");
  if (session.Kind == ComparisonKind::Sheet3) {
    if (!target || *target == session.SheetO || *target == session.SheetA || *target == session.SheetB)
      return {source, (side == "O" ? session.SheetO : side == "A" ? session.SheetA : session.SheetB).value_or("")};
    throw UserSideException("この比較の対象シートは O '" + session.SheetO.value_or("") + "' / A '" +
                            session.SheetA.value_or("") + "' / B '" + session.SheetB.value_or("") + "' です。");
  }
  // Fetched only after the single-sheet case, which is answered from the session's own fields.
  const auto rows = Results::SessionRows::Of(session);
  if (!target || target->empty()) {
    if (session.IsThreeWayFolder())
      throw UserSideException(
          "フォルダの 3-way では target に \"sub/book.xlsx/シート名\"（ブックの行の "
          "path＋シート名）を指定してください。");
    throw UserSideException("ブックの 3-way では target（シート名・O・A・B どの側の名前でも可）を指定してください。");
  }
  // In a workbook comparison the sheet rows have no book path in front, hence the empty prefix.
  if (session.Kind == ComparisonKind::Workbook3) return {source, SheetName(*rows, "", *target, side)};
  return FolderBookTarget(session, *rows, *target, side);
}

}  // namespace Ruvex::Mcp::Tools
