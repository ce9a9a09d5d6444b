#pragma once
// Where exceptions stop before they reach Qt's event loop: every handler that
// Qt calls (slots, event overrides) runs inside Guarded, which hands an
// escaping exception to the application's crash guard. The application object
// also catches whatever still reaches QApplication::notify.

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

namespace Ruvex::Gui {

// Set once by the application object; without one, the exception is reported
// under the crash guard's tag and not shown.
void SetUiExceptionHandler(std::function<void(const std::exception_ptr&)> handler);
void HandleUiException(const std::exception_ptr& exception) noexcept;

// The wrapper takes exactly the arguments the handler takes, so that Qt drops
// the signal's extra arguments as it does for the handler itself.
template <class F>
auto Guarded(F handler) {
  return [handler = std::move(handler)]<class... Args>(Args && ... args) requires std::invocable<const F&, Args...> {
    try {
      handler(std::forward<Args>(args)...);
    } catch (...) {
      HandleUiException(std::current_exception());
    }
  };
}

}  // namespace Ruvex::Gui
