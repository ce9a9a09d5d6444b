// ruvex-mcp: the Model Context Protocol server. An AI assistant starts it and
// speaks JSON-RPC with it over standard input and output; the process ends
// when the assistant closes standard input.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "Ruvex.Core/Common/Platform/HugePageHeap.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.Mcp/McpServices.h"
#include "Ruvex.Mcp/Protocol/McpServer.h"
#include "Ruvex.Mcp/Registry/ToolRegistry.h"
#include "Ruvex.Mcp/ServerInstructions.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Settings/AppLocaleResolver.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

namespace {

using namespace Ruvex;
using UseCase::Settings::SettingsStore;

// Moves a standard stream to a descriptor of its own (closed in child
// processes) and leaves /dev/null in its place: from here on nothing but the
// protocol reaches standard output, whoever writes there (a library, a stray
// print, a program this one starts), and no child can read the protocol input.
int TakeOver(int fd, int flags) {
  const int taken = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (taken < 0) return fd;
  const int null = ::open("/dev/null", flags | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, fd);
    ::close(null);
  }
  return taken;
}

// For the tests: text written to standard output at start-up the ways a
// component might, which must never reach the protocol stream.
void WriteStrayOutputWhenAsked() {
  if (std::getenv("RUVEX_MCP_TEST_STRAY_OUTPUT") == nullptr) return;
  std::cout << "stray text on std::cout" << std::endl;
  std::printf("stray text from printf\n");
  std::fflush(stdout);
  const char text[] = "stray text written to descriptor 1\n";
  [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, text, sizeof text - 1);
}

}  // namespace

int main(int argc, char** argv) {
  Core::Common::Platform::HugePageHeap::Start(argv);
  (void)argc;

  // 1. Text is UTF-8 end to end: the protocol streams are raw descriptors, read
  //    and written as bytes without conversion. A closed pipe is a write error
  //    (EPIPE) that ends the session, not a signal that ends the process.
  ::signal(SIGPIPE, SIG_IGN);
  std::cout.flush();
  std::fflush(stdout);
  // 2. Standard output is the protocol's alone.
  const int protocolOut = TakeOver(STDOUT_FILENO, O_WRONLY);
  const int protocolIn = TakeOver(STDIN_FILENO, O_RDONLY);
  WriteStrayOutputWhenAsked();

  // 3. The work root, for the result folders and the local error log.
  UseCase::WorkFolders::SetRoot(UseCase::WorkFolders::ResolveRootFromSettings());
  // 4. Error reporting, waiting at most 3 s for pending reports at exit.
  try {
    UseCase::Telemetry::ErrorReporting::Initialize(SettingsStore(SettingsStore::DefaultPath()), "mcp",
                                                   std::chrono::seconds(3));
  } catch (const std::exception&) {
    // The server still serves without error reporting.
  }
  // 5. The text language of notices and log texts.
  Localization::Loc::SetLanguage(Localization::Loc::Normalize(
      UseCase::Settings::AppLocaleResolver::Resolve(SettingsStore(SettingsStore::DefaultPath()))));

  // 6.-8. The services, resolving the work root again from the settings, and the tools.
  Mcp::McpServices services(UseCase::WorkFolders::ResolveRootFromSettings());
  // 9. The server, logging to standard error only.
  Mcp::McpServerOptions options;
  options.Name = "ruvex-mcp";
  options.Version = Mcp::ServerInstructions::Version();
  options.Instructions = Mcp::ServerInstructions::MainText();
  options.Workers = Mcp::McpServer::DefaultWorkerCount();
  Mcp::McpServer server(std::move(options), Mcp::ToolRegistry::CreateAll(services));
  // 10. Serve until standard input closes.
  if (!server.Run(protocolIn, protocolOut)) {
    // A call that would not stop still runs on its thread: leave without tearing
    // down what it uses, once pending error reports had their time.
    UseCase::Telemetry::ErrorReporting::Flush(std::chrono::seconds(3));
    std::_Exit(0);
  }
  return 0;
}
