/*
 * Prepares the texts for one password prompt and holds what is typed, passing each new value
 * through SetProperty under the Password name.
 */
#include "RuvexGui/ViewModels/PasswordDialogViewModel.h"

#include <filesystem>

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Gui {

using Localization::Loc;

// message_ is formatted from fileName_, so fileName_ has to stay declared first in the class:
// members are initialised in declaration order.
PasswordDialogViewModel::PasswordDialogViewModel(const std::string& path, bool retry)
    : fileName_(std::filesystem::path(path).filename().string()), message_(Loc::Format("Password.Message", fileName_)) {
  if (retry) errorMessage_ = Loc::Get("Password.Wrong");
}

void PasswordDialogViewModel::SetPassword(std::string password) {
  SetProperty(password_, std::move(password), Properties::Password);
}

}  // namespace Ruvex::Gui
