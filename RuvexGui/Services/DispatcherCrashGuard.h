#pragma once
// Keeps the application alive when an exception escapes a handler on the
// user-interface thread: every such exception is reported, and the user is
// told once per distinct problem (type and message), never by two notices at
// a time. One guard per application; its memory of what was shown only grows.
//
// User-interface thread only: the set and the flag need no lock.

#include <exception>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace Ruvex::Gui {

class DispatcherCrashGuard {
 public:
  static constexpr std::string_view Tag = "Dispatcher.UnhandledException";

  using ReportFunction = std::function<void(const std::exception_ptr& exception, std::string_view tag)>;
  // Shows the notice and returns when the user has dismissed it.
  using NotifyFunction = std::function<void(const std::exception_ptr& exception)>;

  DispatcherCrashGuard(ReportFunction report, NotifyFunction notify);

  // Never throws. A notice shown meanwhile (its dialog runs a nested event
  // loop) may bring this back re-entrantly: that exception is reported and
  // remembered, but not shown, then or later.
  void OnUnhandledException(const std::exception_ptr& exception) noexcept;

  // The exception's full type name, "|", its message.
  static std::string Signature(const std::exception_ptr& exception);

  bool Notifying() const { return notifying_; }

 private:
  void NotifySafely(const std::exception_ptr& exception) noexcept;

  ReportFunction report_;
  NotifyFunction notify_;
  std::set<std::string, std::less<>> seen_;
  bool notifying_ = false;
};

}  // namespace Ruvex::Gui
