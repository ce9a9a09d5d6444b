/*
 * Turns the result of an update check into the notice's message and link. For picks the text by
 * outcome and sends the versions through DisplayVersion; an available update is the one case that
 * sets a link.
 */
#include "RuvexGui/ViewModels/UpdateNoticeContent.h"

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Gui {

using Localization::Loc;
using UseCase::Updates::UpdateCheckOutcome;

// Without a "+", find returns npos and substr keeps the whole text. "1.4.0+abc" gives "v1.4.0",
// and "v1.4.0" stays as it is.
std::string UpdateNoticeContent::DisplayVersion(std::optional<std::string_view> version) {
  if (!version || version->empty()) return {};
  const std::string_view bare = version->substr(0, version->find('+'));
  return bare.starts_with('v') ? std::string(bare) : "v" + std::string(bare);
}

UpdateNoticeContent UpdateNoticeContent::For(const UseCase::Updates::UpdateCheckResult& result,
                                             std::string_view runningVersion) {
  switch (result.Outcome) {
    case UpdateCheckOutcome::UpToDate:
      return {.Message = Loc::Format("Update.UpToDate", DisplayVersion(runningVersion))};
    case UpdateCheckOutcome::UpdateAvailable:
      return {.Message =
                  Loc::Format("Update.Available", DisplayVersion(result.LatestVersion), DisplayVersion(runningVersion)),
              .Link = result.Url};
    case UpdateCheckOutcome::Failed:
      break;
  }
  // Reached by a failed check and by an outcome value that no case handles.
  return {.Message = Loc::Get("Update.Failed")};
}

}  // namespace Ruvex::Gui
