/*
 * Decides whether a path argument can be used and throws at the first failed test. Workbook and
 * Directory run the text checks of RequireAbsolute first and ask the file system afterwards, so a
 * malformed path never reaches it. Returning normally is the only sign of success.
 */
#include "Ruvex.Mcp/Arguments/PathGuard.h"

#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.UseCase/Runners/Folders/ExcelFileTypes.h"

namespace Ruvex::Mcp {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(std::string message) { throw Core::Common::UserSideException(message); }

// Adds no quotation marks itself: the head ends with the opening one and the tail starts with the
// closing one, as LocalPathNote does.
std::string Quoted(std::string_view head, std::string_view path, std::string_view tail) {
  return std::string(head) + std::string(path) + std::string(tail);
}

// The file system's plain tests; a path that cannot be examined does not exist.
bool FolderAt(std::string_view path) {
  // The error_code overload returns false on failure instead of throwing, so an unreadable path
  // leads to a refusal message and not to a filesystem_error.
  std::error_code error;
  return fs::is_directory(fs::path(path), error);
}

bool FileAt(std::string_view path) {
  std::error_code error;
  const auto status = fs::status(fs::path(path), error);
  // Whatever exists and is not a folder counts as a file. Symbolic links are followed, so a link
  // to a folder is a folder.
  return !error && fs::exists(status) && !fs::is_directory(status);
}

std::string ExtensionList() {
  std::string list;
  for (const std::string_view extension : UseCase::ExcelFileTypes::Extensions) {
    if (!list.empty()) list += "・";
    list += extension;
  }
  return list;
}

}  // namespace

void PathGuard::RequireAbsolute(std::string_view path) {
  // This must come first, since front() below is undefined on an empty view. Trimming serves this
  // test alone: a path with a blank before its slash is refused as relative.
  if (Core::Text::Trim(path).empty())
    Refuse(
        "パスが空です。このサーバはあなたのPC上で動くため、ローカルの絶対パスを指定してください。チャットに添付した"
        "ファイルは参照できません（Claude "
        "側にあり、このPCのファイルではありません）。比較したいファイルがローカルにある"
        "なら、そのフルパスを渡してください。");
  // A URL does not begin with a slash either, so after the next test it would be reported as a
  // relative path.
  if (path.find("://") != std::string_view::npos) Refuse(Quoted("URL は使えません: '", path, LocalPathNote));
  if (path.front() != '/') Refuse(Quoted("相対パスは使えません: '", path, LocalPathNote));
}

void PathGuard::Workbook(std::string_view path) {
  RequireAbsolute(path);
  if (FolderAt(path))
    Refuse(Quoted("ファイルではなくフォルダです: '", path, "'。ブックのファイルのパスを指定してください。"));
  if (FileAt(path)) {
    // The extension matters only once the file is known to exist; a missing file with a wrong
    // extension is reported as not found.
    if (UseCase::ExcelFileTypes::HasExcelExtension(path)) return;
    Refuse("Excel ファイル（" + ExtensionList() + "）ではありません: '" + std::string(path) + "'。");
  }
  Refuse(Quoted("ファイルが見つかりません: '", path, LocalPathNote));
}

void PathGuard::Directory(std::string_view path) {
  RequireAbsolute(path);
  if (FileAt(path)) Refuse(Quoted("フォルダではなくファイルです: '", path, "'。フォルダのパスを指定してください。"));
  if (FolderAt(path)) return;
  Refuse(Quoted("フォルダが見つかりません: '", path, LocalPathNote));
}

}  // namespace Ruvex::Mcp
