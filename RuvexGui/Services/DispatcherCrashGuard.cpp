#include "RuvexGui/Services/DispatcherCrashGuard.h"

#include "Ruvex.UseCase/Telemetry/SafeStackTrace.h"

namespace Ruvex::Gui {

DispatcherCrashGuard::DispatcherCrashGuard(ReportFunction report, NotifyFunction notify)
    : report_(std::move(report)), notify_(std::move(notify)) {}

std::string DispatcherCrashGuard::Signature(const std::exception_ptr& exception) {
  std::string message;
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  return UseCase::Telemetry::SafeStackTrace::TypeName(exception) + "|" + message;
}

void DispatcherCrashGuard::OnUnhandledException(const std::exception_ptr& exception) noexcept {
  if (!exception) return;
  try {
    if (report_) report_(exception, Tag);
  } catch (...) {  // a reporter that fails must not take the application down
  }
  bool isNew = false;
  try {
    isNew = seen_.insert(Signature(exception)).second;
  } catch (...) {
    return;
  }
  if (!isNew || notifying_) return;
  notifying_ = true;
  NotifySafely(exception);
}

void DispatcherCrashGuard::NotifySafely(const std::exception_ptr& exception) noexcept {
  try {
    if (notify_) notify_(exception);
  } catch (...) {  // a notice that fails is dropped; the next new problem is shown again
  }
  notifying_ = false;
}

}  // namespace Ruvex::Gui
