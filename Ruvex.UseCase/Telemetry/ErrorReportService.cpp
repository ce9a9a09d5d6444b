/*
 * Delivers error reports over HTTP, either on the caller's thread or through a bounded queue that
 * one detached thread empties. Post starts that thread with the first accepted report and wakes it
 * for later ones, while Flush compares two counters to see when earlier reports are done. Queue,
 * counters and flags sit in a State guarded by one mutex; the thread co-owns it, so it stays valid
 * after the service is destroyed. Endpoint, marker and client are set before the thread exists and
 * are then read without the lock.
 */
#include "Ruvex.UseCase/Telemetry/ErrorReportService.h"
#include "Ruvex.Core/Text/Trim.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "Ruvex.UseCase/AbsoluteUrl.h"

namespace Ruvex::UseCase::Telemetry {

namespace {

// Failure and success look the same to the caller: the response is ignored and exceptions end
// here, so nothing is retried and Run can count every report it took as finished.
void SendWith(Platform::HttpClient& client, const std::string& endpoint, const std::string& marker,
              const ErrorReport& report) noexcept {
  try {
    Platform::HttpRequest request;
    request.Url = endpoint;
    request.Body = report.ToJson();
    request.ContentType = "application/json; charset=utf-8";
    request.Headers.emplace_back(ErrorReportService::ReportHeader, marker);
    request.Timeout = ErrorReportService::RequestTimeLimit;
    (void)client.Post(request);
  } catch (...) {
    // A report that cannot be sent is lost; its local log entry exists.
  }
}

}  // namespace

// Shared with the sender thread, which may outlive the service while a send finishes.
struct ErrorReportService::State {
  std::string endpoint;
  std::string marker;
  std::shared_ptr<Platform::HttpClient> client;

  std::mutex lock;
  std::condition_variable changed;
  std::deque<ErrorReport> queue;
  // Whenever the lock is free, queued minus finished is the length of the queue plus the one
  // report being sent, if any.
  std::uint64_t queued = 0;    // reports accepted so far
  std::uint64_t finished = 0;  // of those, sent or given up
  std::uint64_t dropped = 0;
  bool senderRunning = false;
  bool stopping = false;

  static void Run(std::shared_ptr<State> self) {
    std::unique_lock guard(self->lock);
    for (;;) {
      self->changed.wait(guard, [&] { return self->stopping || !self->queue.empty(); });
      // The wait ends with an empty queue only when stopping is set, so reports still queued at
      // shutdown are sent before the thread leaves.
      if (self->queue.empty()) break;
      ErrorReport report = std::move(self->queue.front());
      self->queue.pop_front();
      // The lock is released for the network call; otherwise Post would block for as long as the
      // request takes.
      guard.unlock();
      SendWith(*self->client, self->endpoint, self->marker, report);
      guard.lock();
      ++self->finished;
      self->changed.notify_all();
    }
    self->senderRunning = false;
  }
};

ErrorReportService::ErrorReportService(std::optional<std::string> endpoint,
                                       std::shared_ptr<Platform::HttpClient> client, const ProductSite& site)
    : state_(std::make_shared<State>()) {
  if (endpoint) {
    state_->endpoint = std::move(*endpoint);
  } else {
    const char* variable = std::getenv(EndpointVariable);
    state_->endpoint = ResolveEndpoint(variable ? std::optional<std::string_view>(variable) : std::nullopt, site);
  }
  state_->marker = site.ReportMarker;
  state_->client = client ? std::move(client) : Platform::SharedHttpClient();
}

ErrorReportService::~ErrorReportService() {
  // The sender drains what is queued and ends; nobody waits for it here.
  std::lock_guard guard(state_->lock);
  state_->stopping = true;
  state_->changed.notify_all();
}

const std::string& ErrorReportService::Endpoint() const { return state_->endpoint; }

std::string ErrorReportService::ResolveEndpoint(std::optional<std::string_view> value, const ProductSite& site) {
  if (!value) return site.ErrorReportEndpoint();
  const std::string_view trimmed = Ruvex::Core::Text::TrimAsciiSpace(*value);
  if (trimmed.empty()) return site.ErrorReportEndpoint();
  const auto url = AbsoluteUrl::Parse(trimmed);
  // Reports carry a client identity: never in the clear to another machine.
  if (url && (url->Scheme == "https" || (url->Scheme == "http" && url->IsLoopback()))) return std::string(trimmed);
  return site.ErrorReportEndpoint();
}

void ErrorReportService::Post(ErrorReport report) {
  std::lock_guard guard(state_->lock);
  // The report being sent has already left the queue, so with a capacity of 32 up to 33 can be
  // unfinished at once.
  if (state_->queue.size() >= QueueCapacity) {
    ++state_->dropped;
    return;
  }
  state_->queue.push_back(std::move(report));
  ++state_->queued;
  if (!state_->senderRunning) {
    try {
      // The new thread blocks on the mutex held here, so it first looks at the queue after
      // senderRunning is set.
      std::thread(&State::Run, state_).detach();
      state_->senderRunning = true;
    } catch (...) {
      // The report is taken back when no thread could start; left in queued, it would make Flush
      // wait for a count that nobody raises.
      state_->queue.pop_back();
      --state_->queued;
      ++state_->dropped;
      return;
    }
  }
  state_->changed.notify_all();
}

void ErrorReportService::Send(const ErrorReport& report) const {
  SendWith(*state_->client, state_->endpoint, state_->marker, report);
}

void ErrorReportService::Flush(std::chrono::milliseconds limit) const {
  try {
    std::unique_lock guard(state_->lock);
    // Reports finish in queue order, so a count is enough: with 5 queued and 3 finished this waits
    // for 5, even if queued grows to 8 meanwhile.
    const std::uint64_t target = state_->queued;
    state_->changed.wait_for(guard, limit, [&] { return state_->finished >= target; });
  } catch (...) {
  }
}

std::uint64_t ErrorReportService::DroppedCount() const {
  std::lock_guard guard(state_->lock);
  return state_->dropped;
}

}  // namespace Ruvex::UseCase::Telemetry
