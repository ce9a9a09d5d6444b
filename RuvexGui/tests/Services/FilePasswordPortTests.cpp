/*
 * Checks how a password for a protected workbook is asked for, proven and remembered. The port
 * first probes whether the file is encrypted, then prompts, and tries each answer with a proving
 * read on another thread. A wrong password leads back to the prompt with the retry flag set, a
 * cancelled prompt ends with false, and any other failure is thrown to the caller. Only a proven
 * password enters the map, which several owners may share. Despite their names, the Async calls
 * return the finished result, and the caller's event loop runs while they wait.
 */
#include "RuvexGui/Services/FilePasswordPort.h"

#include <QCoreApplication>
#include <QTimer>
#include <thread>

#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Excel::CorruptWorkbookException;
using Excel::WrongWorkbookPasswordException;

// The defaulted comparison lets a test compare the whole list of prompts, paths and retry flags
// together, in one step.
struct PromptCall {
  std::string Path;
  bool Retry;
  bool operator==(const PromptCall&) const = default;
};

// A user who types the given answers in turn (none: cancel), and a workbook that opens with "right".
struct Scripted {
  std::vector<std::optional<std::string>> Answers;
  std::vector<PromptCall> Calls;
  std::vector<std::string> Proven;
  std::thread::id ProverThread;

  // The callbacks keep a pointer to this object, so it must outlive the port. Without a map the
  // port makes its own, which Passwords() then returns.
  FilePasswordPort Port(std::shared_ptr<PasswordMap> passwords = nullptr) {
    return FilePasswordPort({
        .Passwords = std::move(passwords),
        .Prompt =
            [this](const std::string& path, bool retry) {
              // The call is recorded before its answer is looked up, so the first prompt reads
              // index 0. One prompt more than there are answers throws from at() instead of
              // reading past the end.
              Calls.push_back({path, retry});
              const auto answer = Answers.at(Calls.size() - 1);
              return answer;
            },
        .Prove =
            [this](const std::string& path, const std::string& password) {
              // The thread is noted so that a test can check that proving does not happen on the
              // thread that waits.
              ProverThread = std::this_thread::get_id();
              Proven.push_back(password);
              if (password != "right") throw WrongWorkbookPasswordException(path);
            },
        .Probe = [](const std::string&) { return true; },
    });
  }
};

// The proving read runs under the port's cancellation (the main window's
// closing): a read that stops for it ends the prompts, and nothing is kept.
TEST(FilePasswordPort, TheProvingReadStopsWithThePortsCancellation) {
  Core::Common::CancellationSource closing;
  int prompts = 0;
  FilePasswordPort port(
      {.Prompt =
           [&](const std::string&, bool) {
             ++prompts;
             // Cancelling inside the prompt means that the token is already set when the proving
             // read begins.
             closing.Cancel();
             return std::optional<std::string>("right");
           },
       .Prove = [](const std::string&, const std::string&) { Core::Common::RunCancellation::ThrowIfRequested(); },
       .Probe = [](const std::string&) { return true; },
       .Cancellation = closing.Token()});
  // The proving function is given no token and asks for the cancellation of its current run. It
  // can throw only if the port has put its own token in force around that read.
  EXPECT_THROW(port.EnsurePasswordAsync("/books/secret.xlsx"), Core::Common::OperationCancelled);
  EXPECT_EQ(prompts, 1);
  EXPECT_FALSE(port.HasPassword("/books/secret.xlsx"));
}

// Only the first prompt has the retry flag off. The proven answer is stored under the path, so the
// second call for the same file returns without asking.
TEST(FilePasswordPort, WrongWrongRightPromptsThreeTimesAndRemembersOneEntry) {
  Scripted user{.Answers = {"wrong", "", "right"}};
  auto port = user.Port();
  EXPECT_TRUE(port.EnsurePasswordAsync("/books/secret.xlsx"));
  EXPECT_EQ(user.Calls,
            (std::vector<PromptCall>{
                {"/books/secret.xlsx", false}, {"/books/secret.xlsx", true}, {"/books/secret.xlsx", true}}));
  // The empty text is tried like any password.
  EXPECT_EQ(user.Proven, (std::vector<std::string>{"wrong", "", "right"}));
  EXPECT_NE(user.ProverThread, std::this_thread::get_id());
  EXPECT_EQ(port.Passwords()->Count(), 1u);
  EXPECT_EQ(port.Password("/books/secret.xlsx"), "right");
  EXPECT_TRUE(port.HasPassword("/books/secret.xlsx"));

  // Remembered: no further prompt.
  EXPECT_TRUE(port.EnsurePasswordAsync("/books/secret.xlsx"));
  EXPECT_EQ(user.Calls.size(), 3u);
}

// Renewing means that the stored password no longer fits. Its entry is removed even when the user
// then cancels, and the very first prompt already has the retry flag set. Entries for other files
// in the shared map stay.
TEST(FilePasswordPort, RenewThenCancelRemovesTheEntryAndOpensOnTheWrongPasswordLine) {
  auto shared = std::make_shared<PasswordMap>();
  shared->Set("/books/secret.xlsx", "stale");
  shared->Set("/books/other.xlsx", "kept");
  Scripted user{.Answers = {std::nullopt}};
  auto port = user.Port(shared);
  EXPECT_FALSE(port.RenewPasswordAsync("/books/secret.xlsx"));
  EXPECT_EQ(user.Calls, (std::vector<PromptCall>{{"/books/secret.xlsx", true}}));
  EXPECT_FALSE(shared->Contains("/books/secret.xlsx"));
  EXPECT_EQ(shared->Find("/books/other.xlsx"), "kept");
  EXPECT_TRUE(user.Proven.empty());
}

// The password is stored under "Secret.xlsx" and looked up with other letter cases. The expected
// result in each pass is the flag itself: found when case is ignored, unknown when it counts.
TEST(FilePasswordPort, AnotherLetterCaseFindsThePasswordOnlyWhereCaseIsIgnored) {
  for (const bool ignoreCase : {true, false}) {
    const auto rule = Core::Common::PathIdentity::OverrideIgnoreCase(ignoreCase);
    Scripted user{.Answers = {"right"}};
    auto port = user.Port();
    EXPECT_TRUE(port.EnsurePasswordAsync("/books/Secret.xlsx"));
    EXPECT_EQ(port.HasPassword("/BOOKS/secret.XLSX"), ignoreCase) << ignoreCase;
    EXPECT_EQ(port.Password("/books/secret.xlsx").has_value(), ignoreCase) << ignoreCase;
  }
}

// The rejected "wrong" must leave no entry behind when the user gives up at the second prompt.
TEST(FilePasswordPort, ACancelledFirstPromptStoresNothing) {
  Scripted user{.Answers = {"wrong", std::nullopt}};
  auto port = user.Port();
  EXPECT_FALSE(port.EnsurePasswordAsync("/books/secret.xlsx"));
  EXPECT_EQ(user.Calls.size(), 2u);
  EXPECT_EQ(port.Passwords()->Count(), 0u);
}

// Another password cannot repair a damaged workbook, so the user is asked once and the exception
// goes to the caller.
TEST(FilePasswordPort, AFailureOtherThanAWrongPasswordEndsThePromptsAndIsThrown) {
  int prompts = 0;
  FilePasswordPort port({.Prompt = [&](const std::string&, bool) -> std::optional<std::string> {
                           ++prompts;
                           return "anything";
                         },
                         .Prove = [](const std::string& path,
                                     const std::string&) { throw CorruptWorkbookException::SheetCountMismatch(path); },
                         .Probe = [](const std::string&) { return true; }});
  EXPECT_THROW(port.EnsurePasswordAsync("/books/broken.xlsx"), CorruptWorkbookException);
  EXPECT_EQ(prompts, 1);
  EXPECT_FALSE(port.HasPassword("/books/broken.xlsx"));
}

// Having no prompt function has the same result as a user who cancels: false, without an
// exception.
TEST(FilePasswordPort, WithoutAPromptFunctionAProtectedFileIsNotOpened) {
  FilePasswordPort port({.Probe = [](const std::string&) { return true; }});
  EXPECT_FALSE(port.EnsurePasswordAsync("/books/secret.xlsx"));
  EXPECT_FALSE(port.RenewPasswordAsync("/books/secret.xlsx"));
}

TEST(FilePasswordPort, APlainOrUnreadableFileNeedsNoPrompt) {
  int prompts = 0;
  FilePasswordPort port({.Prompt = [&](const std::string&, bool) -> std::optional<std::string> {
    ++prompts;
    return std::nullopt;
  }});
  Testing::TempFolder folder;
  // The real probe: a missing file and a folder count as not encrypted.
  EXPECT_FALSE(port.IsEncrypted(folder / "missing.xlsx"));
  // Joining an empty name gives the folder itself, which cannot be read as a workbook.
  EXPECT_FALSE(port.IsEncrypted(folder / ""));
  // True means that no password stands in the way, not that the file can be opened: this one does
  // not exist.
  EXPECT_TRUE(port.EnsurePasswordAsync(folder / "missing.xlsx"));
  EXPECT_EQ(prompts, 0);
}

TEST(FilePasswordPort, TheUserInterfaceThreadKeepsRunningWhileAPasswordIsProven) {
  // A timer of the waiting thread's event loop fires during the proving read.
  bool timerFired = false;
  // The flag is set on the waiting thread and read on the proving thread, so it has to be atomic.
  // The other flag is used by the waiting thread alone.
  std::atomic<bool> release{false};
  // The timer is due at once but fires only when this thread's event loop runs, which happens
  // inside the call below.
  QTimer::singleShot(0, [&] {
    timerFired = true;
    release = true;
  });
  // The proving read spins until the timer releases it. If the port blocked the waiting thread
  // without running events, this test would hang instead of failing.
  FilePasswordPort port({.Prompt = [](const std::string&, bool) -> std::optional<std::string> { return "right"; },
                         .Prove =
                             [&](const std::string&, const std::string&) {
                               while (!release) std::this_thread::yield();
                             },
                         .Probe = [](const std::string&) { return true; }});
  EXPECT_TRUE(port.EnsurePasswordAsync("/books/secret.xlsx"));
  EXPECT_TRUE(timerFired);
}

}  // namespace
}  // namespace Ruvex::Gui
