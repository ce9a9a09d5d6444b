#pragma once
// A command the windows bind to a button: it runs its body, and does not
// start again while a previous run is still in progress (a run may spin a
// local event loop in which the user clicks again).

#include <functional>
#include <utility>

namespace Ruvex::Gui {

class RelayCommand {
 public:
  explicit RelayCommand(std::function<void()> body) : body_(std::move(body)) {}

  void Execute() {
    if (running_) return;
    running_ = true;
    struct Reset {
      bool& Flag;
      ~Reset() { Flag = false; }
    } reset{running_};
    body_();
  }
  bool IsRunning() const { return running_; }

 private:
  std::function<void()> body_;
  bool running_ = false;
};

}  // namespace Ruvex::Gui
