#pragma once
// Opens a web page or a file in the system's default application and turns
// an opening failure into a message for the user instead of an exception.

#include <functional>
#include <string>

namespace Ruvex::Gui {

class ShellOpen {
 public:
  // Shows a user-facing message (a warning dialog in the application).
  using FailureFunction = std::function<void(const std::string& message)>;
  using Opener = std::function<void(const std::string& target)>;

  // Calls the opener (by default OutputOpener::OpenWithDefaultApp) with the
  // target. An opening failure goes to `onFailure` as "Vm.OpenTargetFailed"
  // with the target, or is dropped without one; any other failure is thrown.
  static void OpenAsync(const std::string& target, const FailureFunction& onFailure = {}, const Opener& opener = {});
};

}  // namespace Ruvex::Gui
