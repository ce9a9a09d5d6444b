/*
 * Calls the opener and sorts its exceptions: those that OutputOpener recognizes as opening
 * failures become a localized message, and the rest reach the caller.
 */
#include "RuvexGui/Services/ShellOpen.h"

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"

namespace Ruvex::Gui {

void ShellOpen::OpenAsync(const std::string& target, const FailureFunction& onFailure, const Opener& opener) {
  try {
    if (opener)
      opener(target);
    else
      UseCase::OutputOpener::OpenWithDefaultApp(target);
  } catch (const std::exception& failure) {
    // The bare throw passes on the original exception with its type intact.
    if (!UseCase::OutputOpener::IsOpenFailure(failure)) throw;
    if (onFailure) onFailure(Localization::Loc::Format("Vm.OpenTargetFailed", target));
  }
}

}  // namespace Ruvex::Gui
