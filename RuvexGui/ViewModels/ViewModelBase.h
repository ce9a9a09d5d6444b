#pragma once
// The observable base of the desktop view models: a view (or a test)
// subscribes to property-changing and property-changed notifications by
// property name. Plain C++, so view models are tested without a display.

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "RuvexGui/ViewModels/PropertyNames.h"

namespace Ruvex::Gui {

class ViewModelBase {
 public:
  using Listener = std::function<void(std::string_view property)>;

  virtual ~ViewModelBase() = default;

  // Returns a token for Unsubscribe. Listeners run on the thread that changes
  // the property (the user-interface thread).
  std::size_t SubscribeChanging(Listener listener);
  std::size_t SubscribeChanged(Listener listener);
  void Unsubscribe(std::size_t token);

 protected:
  void RaiseChanging(PropertyName property);
  void RaiseChanged(PropertyName property);

  // Stores the value and notifies only when it differs from the stored one.
  template <class T, class U>
  bool SetProperty(T& field, U&& value, PropertyName property) {
    if (field == value) return false;
    RaiseChanging(property);
    field = std::forward<U>(value);
    RaiseChanged(property);
    return true;
  }

 private:
  struct Entry {
    std::size_t Token;
    bool Changing;
    Listener Call;
  };
  void Raise(bool changing, std::string_view property);

  std::vector<Entry> listeners_;
  std::size_t nextToken_ = 1;
};

}  // namespace Ruvex::Gui
