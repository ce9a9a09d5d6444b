#pragma once
// Reading with password renewal: the read runs on a worker of the run; when a remembered
// password proves wrong, the user is asked again (once per path and call) and
// the read repeats.

#include <set>
#include <string>

#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "RuvexGui/ViewModels/MainViewModel.RunWorker.h"

namespace Ruvex::Gui {

template <class F>
auto MainViewModel::ReadRenewingPasswordAsync(F read, const std::function<void()>& onRenewed) {
  std::set<std::string, Core::Common::PathIdentity::PathComparer> renewed(Core::Common::PathIdentity::Comparer());
  for (;;) {
    std::exception_ptr wrongPassword;
    std::string path;
    try {
      return AwaitRunWorker(read);
    } catch (const Excel::WrongWorkbookPasswordException& wrong) {
      if (!Passwords()->HasPassword(wrong.Path()) || renewed.contains(wrong.Path())) throw;
      wrongPassword = std::current_exception();
      path = wrong.Path();
    }
    const bool wasBusy = isBusy_;
    SetIsBusy(false);
    bool renewedOne = false;
    try {
      renewedOne = Passwords()->RenewPasswordAsync(path);
    } catch (...) {
      SetIsBusy(wasBusy);
      throw;
    }
    SetIsBusy(wasBusy);
    if (!renewedOne) std::rethrow_exception(wrongPassword);
    renewed.insert(path);
    if (onRenewed) onRenewed();
  }
}

}  // namespace Ruvex::Gui
