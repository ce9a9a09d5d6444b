#include "RuvexGui/App/UiGuard.h"

#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "RuvexGui/Services/DispatcherCrashGuard.h"

namespace Ruvex::Gui {

namespace {

std::function<void(const std::exception_ptr&)>& Handler() {
  static std::function<void(const std::exception_ptr&)> handler;
  return handler;
}

}  // namespace

void SetUiExceptionHandler(std::function<void(const std::exception_ptr&)> handler) { Handler() = std::move(handler); }

void HandleUiException(const std::exception_ptr& exception) noexcept {
  try {
    if (Handler())
      Handler()(exception);
    else
      UseCase::Telemetry::ErrorReporting::Report(exception, DispatcherCrashGuard::Tag);
  } catch (...) {  // nothing may leave a handler that Qt called
  }
}

}  // namespace Ruvex::Gui
