// ruvex: compares workbooks and folders from the command line.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Platform/HugePageHeap.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "ruvex/CliApp.h"
#include "ruvex/CompareCommand.h"
#include "ruvex/FdWriter.h"

namespace {

// Only our own writer reaches the terminal: whatever else writes to standard
// output (a library, a stray print) goes to /dev/null.
int CaptureStandardOutput() {
  std::cout.flush();
  const int captured = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (captured < 0) return STDOUT_FILENO;
  const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (discard >= 0) {
    ::dup2(discard, STDOUT_FILENO);
    ::close(discard);
  }
  return captured;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace Ruvex;
  Core::Common::Platform::HugePageHeap::Start(argv);
  Cli::CompareCommand::LeaveResultsToExit();
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    UseCase::Telemetry::ErrorReporting::Initialize(
        UseCase::Settings::SettingsStore(UseCase::Settings::SettingsStore::DefaultPath()), "cli",
        std::chrono::seconds(1));
  } catch (...) {
    // Without error reporting the command still runs.
  }

  // Git reads our output through a pipe as we write it: flush every write.
  // Standard error is always written at once.
  const bool git = !words.empty() && words[0] == "git";
  const bool flushOut = git && !::isatty(STDOUT_FILENO);

  Cli::FdStreamBuf outBuffer(CaptureStandardOutput(), git ? 1024 : 64 * 1024);
  std::ostream out(&outBuffer);
  std::cout.rdbuf(nullptr);
  if (flushOut) out.setf(std::ios::unitbuf);
  Cli::FdStreamBuf errBuffer(STDERR_FILENO, 1024);
  std::ostream err(&errBuffer);
  err.setf(std::ios::unitbuf);

  int code = 2;
  try {
    code = Cli::CliApp::Run(words, out, err);
  } catch (...) {
    try {
      Cli::CliApp::WriteFailure(err, std::current_exception(), "Cli.Run");
    } catch (...) {
    }
    code = 2;
  }
  out.flush();
  err.flush();
  return code;
}
