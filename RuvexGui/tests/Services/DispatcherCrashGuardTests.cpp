/*
 * Feeds exceptions to a crash guard and checks what it reports and what it shows to the user. Each
 * exception is reported, but a notice appears only for a problem whose signature, type and message
 * together, has not been seen before, and only while no other notice is open. The recorder
 * supplies both callbacks and keeps what they receive, and its hook runs inside a notice so that a
 * test can raise more problems at that moment or make the notice fail.
 */
#include "RuvexGui/Services/DispatcherCrashGuard.h"

#include <stdexcept>

namespace Ruvex::Gui {
namespace {

struct Recorder {
  std::vector<std::string> Reports;  // signatures, with the tag
  std::vector<std::string> Notices;
  std::function<void(const std::exception_ptr&)> WhileShown;

  // Both callbacks keep a pointer to this recorder, so it must outlive the guard and stay where it
  // is. The tests declare it before the guard for that reason.
  DispatcherCrashGuard Guard() {
    return DispatcherCrashGuard(
        [this](const std::exception_ptr& e, std::string_view tag) {
          Reports.push_back(std::string(tag) + " " + DispatcherCrashGuard::Signature(e));
        },
        [this](const std::exception_ptr& e) {
          // The notice is noted before the hook runs, so it counts even when the hook throws.
          Notices.push_back(DispatcherCrashGuard::Signature(e));
          if (WhileShown) WhileShown(e);
        });
  }
};

std::exception_ptr Failure(const std::string& message) { return std::make_exception_ptr(std::runtime_error(message)); }

TEST(DispatcherCrashGuard, TheSameProblemThreeTimesGivesThreeReportsAndOneNotice) {
  Recorder recorder;
  auto guard = recorder.Guard();
  for (int i = 0; i < 3; ++i) guard.OnUnhandledException(Failure("disk gone"));
  EXPECT_EQ(recorder.Reports,
            std::vector<std::string>(3, "Dispatcher.UnhandledException std::runtime_error|disk gone"));
  EXPECT_EQ(recorder.Notices, std::vector<std::string>{"std::runtime_error|disk gone"});
  // Same message, another type: another problem.
  guard.OnUnhandledException(std::make_exception_ptr(std::logic_error("disk gone")));
  // The type is part of the signature, so "disk gone" as a logic_error is new although its text
  // has been seen.
  EXPECT_EQ(recorder.Notices.size(), 2u);
  EXPECT_FALSE(guard.Notifying());
}

TEST(DispatcherCrashGuard, ProblemsRaisedWhileANoticeIsOpenAreReportedButNeverShown) {
  Recorder recorder;
  auto guard = recorder.Guard();
  recorder.WhileShown = [&](const std::exception_ptr&) {
    recorder.WhileShown = nullptr;
    guard.OnUnhandledException(Failure("second"));
    // An int has no message, so its signature is the type followed by nothing: "int|".
    guard.OnUnhandledException(std::make_exception_ptr(42));
    EXPECT_TRUE(guard.Notifying());
  };
  guard.OnUnhandledException(Failure("first"));
  EXPECT_EQ(recorder.Reports.size(), 3u);
  EXPECT_EQ(recorder.Reports[2], "Dispatcher.UnhandledException int|");
  EXPECT_EQ(recorder.Notices, std::vector<std::string>{"std::runtime_error|first"});
  // Not later either.
  guard.OnUnhandledException(Failure("second"));
  guard.OnUnhandledException(std::make_exception_ptr(42));
  // The two problems held back during the notice count as seen. Raising them again adds two
  // reports, three plus two, but no notice.
  EXPECT_EQ(recorder.Notices.size(), 1u);
  EXPECT_EQ(recorder.Reports.size(), 5u);
}

TEST(DispatcherCrashGuard, ANoticeThatThrowsIsSwallowedAndTheNextNewProblemIsShown) {
  Recorder recorder;
  auto guard = recorder.Guard();
  recorder.WhileShown = [&](const std::exception_ptr&) {
    recorder.WhileShown = nullptr;
    throw std::runtime_error("the notice broke");
  };
  EXPECT_NO_THROW(guard.OnUnhandledException(Failure("first")));
  // The mark for an open notice has to be cleared even when the notice throws. If it stayed set,
  // "next" would be held back, and so would every later problem.
  EXPECT_FALSE(guard.Notifying());
  guard.OnUnhandledException(Failure("next"));
  EXPECT_EQ(recorder.Notices, (std::vector<std::string>{"std::runtime_error|first", "std::runtime_error|next"}));
}

// The two callbacks fail independently: an exception from the reporter neither reaches the caller
// nor keeps the user from being told.
TEST(DispatcherCrashGuard, AReporterThatThrowsDoesNotStopTheNotice) {
  int notices = 0;
  DispatcherCrashGuard guard([](const std::exception_ptr&, std::string_view) { throw std::runtime_error("offline"); },
                             [&](const std::exception_ptr&) { ++notices; });
  EXPECT_NO_THROW(guard.OnUnhandledException(Failure("first")));
  EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace Ruvex::Gui
