/*
 * Follows failures through ErrorReporting and checks which ones reach the local log, which ones
 * also leave the machine, and that neither carries private text. Configuration is process-wide, so
 * tests that set it put it back before they end. The settings are read when a failure is reported,
 * which lets a test change consent after Configure. What happens at process exit is tested in a
 * separate child program, because it cannot be observed from inside the process that ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "Ruvex.Core/Common/CancellationToken.h"
#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.UseCase/Diagnostics/CrashLog.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Telemetry/FailureClassifier.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using namespace Ruvex::UseCase::Telemetry;
using namespace std::chrono_literals;
using Settings::AppSettings;
using Settings::SettingsStore;
using Testing::CaptureServer;
using Testing::ReadText;
using Testing::ScopedEnv;
using Testing::TempFolder;

namespace {

constexpr const char* kClientId = "0123456789abcdef0123456789abcdef";
// Planted in exception messages so that tests can search the log and the request for it.
constexpr const char* kPassword = "hunter2-password";

// The message contains a path, a file name and a password, three things that must not get into a
// report.
std::exception_ptr SecretFailure() {
  return std::make_exception_ptr(
      std::runtime_error(std::string("cannot open /home/someone/salaries.xlsx with ") + kPassword));
}

// The code belongs to the generic category, whose numbers are errno values, which the classifier
// can recognise.
std::exception_ptr SystemFailure(std::errc code) {
  return std::make_exception_ptr(std::system_error(std::make_error_code(code), "/home/someone/book.xlsx"));
}

// Gives each test its own folder, settings file and server, with reporting configured to use them.
class ErrorReportingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkFolders::SetRoot(dir_ / "work");
    // No settings file exists yet at this point. A test writes one through Consent, and the next
    // report picks it up.
    ErrorReporting::Configure(store_, std::make_shared<ErrorReportService>(server_.Url("/api/errorReport")), "cli");
  }
  void TearDown() override {
    // Without this, later tests in the same process would go on reporting to a server and a folder
    // that are gone.
    ErrorReporting::Configure(std::nullopt, nullptr, "app");
    WorkFolders::SetRoot(std::nullopt);
  }

  // Saves the two values that decide about sending, consent and client id, as a user's settings
  // file would hold them.
  void Consent(bool send, std::optional<std::string> clientId) {
    AppSettings s;
    s.SendErrorInfo = send;
    s.ClientId = std::move(clientId);
    s.AppLocale = "en";
    store_.Save(s);
  }

  std::string Log() const { return ReadText(dir_ / "work/logs/ruvex.log"); }

  // Sends one more report with consent on: since reports leave in order, the server
  // seeing exactly this one first proves that nothing was sent before it.
  std::vector<nlohmann::json> RequestsUpToSentinel() {
    Consent(true, kClientId);
    ErrorReporting::Report(std::make_exception_ptr(std::logic_error("s")), "Sentinel");
    ErrorReporting::Flush(10s);
    // Returns what the server has received so far. The caller still has to check that there is
    // exactly one request and that its tag is "Sentinel".
    return server_.WaitForRequests(1, 10s);
  }

  // Must stay before store_, whose initialiser uses it: members are constructed in the order of
  // declaration.
  TempFolder dir_;
  SettingsStore store_{dir_ / "settings.json"};
  CaptureServer server_;
};

}  // namespace

TEST_F(ErrorReportingTest, ConsentWithClientIdSendsExactlyOneReport) {
  Consent(true, kClientId);
  ErrorReporting::Report(SecretFailure(), "Cli.Run");
  ErrorReporting::Flush(10s);
  // Asks for two requests although one is expected, so the wait runs its full 1.5 seconds and a
  // surplus report has time to appear.
  const auto requests = server_.WaitForRequests(2, 1500ms);
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request["path"], "/api/errorReport");
  // The fixture passes no site to the service, so the marker is that of the default one.
  EXPECT_EQ(request["headers"]["x-ruvex-report"], ProductSite::Default().ReportMarker);
  const std::string body = request["body"];
  const auto json = nlohmann::json::parse(body);
  EXPECT_EQ(json["schema"], 2);
  EXPECT_EQ(json["clientId"], kClientId);
  EXPECT_EQ(json["app"]["front"], "cli");
  EXPECT_EQ(json["app"]["locale"], "en");
  EXPECT_EQ(json["os"]["platform"], ErrorReporting::OsPlatform());
  EXPECT_EQ(json["tag"], "Cli.Run");
  EXPECT_EQ(json["error"]["type"], "std::runtime_error");
  // The exception text is replaced by an empty message, because it may quote paths and passwords.
  // The type and the stack remain.
  EXPECT_EQ(json["error"]["message"], "");
  EXPECT_NE(std::string(json["error"]["stack"]).find("\n   at "), std::string::npos);
  EXPECT_EQ(body.find('/'), std::string::npos) << body;  // no path of this machine, nor of any other
  EXPECT_EQ(body.find(kPassword), std::string::npos);

  const std::string log = Log();
  EXPECT_NE(log.find("tag=Cli.Run"), std::string::npos);
  EXPECT_EQ(log.find(kPassword), std::string::npos);
  EXPECT_EQ(log.find("salaries"), std::string::npos);
}

TEST_F(ErrorReportingTest, WithoutConsentOrIdentityOnlyTheLogIsWritten) {
  // Read together with the next array: an id without consent, consent without an id, and consent
  // with an empty id. Each lacks one of the two things needed for sending.
  const std::optional<std::string> ids[] = {kClientId, std::nullopt, std::string()};
  const bool consents[] = {false, true, true};
  for (int i = 0; i < 3; ++i) {
    Consent(consents[i], ids[i]);
    ErrorReporting::Report(SecretFailure(), "Case" + std::to_string(i));
  }
  const auto requests = RequestsUpToSentinel();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(std::string(requests[0]["body"]))["tag"], "Sentinel");
  const std::string log = Log();
  // The line break after the tag makes the match cover the whole tag and not just its beginning.
  for (const char* tag : {"tag=Case0\n", "tag=Case1\n", "tag=Case2\n", "tag=Sentinel\n"})
    EXPECT_NE(log.find(tag), std::string::npos) << tag;
  std::size_t entries = 0;
  for (auto at = log.find("---- "); at != std::string::npos; at = log.find("---- ", at + 1)) ++entries;
  // Three cases and the sentinel, one entry each: a failure that is not sent is still logged once.
  EXPECT_EQ(entries, 4u);
}

TEST_F(ErrorReportingTest, UserSideFailuresAreLoggedButNotSent) {
  Consent(true, kClientId);
  ErrorReporting::ReportCaught(SystemFailure(std::errc::no_such_file_or_directory), "NotFound");
  ErrorReporting::ReportCaught(SystemFailure(std::errc::permission_denied), "Denied");
  ErrorReporting::ReportCaught(SystemFailure(std::errc::device_or_resource_busy), "Locked");
  // filesystem_error derives from system_error, so a full disk is recognised by its code in the
  // same way as the failures above.
  ErrorReporting::ReportCaught(std::make_exception_ptr(std::filesystem::filesystem_error(
                                   "copy", "/a", std::make_error_code(std::errc::no_space_on_device))),
                               "DiskFull");
  ErrorReporting::ReportCaught(
      std::make_exception_ptr(Ruvex::Core::Common::UserSideException("The file is locked by another program")),
      "Workbook");
  // A null exception is ignored here and does not even leave a log entry.
  ErrorReporting::ReportCaught(nullptr, "Nothing");
  const auto requests = RequestsUpToSentinel();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(std::string(requests[0]["body"]))["tag"], "Sentinel");
  const std::string log = Log();
  for (const char* tag : {"tag=NotFound\n", "tag=Denied\n", "tag=Locked\n", "tag=DiskFull\n", "tag=Workbook\n"})
    EXPECT_NE(log.find(tag), std::string::npos) << tag;
  EXPECT_EQ(log.find("tag=Nothing"), std::string::npos);
}

TEST_F(ErrorReportingTest, OtherFailuresThroughReportCaughtAreSent) {
  Consent(true, kClientId);
  ErrorReporting::ReportCaught(SystemFailure(std::errc::io_error), "Io");
  // The second argument turns an otherwise user-side failure into one worth sending. The test
  // above passes the same type without it.
  ErrorReporting::ReportCaught(
      std::make_exception_ptr(Ruvex::Core::Common::UserSideException("A part is malformed", true)), "Malformed");
  // Library code reaches reporting through the process-wide hook.
  Ruvex::Core::Common::CaughtFailures::Report(std::make_exception_ptr(std::logic_error("x")), "Excel.ReadNames");
  ErrorReporting::Flush(10s);
  const auto requests = server_.WaitForRequests(3, 10s);
  ASSERT_EQ(requests.size(), 3u);
  // The checks go by position, which holds because one sender takes the reports in the order they
  // were made.
  EXPECT_EQ(nlohmann::json::parse(std::string(requests[0]["body"]))["tag"], "Io");
  EXPECT_EQ(nlohmann::json::parse(std::string(requests[1]["body"]))["tag"], "Malformed");
  EXPECT_EQ(nlohmann::json::parse(std::string(requests[2]["body"]))["tag"], "Excel.ReadNames");

  ErrorReporting::Configure(std::nullopt, nullptr, "app");
  // Configuring without a store also takes the hook away, so library code no longer reaches
  // reporting.
  EXPECT_EQ(Ruvex::Core::Common::CaughtFailures::Handler(), nullptr);
}

TEST(FailureClassifier, UserSideCauses) {
  EXPECT_TRUE(FailureClassifier::IsUserSide(SystemFailure(std::errc::no_such_file_or_directory)));
  EXPECT_TRUE(FailureClassifier::IsUserSide(SystemFailure(std::errc::filename_too_long)));
  EXPECT_TRUE(FailureClassifier::IsUserSide(SystemFailure(std::errc::text_file_busy)));
  EXPECT_FALSE(FailureClassifier::IsUserSide(SystemFailure(std::errc::io_error)));
  EXPECT_FALSE(FailureClassifier::IsUserSide(SystemFailure(std::errc::invalid_argument)));
  EXPECT_FALSE(FailureClassifier::IsUserSide(std::make_exception_ptr(
      std::system_error(std::make_error_code(std::future_errc::broken_promise)))));  // not an operating-system number
  EXPECT_FALSE(FailureClassifier::IsUserSide(std::make_exception_ptr(std::runtime_error("x"))));
  EXPECT_TRUE(FailureClassifier::IsUserSide(std::make_exception_ptr(Ruvex::Core::Common::UserSideException("m"))));
  EXPECT_FALSE(
      FailureClassifier::IsUserSide(std::make_exception_ptr(Ruvex::Core::Common::UserSideException("m", true))));
  // A cancelled operation was ended on request, so it counts as user-side.
  EXPECT_TRUE(FailureClassifier::IsUserSide(std::make_exception_ptr(Ruvex::Core::Common::OperationCancelled())));
  // The classifier rejects null with an exception, unlike ReportCaught, which passes over it.
  EXPECT_THROW(FailureClassifier::IsUserSide(nullptr), std::invalid_argument);
}

TEST(ErrorReportingLocal, NothingIsWrittenBeforeConfigurationAndDefaultFolderAfter) {
  TempFolder dir;
  // Moves the default data folder into the temporary one, so the test does not write to the real
  // user's folder.
  ScopedEnv data("XDG_DATA_HOME", dir.Path());
  WorkFolders::SetRoot(std::nullopt);
  ErrorReporting::Configure(std::nullopt, nullptr, "app");
  ErrorReporting::WriteLocal(SecretFailure(), "Early");
  // With neither a store nor a log folder there is no place to write to, and the call does
  // nothing.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

  ErrorReporting::Configure(SettingsStore(dir / "settings.json"), nullptr, "mcp");
  ErrorReporting::WriteLocal(SecretFailure(), "Late");
  // No work root is set, so the log goes to the application's folder under XDG_DATA_HOME.
  const std::string log = ReadText(dir / "app.ruvex.Ruvex/logs/ruvex.log");
  EXPECT_NE(log.find("[mcp "), std::string::npos) << log;
  EXPECT_NE(log.find("tag=Late"), std::string::npos);

  // An explicit log folder is enough by itself: the entry is written although no store is given.
  ErrorReporting::Configure(std::nullopt, nullptr, "app", dir / "elsewhere");
  ErrorReporting::WriteLocal(SecretFailure(), "Override");
  EXPECT_NE(ReadText(dir / "elsewhere/ruvex.log").find("tag=Override"), std::string::npos);
  ErrorReporting::Configure(std::nullopt, nullptr, "app");
}

TEST(ErrorReportingInitialize, SecondCallChangesNothing) {
  TempFolder dir;
  CaptureServer server;
  // Has to be set before Initialize, which takes no service and so depends on this variable for
  // its address.
  ScopedEnv endpoint("RUVEX_ERROR_REPORT_URL", server.Url("/api/errorReport"));
  WorkFolders::SetRoot(dir / "work");
  const SettingsStore store(dir / "settings.json");
  AppSettings s;
  s.SendErrorInfo = true;
  s.ClientId = kClientId;
  store.Save(s);
  // An empty front name is rejected. The failed attempt does not count as the first call, since
  // the next one still takes effect.
  EXPECT_THROW(ErrorReporting::Initialize(store, "", 1s), std::invalid_argument);
  ErrorReporting::Initialize(store, "gui", 3s);
  // The other file does not exist and so holds no client id. Had this call taken over, no report
  // would arrive at all.
  ErrorReporting::Initialize(SettingsStore(dir / "other.json"), "cli", 1s);
  ErrorReporting::Report(SecretFailure(), "Twice");
  ErrorReporting::Flush(10s);
  const auto requests = server.WaitForRequests(1, 10s);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(std::string(requests[0]["body"]))["app"]["front"], "gui");
  ErrorReporting::Configure(std::nullopt, nullptr, "app");
  WorkFolders::SetRoot(std::nullopt);
}

namespace {

// The program that plays the exiting process: started by exec, so that it
// starts clean, whatever threads and hooks the tests before left here.
ProcessOutcome RunErrorReportingChild(const std::vector<std::string>& arguments) {
  // The child runs in "/", so paths passed to it must be absolute. The minute is an upper limit
  // for a child that hangs.
  return ProcessRunner::Run(std::string(RUVEX_TEST_PROGRAMS_DIR) + "/ErrorReportingChild", arguments, 60s, "/");
}

}  // namespace

TEST(ErrorReportingExit, ServerThatNeverAnswersDoesNotHoldTheExit) {
  TempFolder dir;
  // The server never answers; it notes whether the child had reached the last step
  // of its exit when the request's connection closed. Had the exit waited for the
  // request, the request would have given up (closing its connection) first.
  const std::string exitMark = dir / "exit-mark";
  CaptureServer server("hang", exitMark);
  // The child gets the address through its environment; it is not among the arguments.
  ScopedEnv endpoint("RUVEX_ERROR_REPORT_URL", server.Url("/api/errorReport"));
  const SettingsStore store(dir / "settings.json");
  AppSettings s;
  s.SendErrorInfo = true;
  s.ClientId = kClientId;
  // Consent has to be on disk before the child starts, because the child is only told the path of
  // the file.
  store.Save(s);
  const auto child = RunErrorReportingChild({"report-and-exit", dir / "work", store.Path(), exitMark});
  ASSERT_TRUE(child.Succeeded()) << child.StdErr;
  EXPECT_EQ(ReadText(exitMark), "exited");
  // One record is for the request itself and one for the closing of its connection, so two records
  // stand for a single report.
  const auto records = server.WaitForRequests(2, 60s);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["path"], "/api/errorReport");
  EXPECT_EQ(records[1]["closed"], true);
  EXPECT_EQ(records[1]["marked"], true) << "the exit waited for the unanswered request";
}

TEST(ErrorReportingExit, FailureNobodyCaughtIsLoggedAndSentBeforeTheProcessEnds) {
  TempFolder dir;
  CaptureServer server;
  ScopedEnv endpoint("RUVEX_ERROR_REPORT_URL", server.Url("/api/errorReport"));
  const SettingsStore store(dir / "settings.json");
  AppSettings s;
  s.SendErrorInfo = true;
  s.ClientId = kClientId;
  store.Save(s);
  const auto child = RunErrorReportingChild({"throw-in-thread", dir / "work", store.Path()});
  // Checked apart from success: a child that could not be started would also fail the next check,
  // but for the wrong reason.
  EXPECT_TRUE(child.Started) << child.StartError.value_or("");
  EXPECT_FALSE(child.Succeeded());
  const auto requests = server.WaitForRequests(1, 10s);
  // The process has already ended here, so the report must have been sent while it was going down.
  ASSERT_EQ(requests.size(), 1u);
  const auto report = nlohmann::json::parse(std::string(requests[0]["body"]));
  EXPECT_EQ(report["tag"], "AppDomain.UnhandledException");
  EXPECT_EQ(report["app"]["front"], "mcp");
  // Nothing unwound before the hook ran: the stack names the function that threw.
  EXPECT_NE(std::string(report["error"]["stack"]).find("ThrowNobodyCatches"), std::string::npos)
      << report["error"]["stack"];
  const std::string log = ReadText(dir / "work/logs/ruvex.log");
  EXPECT_NE(log.find("tag=AppDomain.UnhandledException"), std::string::npos);
  EXPECT_EQ(log.find(kPassword), std::string::npos);
}
