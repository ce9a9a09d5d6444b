/*
 * Runs the update check against small local servers and checks both the result and what was sent
 * to the report function. The check fetches a manifest, compares its latest version with the
 * running one and returns an outcome; failures come back as a result with a message, not as an
 * exception. Here only a manifest that is valid JSON but cannot be used is reported, while bad
 * statuses, web pages, time-outs, refused certificates and cancellations are not. The tests for
 * cancellation build their own service because they have to pass a token.
 */
#include "RuvexGui/Services/UpdateCheckService.h"

#include <thread>

#include "RuvexGui/tests/Support/GuiTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Testing::LocalHttpServer;
using UseCase::Updates::UpdateCheckOutcome;
using UseCase::Updates::UpdateCheckResult;

struct Reports {
  std::vector<std::string> Tags;
  UpdateCheckService::ReportFunction Function() {
    // The function points back to this object, so it must outlive the service. The tag is copied
    // because a string_view does not own its text.
    return [this](const std::exception_ptr&, std::string_view tag) { Tags.emplace_back(tag); };
  }
};

UpdateCheckResult CheckAt(const std::string& url, Reports& reports,
                          std::chrono::milliseconds timeout = UpdateCheckService::DefaultTimeout) {
  // The running version carries a build part after the "+", as a built program may, so the
  // comparison has to cope with it.
  const UpdateCheckService service(
      {.ManifestUrl = url, .RunningVersion = "2.0.0+0123abcd", .Timeout = timeout, .Report = reports.Function()});
  return service.CheckAsync();
}

TEST(UpdateCheckService, TheManifestIsFetchedAndEvaluatedAgainstTheRunningVersion) {
  Reports reports;
  LocalHttpServer newer({.Body = R"({"latest":"2.1.0","notes":"https://example.org/notes/2.1"})"});
  const auto available = CheckAt(newer.Url("/latest.json"), reports);
  EXPECT_EQ(available, (UpdateCheckResult{UpdateCheckOutcome::UpdateAvailable, "2.1.0", "https://example.org/notes/2.1",
                                          std::nullopt, false}));
  EXPECT_EQ(newer.Requests(), 1);

  LocalHttpServer same({.Body = R"({"latest":"2.0.0"})"});
  // "2.0.0" counts as equal to the running "2.0.0+0123abcd": the build part makes a version
  // neither older nor newer.
  EXPECT_EQ(CheckAt(same.Url("/latest.json"), reports).Outcome, UpdateCheckOutcome::UpToDate);
  EXPECT_TRUE(reports.Tags.empty());
}

TEST(UpdateCheckService, ANotFoundAnswerFailsWithTheStatusAndIsNotReported) {
  Reports reports;
  LocalHttpServer missing({.Status = 404, .ContentType = "text/plain", .Body = "not here"});
  const auto result = CheckAt(missing.Url("/latest.json"), reports);
  // The body is not JSON either, yet NotJson stays false: the status decides before the content is
  // looked at.
  EXPECT_EQ(result, (UpdateCheckResult{UpdateCheckOutcome::Failed, std::nullopt, std::nullopt,
                                       "更新の確認に失敗しました: Response status code does not indicate success: 404.",
                                       false}));
  EXPECT_TRUE(reports.Tags.empty());
}

TEST(UpdateCheckService, AnHtmlPageFailsAsNotJsonWithoutAReport) {
  Reports reports;
  LocalHttpServer proxy({.ContentType = "text/html", .Body = "<html><body>Please sign in</body></html>"});
  const auto result = CheckAt(proxy.Url("/latest.json"), reports);
  EXPECT_EQ(result.Outcome, UpdateCheckOutcome::Failed);
  // A sign-in page in place of the manifest is marked separately, so a caller can tell it from a
  // manifest with wrong content.
  EXPECT_TRUE(result.NotJson);
  EXPECT_TRUE(reports.Tags.empty());
}

// The body parses, so NotJson is false, but schema 7 is not understood. Its version 9.0.0 must not
// be offered as an update.
TEST(UpdateCheckService, AJsonManifestOfAnUnsupportedSchemaFailsAndIsReportedOnce) {
  Reports reports;
  LocalHttpServer future({.Body = R"({"schema":7,"latest":"9.0.0"})"});
  const auto result = CheckAt(future.Url("/latest.json"), reports);
  EXPECT_EQ(result.Outcome, UpdateCheckOutcome::Failed);
  EXPECT_FALSE(result.NotJson);
  EXPECT_EQ(reports.Tags, std::vector<std::string>{"UpdateCheck.Manifest"});
}

TEST(UpdateCheckService, AServerThatNeverAnswersFailsAfterTheTimeLimit) {
  Reports reports;
  auto silent = LocalHttpServer::Silent();
  // A limit of 300 ms replaces the default, so the test does not have to wait for the full one.
  const auto result = CheckAt(silent.Url("/latest.json"), reports, std::chrono::milliseconds(300));
  EXPECT_EQ(result.Outcome, UpdateCheckOutcome::Failed);
  // The error is optional and is dereferenced in the next lines, so the test stops here if it is
  // empty.
  ASSERT_TRUE(result.Error);
  EXPECT_TRUE(result.Error->starts_with("更新の確認に失敗しました: ")) << *result.Error;
  EXPECT_NE(result.Error->find("Timeout"), std::string::npos) << *result.Error;
  EXPECT_FALSE(result.NotJson);
  EXPECT_TRUE(reports.Tags.empty());
}

TEST(UpdateCheckService, TheCallersCancellationEndsARequestInFlightAsAFailure) {
  Reports reports;
  auto silent = LocalHttpServer::Silent();
  const UpdateCheckService service(
      {.ManifestUrl = silent.Url("/latest.json"), .RunningVersion = "2.0.0", .Report = reports.Function()});
  Core::Common::CancellationSource cancellation;
  UpdateCheckResult result;
  // CheckAsync blocks until it has a result, so it needs a thread of its own while this one
  // cancels it.
  std::thread caller([&] { result = service.CheckAsync(cancellation.Token()); });
  // Without this wait the cancellation could come before the request, and the test would cover the
  // same case as the next one.
  silent.AwaitConnection();  // the request is on the wire and nobody will ever answer it
  cancellation.Cancel();
  // The result is written on the other thread and may be read only after the join.
  caller.join();
  EXPECT_EQ(result, (UpdateCheckResult{UpdateCheckOutcome::Failed, std::nullopt, std::nullopt,
                                       "更新の確認に失敗しました: The operation was cancelled.", false}));
  EXPECT_TRUE(reports.Tags.empty());
}

TEST(UpdateCheckService, AnAlreadyCancelledCheckSendsNothing) {
  Reports reports;
  LocalHttpServer server({.Body = R"({"latest":"2.1.0"})"});
  const UpdateCheckService service(
      {.ManifestUrl = server.Url("/latest.json"), .RunningVersion = "2.0.0", .Report = reports.Function()});
  Core::Common::CancellationSource cancellation;
  cancellation.Cancel();
  const auto result = service.CheckAsync(cancellation.Token());
  EXPECT_EQ(result.Outcome, UpdateCheckOutcome::Failed);
  EXPECT_EQ(result.Error, "更新の確認に失敗しました: The operation was cancelled.");
  // The message is the same as for a request cancelled on its way, so only the server's count
  // shows that nothing was sent.
  EXPECT_EQ(server.Requests(), 0);
}

// The refusal comes back like any other failed check, and its message must mention the certificate
// so that the cause can be recognised.
TEST(UpdateCheckService, AnHttpsServerWithAnUnvouchedCertificateIsRefused) {
  Reports reports;
  Testing::TlsManifestServer server;
  const auto result = CheckAt(server.Url("/latest.json"), reports);
  EXPECT_EQ(result.Outcome, UpdateCheckOutcome::Failed);
  ASSERT_TRUE(result.Error);
  EXPECT_TRUE(result.Error->starts_with("更新の確認に失敗しました: ")) << *result.Error;
  EXPECT_NE(result.Error->find("certificate"), std::string::npos) << *result.Error;
  EXPECT_TRUE(reports.Tags.empty());
}

// Only the scheme and the file name are fixed here, so the host may change without breaking the
// test.
TEST(UpdateCheckService, TheProductManifestIsTheSitesLatestJsonOverHttps) {
  const auto url = UpdateCheckService::DefaultManifestUrl();
  EXPECT_TRUE(url.starts_with("https://")) << url;
  EXPECT_TRUE(url.ends_with("/latest.json")) << url;
}

}  // namespace
}  // namespace Ruvex::Gui
