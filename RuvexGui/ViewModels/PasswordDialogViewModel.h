#pragma once
// What the password dialog shows and collects for one prompt: the line naming
// the protected workbook, the typed password, and the wrong-password line of
// a retry. Made afresh for every prompt; it keeps nothing afterwards.

#include <optional>
#include <string>

#include "RuvexGui/ViewModels/ViewModelBase.h"

namespace Ruvex::Gui {

class PasswordDialogViewModel : public ViewModelBase {
 public:
  PasswordDialogViewModel(const std::string& path, bool retry);

  const std::string& FileName() const { return fileName_; }
  const std::string& Message() const { return message_; }
  // Present only on a retry.
  const std::optional<std::string>& ErrorMessage() const { return errorMessage_; }

  const std::string& Password() const { return password_; }
  void SetPassword(std::string password);

 private:
  std::string fileName_;
  std::string message_;
  std::optional<std::string> errorMessage_;
  std::string password_;
};

}  // namespace Ruvex::Gui
