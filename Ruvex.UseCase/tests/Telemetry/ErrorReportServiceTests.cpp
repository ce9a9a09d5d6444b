/*
 * Tests the background sending of error reports, the choice of the address they go to, and the
 * HTTP client and URL parsing beneath it. Post puts a report in a bounded queue that one sender
 * empties, and Flush waits for that sender up to a time limit. GateClient holds the sender inside
 * a request so that the queue can be filled to a known level, FailingClient makes requests fail,
 * and CaptureServer receives real ones on this machine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Ruvex.UseCase/AbsoluteUrl.h"
#include "Ruvex.UseCase/Telemetry/ErrorReportService.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::UseCase::Telemetry;
using namespace std::chrono_literals;
using Testing::CaptureServer;
using Testing::ScopedEnv;

namespace {

// The second value is the marker that the receiving side finds in the x-ruvex-report header.
const ProductSite kSite{"reports.example.test", "R"};
const std::string kDefault = "https://reports.example.test/api/errorReport";

// Builds a report whose fields are fixed except for the tag and the time. The exception is wrapped
// without being thrown.
ErrorReport Sample(const std::string& tag) {
  return ErrorReport::Create({.Exception = std::make_exception_ptr(std::runtime_error("x")),
                              .Tag = tag,
                              .ClientId = "id",
                              .AppVersion = "2.0.0",
                              .Front = "cli",
                              .Locale = "en",
                              .OsPlatform = "linux",
                              .RuntimeIdentifier = "linux-x64",
                              .OsVersion = "Linux",
                              .OccurredAt = std::chrono::system_clock::now()});
}

// Holds every request until released; counts what it was given.
class GateClient : public Platform::HttpClient {
 public:
  Platform::HttpResponse Post(const Platform::HttpRequest&) override {
    std::unique_lock guard(lock_);
    // Counted before the wait, so a test can tell that the sender has arrived while the request is
    // still held.
    ++started_;
    changed_.notify_all();
    // Waiting gives up the lock, which lets the test read the counters and call Open meanwhile.
    // The gate never closes again, so later requests pass straight through.
    changed_.wait(guard, [&] { return open_; });
    ++sent_;
    return {200, {}};
  }
  Platform::HttpResponse Get(const std::string&, std::chrono::milliseconds, std::size_t,
                             const Ruvex::Core::Common::CancellationToken&) override {
    throw Platform::HttpError("unused");
  }
  void Open() {
    std::lock_guard guard(lock_);
    open_ = true;
    changed_.notify_all();
  }
  void WaitStarted(int n) {
    std::unique_lock guard(lock_);
    // The wait ends after 10 seconds even if the count was not reached and does not tell the
    // caller, so a test that relies on it should check Started as well.
    changed_.wait_for(guard, 10s, [&] { return started_ >= n; });
  }
  int Sent() {
    std::lock_guard guard(lock_);
    return sent_;
  }
  int Started() {
    std::lock_guard guard(lock_);
    return started_;
  }

 private:
  // Guards the flag and both counters, which the sender and the test thread share.
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
  int started_ = 0;
  int sent_ = 0;
};

// Throws from both calls, which stands for a network that refuses everything.
class FailingClient : public Platform::HttpClient {
 public:
  Platform::HttpResponse Post(const Platform::HttpRequest&) override { throw Platform::HttpError("refused"); }
  Platform::HttpResponse Get(const std::string&, std::chrono::milliseconds, std::size_t,
                             const Ruvex::Core::Common::CancellationToken&) override {
    throw Platform::HttpError("refused");
  }
};

}  // namespace

TEST(ErrorReportService, EndpointOverrideOnlyForHttpsOrLoopbackHttp) {
  struct Case {
    std::optional<std::string> value;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, kDefault},
      {"", kDefault},
      {"   \t", kDefault},
      {"  https://collector.example.test/r  ", "https://collector.example.test/r"},
      {"http://127.0.0.1:8080/r", "http://127.0.0.1:8080/r"},
      {"http://127.9.9.9/r", "http://127.9.9.9/r"},
      {"http://localhost:9/r", "http://localhost:9/r"},
      {"http://[::1]:9/r", "http://[::1]:9/r"},
      {"http://collector.example.test/r", kDefault},
      {"http://127.0.0.1.evil.test/r", kDefault},
      {"http://10.0.0.1/r", kDefault},
      {"ftp://127.0.0.1/r", kDefault},
      {"file:///etc/passwd", kDefault},
      {"collector.example.test/r", kDefault},
      {"not a url", kDefault},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorReportService::ResolveEndpoint(c.value, kSite), c.expected) << c.value.value_or("(none)");

  // Without an address argument the constructor looks at this variable. Plain http to another host
  // is refused there too.
  ScopedEnv env(ErrorReportService::EndpointVariable, "http://example.test/steal");
  EXPECT_EQ(ErrorReportService(std::nullopt, std::make_shared<FailingClient>(), kSite).Endpoint(), kDefault);
}

TEST(ErrorReportService, PostsOneRequestWithHeaderAndBody) {
  CaptureServer server;
  // With no client given, the service sends over the real HTTP client.
  ErrorReportService service(server.Url("/api/errorReport"), nullptr, kSite);
  const ErrorReport report = Sample("Cli.Run");
  service.Post(report);
  service.Flush(10s);
  const auto requests = server.WaitForRequests(1, 10s);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["path"], "/api/errorReport");
  EXPECT_EQ(requests[0]["headers"]["x-ruvex-report"], "R");
  EXPECT_EQ(requests[0]["headers"]["content-type"], "application/json; charset=utf-8");
  EXPECT_EQ(requests[0]["body"], report.ToJson());
}

TEST(ErrorReportService, BurstIsBoundedAndCallerNeverWaits) {
  auto client = std::make_shared<GateClient>();
  ErrorReportService service("https://x.example.test/r", client, kSite);
  const auto start = std::chrono::steady_clock::now();
  service.Post(Sample("first"));
  // The first report must have left the queue before the burst starts. Otherwise it would still
  // hold a place and 11 reports would be dropped instead of 10.
  client->WaitStarted(1);  // the sender is now stuck in its first request
  for (std::size_t i = 0; i < ErrorReportService::QueueCapacity + 10; ++i) service.Post(Sample("burst"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(service.DroppedCount(), 10u);
  // Gives a second sender, if there were one, time to start a request.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(client->Started(), 1);  // one sender, one request at a time

  const auto flushStart = std::chrono::steady_clock::now();
  service.Flush(200ms);  // nothing can finish: the limit holds
  const auto waited = std::chrono::steady_clock::now() - flushStart;
  // Slightly under the 200 ms limit, to allow for clock and timer differences.
  EXPECT_GE(waited, 190ms);
  EXPECT_LT(waited, 3s);

  client->Open();
  service.Flush(10s);
  // The full queue plus the one that was held: dropped reports are not sent later.
  EXPECT_EQ(client->Sent(), static_cast<int>(ErrorReportService::QueueCapacity) + 1);
}

TEST(ErrorReportService, FlushWithNothingPendingReturnsAtOnceAndFailuresAreAbsorbed) {
  ErrorReportService service("https://x.example.test/r", std::make_shared<FailingClient>(), kSite);
  auto start = std::chrono::steady_clock::now();
  service.Flush(3s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // Send is called directly, without the queue, so an exception from the client would reach this
  // thread if it were not caught.
  EXPECT_NO_THROW(service.Send(Sample("direct")));
  service.Post(Sample("posted"));
  start = std::chrono::steady_clock::now();
  service.Flush(3s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(ErrorReportService, UnreachableEndpointGivesUpQuietly) {
  // A port that was just free: the connection is refused at once.
  int port;
  {
    // The server lives only in this block. Leaving it frees the port while its number is kept.
    CaptureServer server;
    port = server.Port();
  }
  ErrorReportService service("http://127.0.0.1:" + std::to_string(port) + "/r", nullptr, kSite);
  service.Post(Sample("refused"));
  const auto start = std::chrono::steady_clock::now();
  service.Flush(3s);
  // The 3 second limit of Flush plus half a second of slack.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);
}

TEST(HttpClient, GetReadsTheReplyWithinItsLimit) {
  CaptureServer server;
  const auto client = Platform::SharedHttpClient();
  const auto response = client->Get(server.Url("/latest.json"), 5s, 1024);
  EXPECT_EQ(response.Status, 200);
  EXPECT_EQ(response.Body, R"({"latest":"2.1.0"})");
  // The reply is 18 bytes long. Exceeding the limit of 4 is an error; the body is not cut short
  // and returned.
  EXPECT_THROW(client->Get(server.Url("/latest.json"), 5s, 4), Platform::HttpError);
  EXPECT_THROW(client->Get("gopher://127.0.0.1/", 5s, 1024), Platform::HttpError);
}

TEST(AbsoluteUrl, LoopbackHosts) {
  // The comparison ignores case, and 127.1 is the short form of 127.0.0.1.
  for (const char* yes : {"http://localhost/", "http://LOCALHOST:1/", "http://127.0.0.1/", "http://127.255.0.9:80/",
                          "http://[::1]:8080/", "http://127.1/"})
    EXPECT_TRUE(AbsoluteUrl::Parse(yes)->IsLoopback()) << yes;
  for (const char* no : {"http://128.0.0.1/", "http://0x7f000001.example.test/", "http://127.0.0.1.example.test/",
                         "http://127.0.0.256/", "http://[::2]/", "http://localhost.example.test/"})
    EXPECT_FALSE(AbsoluteUrl::Parse(no)->IsLoopback()) << no;
}
