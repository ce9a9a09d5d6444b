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

void ViewModelBase::RaiseChanging(PropertyName property) { Raise(true, property); }

void ViewModelBase::RaiseChanged(PropertyName property) { Raise(false, property); }

void ViewModelBase::Raise(bool changing, std::string_view property) {
  // A listener may subscribe or unsubscribe others while it runs (a window
  // closing on a change): call those subscribed before the change that are
  // still subscribed when their turn comes.
  std::vector<std::size_t> tokens;
  for (const auto& entry : listeners_)
    if (entry.Changing == changing) tokens.push_back(entry.Token);
  for (const std::size_t token : tokens) {
    const auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                    [token](const Entry& entry) { return entry.Token == token; });
    if (found == listeners_.end()) continue;
    const Listener call = found->Call;  // a copy: the entry may go while it runs
    call(property);
  }
}

}  // namespace Ruvex::Gui
