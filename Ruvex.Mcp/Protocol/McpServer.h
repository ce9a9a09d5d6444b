#pragma once
// The Model Context Protocol session on two descriptors: newline-delimited
// JSON-RPC 2.0 messages in, answers out. It answers "initialize" (protocol
// version, identity, instructions), "ping", "tools/list" and "tools/call", and
// honours "notifications/cancelled"; everything else gets the standard
// JSON-RPC errors and the session goes on. Tool calls run on a small pool so
// that they overlap (a call beyond its queue is turned away as busy); the
// other requests are answered at once, in order.
//
// A batch (a JSON array of messages) is taken only in a session that agreed
// on the one revision that has them, 2025-03-26: its answers go out together
// as one array once each of its requests has ended (a cancelled call has none
// in it), and nothing goes out when none of them has an answer. Under every
// other revision a batch is an invalid request.
//
// The session ends when the input ends (or the output is gone). Calls still
// queued or running get a little time to finish and answer; then they are
// cancelled, and a call that does not stop is left behind.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
  struct BatchAnswers;
  using Batch = std::shared_ptr<BatchAnswers>;

  void Handle(ParsedMessage&& message);
  void HandleBatch(Json& messages, const NumberTexts& numbers);
  void HandleMessage(Json& document, NumberTexts& numbers, const Batch& batch);
  void HandleNotification(std::string_view method, const Json& message);
  void HandleRequest(const Json& id, std::string_view method, Json& message, NumberTexts& numbers, const Batch& batch);
  Json Initialize(const Json& params);
  Json ListTools() const;
  void StartCall(const Json& id, Json& params, NumberTexts& numbers, const Batch& batch);
  void RunCall(McpTool& tool, const std::shared_ptr<RunningCall>& call, ToolCallRequest& request);
  // Sends the answer, or adds it to its batch.
  void Answer(const Batch& batch, Json answer);
  // An answer still to come in the batch (a queued call), and its coming: the
  // batch goes out once nothing more is to come. Without a batch, Finish sends
  // the answer when there is one.
  void Expect(const Batch& batch);
  void Finish(const Batch& batch, std::optional<Json> answer);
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
  std::atomic<bool> batches_{false};                                     // the agreed revision has them
};

}  // namespace Ruvex::Mcp
