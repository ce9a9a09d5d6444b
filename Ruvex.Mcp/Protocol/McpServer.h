#pragma once
// The Model Context Protocol session on two descriptors: newline-delimited
// JSON-RPC 2.0 messages in, answers out. It answers "initialize" (protocol
// version, identity, instructions), "ping", "tools/list" and "tools/call", and
// honours "notifications/cancelled"; everything else gets the standard
// JSON-RPC errors and the session goes on. Tool calls run on a small pool so
// that they overlap (a call beyond its queue is turned away as busy); the
// other requests are answered at once, in order.
//
// The session ends when the input ends (or the output is gone). Calls still
// queued or running get a little time to finish and answer; then they are
// cancelled, and a call that does not stop is left behind.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Ruvex.Mcp/McpTool.h"
#include "Ruvex.Mcp/Protocol/CallPool.h"
#include "Ruvex.Mcp/Protocol/MessageParser.h"
#include "Ruvex.Mcp/Protocol/MessageWriter.h"

namespace Ruvex::Mcp {

struct McpServerOptions {
  std::string Name;
  std::string Version;
  std::string Instructions;
  int Workers = 2;
  std::size_t QueueCapacity = 64;
  std::size_t MaxLineBytes = 16u << 20;
  // After the input ends: time for calls to finish, then time for cancelled calls to stop.
  std::chrono::milliseconds DrainTime{2000};
  std::chrono::milliseconds CancelTime{500};
  // One line of the server's log (no line feed); standard error unless set.
  std::function<void(std::string_view)> Log;
};

class McpServer {
 public:
  McpServer(McpServerOptions options, std::vector<std::unique_ptr<McpTool>> tools);
  ~McpServer();
  McpServer(const McpServer&) = delete;
  McpServer& operator=(const McpServer&) = delete;

  // Serves one session. True when every call ended in time; false when a call was
  // still running at the end: its thread is left running, and the caller ends the
  // process without destroying the server.
  bool Run(int inFd, int outFd);

  // Workers for tool calls on this machine: two to four, half the processors.
  static int DefaultWorkerCount();

 private:
  struct RunningCall;

  void Handle(ParsedMessage&& message);
  void HandleNotification(std::string_view method, const Json& message);
  void HandleRequest(const Json& id, std::string_view method, Json& message, NumberTexts& numbers);
  Json Initialize(const Json& params) const;
  Json ListTools() const;
  void StartCall(const Json& id, Json& params, NumberTexts& numbers);
  void RunCall(McpTool& tool, const std::shared_ptr<RunningCall>& call, ToolCallRequest& request);
  void Cancel(const Json& requestId);
  void CancelAll();
  void Send(const Json& message);
  void Log(std::string_view line) const;

  McpServerOptions options_;
  std::vector<std::unique_ptr<McpTool>> tools_;
  std::unique_ptr<MessageWriter> writer_;
  std::unique_ptr<CallPool> pool_;
  std::mutex callsLock_;
  std::unordered_map<std::string, std::shared_ptr<RunningCall>> calls_;  // by ID text
};

}  // namespace Ruvex::Mcp
