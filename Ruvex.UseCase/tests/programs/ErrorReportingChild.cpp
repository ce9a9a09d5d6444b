// A process of its own for the error-reporting tests that watch a program
// end: started by exec, never forked from the test process, whose other
// tests may have left threads behind.
//
//   ErrorReportingChild report-and-exit <work folder> <settings file> <exit stamp>
//     reports a failure as the command-line program would, notes on the
//     monotonic clock when it starts to exit, and exits with 0;
//   ErrorReportingChild throw-in-thread <work folder> <settings file>
//     lets a failure escape a thread, which ends the process.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

using Ruvex::UseCase::WorkFolders;
using Ruvex::UseCase::Settings::SettingsStore;
using Ruvex::UseCase::Telemetry::ErrorReporting;

// The password the tests look for in what was logged and sent.
constexpr const char* kPassword = "hunter2-password";

// Global, so that the dynamic symbol table names it in the report's stack.
[[noreturn]] void ThrowNobodyCatches();
[[noreturn]] void ThrowNobodyCatches() { throw std::runtime_error(std::string("lost ") + kPassword); }

int main(int argc, char** argv) {
  if (argc < 4) return 64;
  const std::string mode = argv[1];
  WorkFolders::SetRoot(std::string(argv[2]));
  const SettingsStore store{std::string(argv[3])};
  if (mode == "report-and-exit" && argc == 5) {
    ErrorReporting::Initialize(store, "cli", std::chrono::seconds(1));
    ErrorReporting::Report(std::make_exception_ptr(std::runtime_error(
                               std::string("cannot open /home/someone/salaries.xlsx with ") + kPassword)),
                           "Cli.Run");
    std::ofstream(argv[4]) << std::chrono::steady_clock::now().time_since_epoch().count();
    std::exit(0);
  }
  if (mode == "throw-in-thread") {
    ErrorReporting::Initialize(store, "mcp", std::chrono::seconds(3));
    std::thread(ThrowNobodyCatches).join();
  }
  return 64;
}
