/*
 * Builds one side of a result line as a pair: bracketed or localized text for reading, and the
 * bare value or an absence word for the stored row. A side without a name or path is handed to
 * Absent, which takes the stored word from a fixed table and the shown text from Loc, both under
 * the same key.
 */
#include "Ruvex.UseCase/Results/SideValue.h"

#include <utility>

#include "Ruvex.Core/Common/ArgumentErrors.h"

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::UseCase {

using Localization::Loc;

SideValue SideValue::Name(const std::optional<std::string>& name) {
  if (!name) return Absent("Text.None");
  SideValue value;
  value.Text = "[" + *name + "]";
  value.Data.name = *name;
  return value;
}

SideValue SideValue::Folder(const std::optional<std::string>& path) {
  if (!path) return Absent("Text.None");
  SideValue value;
  value.Text = "[" + *path + "]";
  value.Data.name = FolderName(*path);
  return value;
}

std::string SideValue::FolderName(std::string_view path) {
  std::string name(path);
  for (char& c : name)
    if (c == '\\') c = '/';
  // A bare "./" becomes empty here and then "."; ".\sub" is already "./sub" by now and ends as
  // "sub".
  if (name.size() > 1 && name.starts_with("./")) name.erase(0, 2);
  return name.empty() ? "." : name;
}

SideValue SideValue::Absent(std::string_view textKey) {
  SideValue value;
  // Looked up before the text, so an unknown key throws before Loc is asked for it.
  value.Data.absent = AbsentWord(textKey);
  value.Text = Loc::Get(textKey);
  return value;
}

std::string SideValue::AbsentWord(std::string_view textKey) {
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"Text.None", "none"},
      {"Text.No.Row", "noRow"},
      {"Text.No.Line", "noRow"},
      {"Text.No.Book", "noBook"},
      {"Text.No.Chart", "noChart"},
      {"Text.No.Query", "noQuery"},
      {"Text.No.Sheet", "noSheet"},
      {"Text.No.Column", "noColumn"},
      {"Text.No.Folder", "noFolder"},
      {"Text.No.Module", "noModule"},
      {"Text.Unreadable", "unreadable"},
      {"Text.No.BookUnreadable", "bookUnreadable"},
      {"Text.No.FolderUnreadable", "folderUnreadable"},
  };
  for (const auto& [key, word] : kWords)
    if (key == textKey) return std::string(word);
  throw Core::Common::ArgumentOutOfRangeException("key", "未知の無い側の語");
}

}  // namespace Ruvex::UseCase
