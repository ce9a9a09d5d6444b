// A process of its own for the error-reporting tests that watch a program
// end: started by exec, never forked from the test process, whose other
// tests may have left threads behind.
//
//   ErrorReportingChild report-and-exit <work folder> <settings file> <exit mark>
//     reports a failure as the command-line program would and exits with 0,
//     creating the mark file as the last step of its exit, after the hook
//     that gives pending reports their time;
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

const char* exitMark = nullptr;

// Global, so that the dynamic symbol table names it in the report's stack.
[[noreturn]] void ThrowNobodyCatches();
[[noreturn]] void ThrowNobodyCatches() { throw std::runtime_error(std::string("lost ") + kPassword); }

int main(int argc, char** argv) {
  if (argc < 4) return 64;
  const std::string mode = argv[1];
  WorkFolders::SetRoot(std::string(argv[2]));
  const SettingsStore store{std::string(argv[3])};
  if (mode == "report-and-exit" && argc == 5) {
    // Exit hooks run in the reverse order of their registration: this one
    // runs after the reporting's own.
    exitMark = argv[4];
    std::atexit([] { std::ofstream(exitMark) << "exited"; });
    ErrorReporting::Initialize(store, "cli", std::chrono::seconds(1));
    ErrorReporting::Report(std::make_exception_ptr(std::runtime_error(
                               std::string("cannot open /home/someone/salaries.xlsx with ") + kPassword)),
                           "Cli.Run");
    std::exit(0);
  }
  if (mode == "throw-in-thread") {
    ErrorReporting::Initialize(store, "mcp", std::chrono::seconds(3));
    std::thread(ThrowNobodyCatches).join();
  }
  return 64;
}
