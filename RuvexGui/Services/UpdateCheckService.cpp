/*
 * Fetches the update manifest over HTTP and turns the answer into an UpdateCheckResult for the
 * running version. CheckAsync hands Check to a worker through AwaitWorker; Check sends the
 * request, tests the status and passes the body to UpdateCheck::Evaluate. Both read params_, which
 * stays unchanged after construction.
 */
#include "RuvexGui/Services/UpdateCheckService.h"

#include <stdexcept>

#include "Ruvex.UseCase/ProductSite.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Updates/UpdateCheck.h"
#include "RuvexGui/Services/WorkerAwait.h"

namespace Ruvex::Gui {

using UseCase::Platform::HttpError;
using UseCase::Updates::UpdateCheck;
using UseCase::Updates::UpdateCheckOutcome;
using UseCase::Updates::UpdateCheckResult;

UpdateCheckService::UpdateCheckService(Params params) : params_(std::move(params)) {
  // Filled in here, so that Check can call Client and Report without testing for an empty one.
  if (!params_.Client) params_.Client = UseCase::Platform::SharedHttpClient();
  if (!params_.Report) params_.Report = &UseCase::Telemetry::ErrorReporting::Report;
}

UpdateCheckService::UpdateCheckService(std::string manifestUrl, std::string runningVersion)
    : UpdateCheckService(Params{.ManifestUrl = std::move(manifestUrl), .RunningVersion = std::move(runningVersion)}) {}

std::string UpdateCheckService::DefaultManifestUrl() {
  // Joined without a separator, so TopPage has to end with a slash.
  return UseCase::ProductSite::Default().TopPage() + "latest.json";
}

UpdateCheckResult UpdateCheckService::CheckAsync(const Core::Common::CancellationToken& cancellation) const {
  // The token is captured by copy; `this` can be a plain pointer because AwaitWorker returns after
  // Check has ended.
  return AwaitWorker([this, cancellation] { return Check(cancellation); });
}

UpdateCheckResult UpdateCheckService::Check(const Core::Common::CancellationToken& cancellation) const {
  try {
    const auto response = params_.Client->Get(params_.ManifestUrl, params_.Timeout, MaxManifestBytes, cancellation);
    // Status 200 to 299 passes; a 304 or 404 throws here and is caught below, so its text gets
    // FailurePrefix like a network failure.
    if (response.Status < 200 || response.Status > 299)
      throw HttpError("Response status code does not indicate success: " + std::to_string(response.Status) + ".");
    UpdateCheckResult result = UpdateCheck::Evaluate(response.Body, params_.RunningVersion);
    // Nothing was thrown at this point, so an exception object is made to carry the text to
    // Report. A body that is not JSON goes unreported.
    if (result.Outcome == UpdateCheckOutcome::Failed && !result.NotJson)
      params_.Report(std::make_exception_ptr(std::logic_error(result.Error.value_or(""))), ReportTag);
    return result;
  } catch (const HttpError& failure) {
    return {.Outcome = UpdateCheckOutcome::Failed, .Error = std::string(FailurePrefix) + failure.what()};
  } catch (const Core::Common::OperationCancelled& failure) {  // the caller gave up, like the time limit
    return {.Outcome = UpdateCheckOutcome::Failed, .Error = std::string(FailurePrefix) + failure.what()};
  } catch (const std::invalid_argument& failure) {  // an address the client refuses
    return {.Outcome = UpdateCheckOutcome::Failed, .Error = std::string(FailurePrefix) + failure.what()};
  }
}

}  // namespace Ruvex::Gui
