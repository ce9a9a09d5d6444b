#include "RuvexGui/ViewModels/ViewModelBase.h"

#include <algorithm>

namespace Ruvex::Gui {

std::size_t ViewModelBase::SubscribeChanging(Listener listener) {
  listeners_.push_back({nextToken_, true, std::move(listener)});
  return nextToken_++;
}

std::size_t ViewModelBase::SubscribeChanged(Listener listener) {
  listeners_.push_back({nextToken_, false, std::move(listener)});
  return nextToken_++;
}

void ViewModelBase::Unsubscribe(std::size_t token) {
  std::erase_if(listeners_, [token](const Entry& e) { return e.Token == token; });
}

void ViewModelBase::RaiseChanging(std::string_view property) { Raise(true, property); }

void ViewModelBase::RaiseChanged(std::string_view property) { Raise(false, property); }

void ViewModelBase::Raise(bool changing, std::string_view property) {
  // A listener may subscribe or unsubscribe while it runs: call a copy.
  const auto listeners = listeners_;
  for (const auto& entry : listeners)
    if (entry.Changing == changing) entry.Call(property);
}

}  // namespace Ruvex::Gui
