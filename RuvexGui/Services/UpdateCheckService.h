#pragma once
// Asks the product web site whether a newer version exists: one GET of the
// update manifest (10 seconds at most, TLS peers verified), evaluated against
// the running version. Network failures, time-outs and unusable manifests
// end as a Failed result, never as an exception; a manifest that is JSON but
// not usable is also reported, since the site itself is then at fault.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Ruvex.Core/Common/CancellationToken.h"
#include "Ruvex.UseCase/Platform/HttpClient.h"
#include "Ruvex.UseCase/Updates/UpdateCheckResult.h"

namespace Ruvex::Gui {

class UpdateCheckService {
 public:
  static constexpr std::string_view ReportTag = "UpdateCheck.Manifest";
  static constexpr std::string_view FailurePrefix = "更新の確認に失敗しました: ";
  static constexpr std::chrono::milliseconds DefaultTimeout{10000};
  // A manifest is a few hundred bytes; anything far larger is not one.
  static constexpr std::size_t MaxManifestBytes = 1u << 20;

  using ReportFunction = std::function<void(const std::exception_ptr& exception, std::string_view tag)>;

  struct Params {
    std::string ManifestUrl;
    std::string RunningVersion;
    std::chrono::milliseconds Timeout = DefaultTimeout;
    std::shared_ptr<UseCase::Platform::HttpClient> Client;  // absent: the process-wide client
    ReportFunction Report;                                  // absent: ErrorReporting::Report
  };

  explicit UpdateCheckService(Params params);
  UpdateCheckService(std::string manifestUrl, std::string runningVersion);

  // The product web site's "/latest.json".
  static std::string DefaultManifestUrl();

  // Runs the request on a worker; on the user-interface thread the windows
  // stay live meanwhile (see WorkerAwait.h). A cancelled token ends the
  // request early, as a Failed result like the time limit.
  UseCase::Updates::UpdateCheckResult CheckAsync(const Core::Common::CancellationToken& cancellation = {}) const;
  // The same on the calling thread.
  UseCase::Updates::UpdateCheckResult Check(const Core::Common::CancellationToken& cancellation = {}) const;

 private:
  Params params_;
};

}  // namespace Ruvex::Gui
