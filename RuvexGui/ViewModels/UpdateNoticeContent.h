#pragma once
// What the update notice says for a check's outcome, and which link its
// "what's new" button opens (none hides the button). Versions show as the
// user knows them: "v" and the version without a build suffix after "+".

#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/Updates/UpdateCheckResult.h"

namespace Ruvex::Gui {

struct UpdateNoticeContent {
  std::string Message;
  std::optional<std::string> Link;

  static UpdateNoticeContent For(const UseCase::Updates::UpdateCheckResult& result, std::string_view runningVersion);

  // "" for none or ""; else the text before the first "+", with "v" put in
  // front unless it already begins with one.
  static std::string DisplayVersion(std::optional<std::string_view> version);
};

}  // namespace Ruvex::Gui
