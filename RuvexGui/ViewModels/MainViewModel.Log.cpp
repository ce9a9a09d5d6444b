#include "RuvexGui/ViewModels/MainViewModel.h"
#include "Ruvex.Localization/Loc.h"
#include "RuvexGui/Services/UiDispatch.h"

namespace Ruvex::Gui {

std::string MainViewModel::ResultText() const {
  const std::string* text = log_.Text();
  return text ? *text : std::string();
}

// The whole log is the result text; while a run logs, its notification is
// raised at most once per interval, so that a console of a hundred thousand
// lines is not re-laid out for every line.
void MainViewModel::AppendLog(const UseCase::LogEntry& entry) {
  log_.Apply(entry);
  SetHasResult(true);
  if (!OnUiThread()) {
    NotifyResultText();
    return;
  }
  if (refreshPending_) return;
  refreshPending_ = true;
  const auto generation = refreshGeneration_;
  const auto remaining = ResultTextInterval - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - lastRefresh_);
  auto deliver = [this, generation, alive = std::weak_ptr<bool>(alive_)] {
    const auto living = alive.lock();
    if (!living || !*living || generation != refreshGeneration_) return;
    NotifyResultText();
  };
  if (remaining <= std::chrono::milliseconds::zero())
    PostToUi(std::move(deliver));
  else
    PostToUiAfter(remaining, std::move(deliver));
}

void MainViewModel::NotifyResultText() {
  refreshPending_ = false;
  ++refreshGeneration_;
  lastRefresh_ = std::chrono::steady_clock::now();
  RaiseChanged("ResultText");
}

// Nothing is shown once the main window has closed.
void MainViewModel::ShowError(const std::string& message) {
  if (ShowErrorAsync && !IsClosed()) ShowErrorAsync(message);
}

void MainViewModel::ShowWarning(const std::string& message) {
  if (ShowWarningAsync && !IsClosed()) ShowWarningAsync(message);
}

}  // namespace Ruvex::Gui
