#pragma once
// The checks of every tool argument that names a workbook or a folder, made
// before the tool does anything else: the server runs on the user's machine,
// while the assistant may hold files that exist only on its side, or pass a
// URL or a relative path. A refusal is a UserSideException with a fixed
// message that quotes the path as given and says that only local absolute
// paths work. Only the path text and the file system's existence tests are
// used; nothing is opened.

#include <string>
#include <string_view>

namespace Ruvex::Mcp {

class PathGuard {
 public:
  // Not empty or blank, no URL ("://"), absolute ("/" first).
  static void RequireAbsolute(std::string_view path);
  // RequireAbsolute, then an existing file with a workbook extension.
  static void Workbook(std::string_view path);
  // RequireAbsolute, then an existing folder.
  static void Directory(std::string_view path);

  // The closing of the messages about paths that cannot be used here.
  static constexpr std::string_view LocalPathNote =
      "'。このサーバはあなたのPC上で動くため、ローカルの絶対パスを指定してください。チャットに添付したファイルは参照で"
      "きません（Claude "
      "側にあり、このPCのファイルではありません）。比較したいファイルがローカルにあるなら、そのフルパス"
      "を渡してください。";
};

}  // namespace Ruvex::Mcp
