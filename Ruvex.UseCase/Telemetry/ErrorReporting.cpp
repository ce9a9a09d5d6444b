/*
 * Takes failures from the whole process, writes each to the local log where a folder is known, and
 * passes on those that may be sent. The public entries capture the stack and end in
 * WriteLocalWithStack, directly or through ReportWithStack, which then checks consent and posts to
 * the service. All of them read one Configuration, copying what they need under its lock and
 * working on the copies after releasing it. Initialize fills it once and adds the terminate and
 * exit hooks, which flush the service before the process ends. The reporting entries let no
 * exception out, since they run while another failure is being handled.
 */
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.UseCase/AppPaths.h"
#include "Ruvex.UseCase/DateTimeOffset.h"
#include "Ruvex.UseCase/Diagnostics/AppVersion.h"
#include "Ruvex.UseCase/Diagnostics/CrashLog.h"
#include "Ruvex.UseCase/Platform/HttpClient.h"
#include "Ruvex.UseCase/Platform/OsInfo.h"
#include "Ruvex.UseCase/Platform/StackCapture.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Telemetry/FailureClassifier.h"

namespace Ruvex::UseCase::Telemetry {

namespace {

struct Configuration {
  // Recursive because Initialize holds it while calling Configure, which locks it again; a plain
  // mutex would not allow that.
  std::recursive_mutex lock;
  std::optional<Settings::SettingsStore> store;
  std::shared_ptr<ErrorReportService> service;
  std::string front = "app";
  // When unset, the folder is worked out anew at each write from the work folder.
  std::optional<std::string> logsFolder;
  bool hooksInstalled = false;
};

// Never destroyed: the exit and terminate hooks run while statics are torn down.
Configuration& Config() {
  static Configuration* const config = new Configuration;
  return *config;
}

// Exit and terminate handlers take no arguments, so the time limit reaches them through this
// variable.
std::atomic<std::int64_t> g_flushMillis{0};
std::terminate_handler g_previousTerminate = nullptr;
std::atomic<bool> g_terminating{false};

void FlushAtExit() { ErrorReporting::Flush(std::chrono::milliseconds(g_flushMillis.load())); }

[[noreturn]] void OnTerminate() {
  // Only the first entry reports and flushes. If that work itself ends in terminate, or a second
  // thread fails too, the later call goes straight to the previous handler.
  if (!g_terminating.exchange(true)) {
    // There is no current exception when terminate was called for another reason, such as
    // destroying a joinable thread; then only pending reports are flushed.
    if (const auto failure = std::current_exception()) ErrorReporting::Report(failure, "AppDomain.UnhandledException");
    FlushAtExit();
  }
  // abort covers both a missing previous handler and one that returns, because a terminate handler
  // must not return.
  if (g_previousTerminate) g_previousTerminate();
  std::abort();
}

}  // namespace

void ErrorReporting::Initialize(const Settings::SettingsStore& store, std::string_view front,
                                std::chrono::milliseconds flushTimeLimit) {
  if (front.empty()) throw std::invalid_argument("front");
  auto& config = Config();
  std::unique_lock guard(config.lock);
  // A stored settings store is the sign of being initialised, so an earlier Configure call with a
  // store also makes this return.
  if (config.store) return;
  Platform::PrepareNetworkForBackgroundUse();
  Configure(store, std::make_shared<ErrorReportService>(), std::string(front), std::nullopt);
  // Configure without a store lets Initialize run through again. Installing the hooks a second
  // time would save OnTerminate as its own predecessor, and it would then call itself without end.
  if (config.hooksInstalled) return;
  config.hooksInstalled = true;
  guard.unlock();
  InstallHooks(flushTimeLimit);
}

void ErrorReporting::InstallHooks(std::chrono::milliseconds flushTimeLimit) {
  // Set before the hooks exist, so that neither can run with the initial limit of 0.
  g_flushMillis = flushTimeLimit.count();
  g_previousTerminate = std::set_terminate(&OnTerminate);
  std::atexit(&FlushAtExit);
}

void ErrorReporting::Configure(std::optional<Settings::SettingsStore> store,
                               std::shared_ptr<ErrorReportService> service, std::string front,
                               std::optional<std::string> logsFolder) {
  const bool configured = store.has_value();
  {
    auto& config = Config();
    std::lock_guard guard(config.lock);
    config.store = std::move(store);
    config.service = std::move(service);
    // Copied here because the same string is moved into the crash log two lines on; swapping the
    // two would leave the configuration with a moved-from value.
    config.front = front;
    config.logsFolder = std::move(logsFolder);
    Diagnostics::CrashLog::SetFront(std::move(front));
  }
  // Library code hands its survived failures over without knowing about reporting.
  if (configured)
    Core::Common::CaughtFailures::SetHandler(&ErrorReporting::ReportCaught);
  else
    Core::Common::CaughtFailures::SetHandler({});
}

void ErrorReporting::ReportCaught(const std::exception_ptr& exception, std::string_view tag) noexcept {
  if (!exception) return;
  try {
    const std::string stack = Platform::CaptureStackText(1);
    if (FailureClassifier::IsUserSide(exception))
      WriteLocalWithStack(exception, tag, stack);
    else
      ReportWithStack(exception, tag, stack);
  } catch (...) {
  }
}

void ErrorReporting::Report(const std::exception_ptr& exception, std::string_view tag) noexcept {
  if (!exception) return;
  try {
    ReportWithStack(exception, tag, Platform::CaptureStackText(1));
  } catch (...) {
  }
}

void ErrorReporting::WriteLocal(const std::exception_ptr& exception, std::string_view tag) noexcept {
  if (!exception) return;
  try {
    WriteLocalWithStack(exception, tag, Platform::CaptureStackText(1));
  } catch (...) {
  }
}

void ErrorReporting::ReportWithStack(const std::exception_ptr& exception, std::string_view tag,
                                     const std::string& stack) noexcept {
  // The local entry comes first, so it depends neither on consent nor on the settings loading or
  // the report being built.
  WriteLocalWithStack(exception, tag, stack);
  try {
    // These copies let the settings load without the lock, and the shared pointer keeps the
    // service alive if Configure replaces it meanwhile.
    std::optional<Settings::SettingsStore> store;
    std::shared_ptr<ErrorReportService> service;
    std::string front;
    {
      auto& config = Config();
      std::lock_guard guard(config.lock);
      store = config.store;
      service = config.service;
      front = config.front;
    }
    if (!exception || !store || !service) return;
    // Read at every report, so that withdrawn consent holds at once.
    const auto settings = store->Load();
    // A missing or empty client identity stops the sending just as refused consent does.
    if (!settings.SendErrorInfo || !settings.ClientId || settings.ClientId->empty()) return;
    service->Post(ErrorReport::Create({.Exception = exception,
                                       .Tag = tag,
                                       .ClientId = *settings.ClientId,
                                       .AppVersion = Diagnostics::AppVersion::Current(),
                                       .Front = front,
                                       .Locale = settings.AppLocale,
                                       .OsPlatform = OsPlatform(),
                                       .RuntimeIdentifier = Platform::RuntimeIdentifier(),
                                       .OsVersion = Platform::OsDescription(),
                                       .OccurredAt = std::chrono::system_clock::now(),
                                       .StackText = stack}));
  } catch (...) {
    // Sending is best effort; the local entry is written.
  }
}

void ErrorReporting::WriteLocalWithStack(const std::exception_ptr& exception, std::string_view tag,
                                         const std::string& stack) noexcept {
  try {
    std::optional<std::string> folder;
    bool configured;
    {
      auto& config = Config();
      std::lock_guard guard(config.lock);
      folder = config.logsFolder;
      configured = config.store.has_value();
    }
    if (!folder) {
      const auto root = WorkFolders::Root();
      // Without a set folder or a work folder root, a process that was not configured writes
      // nothing, while a configured one uses the default work folder. A root of /w gives /w/logs.
      if ((!configured && !root) || !exception) return;
      folder = (std::filesystem::path(root ? *root : AppPaths::DefaultWorkFolder()) / "logs").string();
    }
    Diagnostics::CrashLog::Write(*folder, exception, tag, DateTimeOffset::Now(), stack);
  } catch (...) {
  }
}

void ErrorReporting::Flush(std::chrono::milliseconds timeLimit) noexcept {
  try {
    std::shared_ptr<ErrorReportService> service;
    {
      auto& config = Config();
      std::lock_guard guard(config.lock);
      service = config.service;
    }
    // Waiting happens outside the configuration lock, so other threads can still report in the
    // meantime.
    if (service) service->Flush(timeLimit);
  } catch (...) {
  }
}

std::string ErrorReporting::OsPlatform() { return Platform::OsPlatform(); }

}  // namespace Ruvex::UseCase::Telemetry
