/*
 * Reads one message per line, answers it and keeps track of the tool calls under way. Run is the
 * reader's loop: each parsed line goes through Handle to a notification or a request, and answers
 * that need no tool are made on that thread. StartCall passes a tool call to the pool, where
 * RunCall invokes the tool and Finish delivers the outcome. Both sides share calls_, guarded by
 * callsLock_, through which a cancellation reaches a call, and the batch records, each with its
 * own lock. Run creates the writer and the pool, so nothing can be sent or submitted before it.
 */
#include "Ruvex.Mcp/Protocol/McpServer.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

#include "Ruvex.Mcp/McpError.h"
#include "Ruvex.Mcp/Protocol/JsonRpc.h"
#include "Ruvex.Mcp/Protocol/LineReader.h"
#include "Ruvex.Mcp/Protocol/ProtocolVersions.h"

namespace Ruvex::Mcp {

// Held by both calls_ and the pool job, so a cancellation can reach the call while it is queued as
// well as while its tool runs.
struct McpServer::RunningCall {
  Json Id;
  CancellationSource Cancellation;
  Batch InBatch;  // null for a call sent on its own
};

// One batch in progress, filled by the reader and the workers under Lock. Pending counts the
// reader's own share plus one for each call announced by Expect: two calls that are both still
// open bring it from 1 to 3, and the Finish that takes it to 0 sends the array.
struct McpServer::BatchAnswers {
  std::mutex Lock;
  std::vector<Json> Answers;
  int Pending = 1;  // the handling of the batch's messages, until it is done
};

namespace {

// The one revision of the protocol whose sessions take batches.
constexpr std::string_view kBatchRevision = "2025-03-26";

}  // namespace

namespace {

// IDs and method names come from the client: the log shows them capped, escaped as JSON.
std::string Shown(std::string text) {
  constexpr std::size_t Cap = 80;
  if (text.size() > Cap) {
    // Moves the cut back to the start of a UTF-8 character, so none is split: if byte 80 is the
    // second byte of a character that began at 79, the text is cut to 79 bytes.
    std::size_t cut = Cap;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    text += "…";
  }
  return text;
}

std::string ShownMethod(std::string_view method) { return Shown(UseCase::DumpJson(Json(std::string(method)))); }

// The reader and the workers both log, so each line is put together first and written under one
// lock. A write may take only part of the text, hence the loop; on an error the rest of the line
// is dropped.
void WriteToStandardError(std::string_view line) {
  static std::mutex lock;
  std::string text = "ruvex-mcp: ";
  text += line;
  text += '\n';
  std::lock_guard guard(lock);
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, left);
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// A tool's failure is also a result, not a JSON-RPC error: the isError member marks it and is left
// out on success.
Json CallResult(const std::string& text, bool isError) {
  Json item = Json::object();
  item["type"] = "text";
  item["text"] = text;
  Json result = Json::object();
  result["content"] = Json::array({std::move(item)});
  if (isError) result["isError"] = true;
  return result;
}

// True for an empty line as well; Run passes over such lines without an answer.
bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

}  // namespace

McpServer::McpServer(McpServerOptions options, std::vector<std::unique_ptr<McpTool>> tools)
    : options_(std::move(options)), tools_(std::move(tools)) {}

McpServer::~McpServer() = default;

// hardware_concurrency may return 0 when the number is unknown, which the clamp turns into 2; 6
// processors give 3 workers and 16 give 4.
int McpServer::DefaultWorkerCount() {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(processors / 2, 2, 4);
}

void McpServer::Log(std::string_view line) const {
  if (options_.Log)
    options_.Log(line);
  else
    WriteToStandardError(line);
}

// Runs on the reader thread and on workers. A failed write is only logged here; Run ends the
// session when it sees the writer closed.
void McpServer::Send(const Json& message) {
  if (!writer_->Write(message)) Log("the client's end of standard output is closed");
}

bool McpServer::Run(int inFd, int outFd) {
  writer_ = std::make_unique<MessageWriter>(outFd);
  pool_ = std::make_unique<CallPool>(options_.Workers, options_.QueueCapacity);
  Log("serving " + options_.Name + " " + options_.Version + " on standard input and output");

  LineReader reader(inFd, options_.MaxLineBytes);
  std::string line;
  for (;;) {
    // The stop condition lets a closed output end the wait even if no further input arrives.
    const auto status = reader.Next(line, [this] { return writer_->Closed(); });
    if (status == LineReader::Status::End) break;
    if (status == LineReader::Status::TooLong) {
      Log("a message longer than " + std::to_string(options_.MaxLineBytes) + " bytes was skipped");
      // The skipped message's ID is unknown, so the error carries a null ID.
      Send(JsonRpc::Error(nullptr, JsonRpc::ParseError, "Parse error: the message is too large"));
      continue;
    }
    if (IsBlank(line)) continue;
    auto parsed = MessageParser::Parse(line);
    line.clear();
    if (const auto* error = std::get_if<MessageParseError>(&parsed)) {
      Log("parse error: " + error->Reason);
      Send(JsonRpc::Error(nullptr, JsonRpc::ParseError, "Parse error: " + error->Reason));
      continue;
    }
    try {
      Handle(std::move(std::get<ParsedMessage>(parsed)));
    } catch (const std::exception&) {
      // Nothing a client sends may end the session; the message is lost, the session goes on.
      Log("a message could not be handled");
      Send(JsonRpc::Error(nullptr, JsonRpc::InternalError, "Internal error"));
    }
    // Next asks its stop condition only when it has to read more, so lines already buffered would
    // otherwise still be handled after the output is gone.
    if (writer_->Closed()) break;
  }

  const bool outputGone = writer_->Closed();
  Log(outputGone ? "standard output closed; ending the session" : "standard input closed; ending the session");
  pool_->Close();
  if (outputGone) CancelAll();
  // With the default times, a closed input allows calls 2000 ms to finish and another 500 ms once
  // cancelled. With the output gone they are cancelled at once and get 500 ms twice.
  bool idle = pool_->WaitIdle(outputGone ? options_.CancelTime : options_.DrainTime);
  if (!idle) {
    CancelAll();
    idle = pool_->WaitIdle(options_.CancelTime);
  }
  if (!idle) {
    Log("a tool call did not stop in time; leaving it behind");
    // The workers left behind still use this server's members, so pool_ is kept and the caller
    // must not destroy the server.
    pool_->Abandon();
    return false;
  }
  // Nothing is queued or running now, so joining the workers does not wait for a tool.
  pool_.reset();
  return true;
}

// Leaves Pending alone. It is used while the reader still holds its own share of the batch, so the
// batch cannot go out before this answer is in it.
void McpServer::Answer(const Batch& batch, Json answer) {
  if (!batch) return Send(answer);
  std::lock_guard guard(batch->Lock);
  batch->Answers.push_back(std::move(answer));
}

// Must come before the call is submitted: a fast worker could otherwise reach Finish first and use
// up the reader's share, sending the batch too early.
void McpServer::Expect(const Batch& batch) {
  if (!batch) return;
  std::lock_guard guard(batch->Lock);
  ++batch->Pending;
}

// Each Expect needs exactly one Finish, even when there is no answer to give; a missing one would
// hold back the whole batch.
void McpServer::Finish(const Batch& batch, std::optional<Json> answer) {
  if (!batch) {
    if (answer) Send(*answer);
    return;
  }
  std::vector<Json> answers;
  {
    std::lock_guard guard(batch->Lock);
    if (answer) batch->Answers.push_back(std::move(*answer));
    if (--batch->Pending > 0) return;
    // Whoever brings Pending to 0 takes the answers out and sends them after releasing the lock,
    // so the write does not happen under it.
    answers = std::move(batch->Answers);
  }
  if (!answers.empty()) Send(Json(std::move(answers)));
}

void McpServer::Handle(ParsedMessage&& message) {
  if (message.Document.is_array()) return HandleBatch(message.Document, message.Numbers);
  HandleMessage(message.Document, message.Numbers, nullptr);
}

void McpServer::HandleBatch(Json& messages, const NumberTexts& numbers) {
  // False until an initialize has agreed on the batch revision, so a batch sent before that is
  // refused too, with one plain error object.
  if (!batches_.load()) {
    Send(JsonRpc::Error(nullptr, JsonRpc::InvalidRequest,
                        "Invalid Request: batches are not supported in this protocol version"));
    return;
  }
  if (messages.empty()) {
    Send(JsonRpc::Error(nullptr, JsonRpc::InvalidRequest, "Invalid Request: the batch is empty"));
    return;
  }
  const auto batch = std::make_shared<BatchAnswers>();
  for (Json& message : messages) {
    // Each call takes the written numbers of its own message only.
    NumberTexts own = numbers.Within(message);
    try {
      HandleMessage(message, own, batch);
    } catch (const std::exception&) {
      // Only this message is given up; the loop goes on with the rest of the batch.
      Log("a message of a batch could not be handled");
      Answer(batch, JsonRpc::Error(nullptr, JsonRpc::InternalError, "Internal error"));
    }
  }
  // Gives back the reader's share. For a batch of notifications alone this takes Pending from 1 to
  // 0 with no answers, and nothing is sent.
  Finish(batch, std::nullopt);
}

void McpServer::HandleMessage(Json& document, NumberTexts& numbers, const Batch& batch) {
  if (!document.is_object()) {
    Answer(batch, JsonRpc::Error(nullptr, JsonRpc::InvalidRequest, "Invalid Request: a message is a JSON object"));
    return;
  }
  const auto version = document.find("jsonrpc");
  const bool versionOk = version != document.end() && *version == "2.0";
  const auto idMember = document.find("id");
  const bool hasId = idMember != document.end();
  // An ID of a wrong type becomes null here, while hasId still tells it from a missing one: the
  // first is answered with an error, the second makes the message a notification.
  const Json id = hasId && JsonRpc::IsValidId(*idMember) ? *idMember : Json(nullptr);
  const auto method = document.find("method");

  if (method == document.end()) {
    // An answer to a request of ours: the server sends none, so there is nothing to match.
    if (document.contains("result") || document.contains("error")) return;
    Answer(batch, JsonRpc::Error(id, JsonRpc::InvalidRequest, "Invalid Request: no method"));
    return;
  }
  if (!method->is_string()) {
    if (hasId)
      Answer(batch, JsonRpc::Error(id, JsonRpc::InvalidRequest, "Invalid Request: the method is not a string"));
    return;
  }
  const std::string methodName = method->get<std::string>();
  if (!hasId) {
    // A notification is never answered, so one with a wrong version is dropped silently.
    if (versionOk) HandleNotification(methodName, document);
    return;
  }
  if (id.is_null()) {
    Answer(batch,
           JsonRpc::Error(nullptr, JsonRpc::InvalidRequest, "Invalid Request: the id must be a string or an integer"));
    return;
  }
  if (!versionOk) {
    Answer(batch, JsonRpc::Error(id, JsonRpc::InvalidRequest, "Invalid Request: jsonrpc must be \"2.0\""));
    return;
  }
  HandleRequest(id, methodName, document, numbers, batch);
}

void McpServer::HandleNotification(std::string_view method, const Json& message) {
  if (method == "notifications/initialized") {
    Log("the client is initialized");
    return;
  }
  if (method == "notifications/cancelled") {
    const auto params = message.find("params");
    if (params == message.end() || !params->is_object()) return;
    const auto requestId = params->find("requestId");
    // An ID that is no longer in calls_, because its call has ended, makes Cancel do nothing.
    if (requestId != params->end() && JsonRpc::IsValidId(*requestId)) Cancel(*requestId);
    return;
  }
  // Other notifications (roots, progress, ...) concern capabilities this server does not offer.
}

void McpServer::HandleRequest(const Json& id, std::string_view method, Json& message, NumberTexts& numbers,
                              const Batch& batch) {
  Log("request " + ShownMethod(method) + " id " + Shown(JsonRpc::IdText(id)));
  // Stands in for absent or null params, so the handlers below can rely on an object.
  Json noParams = Json::object();
  Json* params = &noParams;
  if (const auto given = message.find("params"); given != message.end() && !given->is_null()) {
    if (!given->is_object()) {
      Answer(batch, JsonRpc::Error(id, JsonRpc::InvalidParams, "Invalid params: params must be an object"));
      return;
    }
    params = &*given;
  }
  if (method == "initialize" && batch) {
    // Nothing else may happen before the session is initialized, so it is never part of a batch.
    Answer(batch, JsonRpc::Error(id, JsonRpc::InvalidRequest, "Invalid Request: initialize cannot be part of a batch"));
  } else if (method == "initialize") {
    Answer(batch, JsonRpc::Result(id, Initialize(*params)));
  } else if (method == "ping") {
    Answer(batch, JsonRpc::Result(id, Json::object()));
  } else if (method == "tools/list") {
    Answer(batch, JsonRpc::Result(id, ListTools()));
  } else if (method == "tools/call") {
    StartCall(id, *params, numbers, batch);
  } else {
    Answer(batch, JsonRpc::Error(id, JsonRpc::MethodNotFound, "Method not found: " + std::string(method)));
  }
}

Json McpServer::Initialize(const Json& params) {
  const auto requested = params.find("protocolVersion");
  const std::string_view version = ProtocolVersions::Negotiate(requested == params.end() ? nullptr : &*requested);
  Log("protocol version " + std::string(version));
  // Set anew by each initialize, so the latest agreed version decides whether batches are taken.
  batches_.store(version == kBatchRevision);
  Json tools = Json::object();
  tools["listChanged"] = false;
  Json capabilities = Json::object();
  capabilities["tools"] = std::move(tools);
  Json serverInfo = Json::object();
  serverInfo["name"] = options_.Name;
  serverInfo["version"] = options_.Version;
  Json result = Json::object();
  result["protocolVersion"] = std::string(version);
  result["capabilities"] = std::move(capabilities);
  result["serverInfo"] = std::move(serverInfo);
  result["instructions"] = options_.Instructions;
  return result;
}

// All tools go out in one answer, in the order they were given to the constructor; request params
// are not looked at.
Json McpServer::ListTools() const {
  Json list = Json::array();
  for (const auto& tool : tools_) {
    const ToolDescription& description = tool->Description();
    Json item = Json::object();
    item["name"] = description.Name;
    item["description"] = description.Description;
    item["inputSchema"] = description.InputSchema;
    list.push_back(std::move(item));
  }
  Json result = Json::object();
  result["tools"] = std::move(list);
  return result;
}

// Checks the call on the reader thread, records it in calls_ and queues it. Errors found before
// Expect go through Answer; from there on the outcome goes through Finish, here or in RunCall.
void McpServer::StartCall(const Json& id, Json& params, NumberTexts& numbers, const Batch& batch) {
  const auto name = params.find("name");
  if (name == params.end() || !name->is_string()) {
    Answer(batch, JsonRpc::Error(id, JsonRpc::InvalidParams, "Invalid params: name must be a string"));
    return;
  }
  const std::string toolName = name->get<std::string>();
  McpTool* tool = nullptr;
  // The search does not stop at a match, so the last of several tools with the same name would be
  // taken.
  for (const auto& candidate : tools_)
    if (candidate->Description().Name == toolName) tool = candidate.get();
  if (tool == nullptr) {
    Answer(batch, JsonRpc::Error(id, JsonRpc::InvalidParams, "Unknown tool: " + toolName));
    return;
  }
  std::optional<Json> arguments;
  if (const auto given = params.find("arguments"); given != params.end() && !given->is_null()) {
    if (!given->is_object()) {
      Answer(batch, JsonRpc::Error(id, JsonRpc::InvalidParams, "Invalid params: arguments must be an object"));
      return;
    }
    // Moving keeps the nodes inside the object where they are, and with them the number texts.
    arguments = std::move(*given);
  }

  auto call = std::make_shared<RunningCall>(RunningCall{id, {}, batch});
  const std::string key = JsonRpc::IdText(id);
  {
    std::lock_guard guard(callsLock_);
    // Recorded before it is submitted: a worker could otherwise finish and look for the entry
    // before it exists, and the entry would then stay behind.
    calls_[key] = call;
  }
  // std::function needs a copyable callable and the request is move-only, so the job holds it
  // through a shared pointer.
  auto request = std::make_shared<ToolCallRequest>(toolName, std::move(arguments), std::move(numbers));
  Expect(batch);
  const auto outcome = pool_->Submit([this, tool, call, request] { RunCall(*tool, call, *request); });
  if (outcome != CallPool::Outcome::Queued) {
    {
      std::lock_guard guard(callsLock_);
      if (const auto found = calls_.find(key); found != calls_.end() && found->second == call) calls_.erase(found);
    }
    // A full queue gives the client an error it can retry on. With a closed pool this stays empty,
    // and Finish merely takes back the Expect above.
    std::optional<Json> busy;
    if (outcome == CallPool::Outcome::Full)
      busy = JsonRpc::Error(id, JsonRpc::InternalError, "Server busy: too many tool calls at once; try again later");
    Finish(batch, std::move(busy));
  }
}

// Runs on a worker. Every exception from the tool is caught here, because the steps after it must
// happen in any case: removing the entry and calling Finish.
void McpServer::RunCall(McpTool& tool, const std::shared_ptr<RunningCall>& call, ToolCallRequest& request) {
  std::optional<Json> result;
  // A call cancelled while it was queued never reaches its tool.
  if (!call->Cancellation.IsCancellationRequested()) {
    try {
      const ToolResult outcome = tool.Invoke(request, call->Cancellation.Token());
      result = CallResult(outcome.Text, outcome.IsError);
    } catch (const OperationCancelled&) {
    } catch (const McpError& error) {
      result = CallResult(error.what(), true);
    } catch (...) {
      result = CallResult("An error occurred invoking '" + request.Name + "'.", true);
    }
  }
  const std::string key = JsonRpc::IdText(call->Id);
  {
    std::lock_guard guard(callsLock_);
    // The pointer is compared because a later call with the same ID may have taken over the entry,
    // and that one must stay.
    if (const auto found = calls_.find(key); found != calls_.end() && found->second == call) calls_.erase(found);
  }
  std::optional<Json> answer;
  // Asked again because the cancellation may have come while the tool ran; even a finished result
  // is then withheld. With its entry gone, the call can no longer be found by Cancel.
  if (result && !call->Cancellation.IsCancellationRequested())
    answer = JsonRpc::Result(call->Id, std::move(*result));
  else
    Log("call id " + Shown(key) + " cancelled; not answered");
  Finish(call->InBatch, std::move(answer));
}

// Only raises the signal. The entry stays until RunCall removes it, and the tool ends when it next
// looks at its token.
void McpServer::Cancel(const Json& requestId) {
  const std::string key = JsonRpc::IdText(requestId);
  std::lock_guard guard(callsLock_);
  if (const auto found = calls_.find(key); found != calls_.end()) {
    found->second->Cancellation.Cancel();
    Log("cancel id " + Shown(key));
  }
}

// Reaches queued calls too: the workers still take them up, but RunCall skips their tools, so the
// queue empties quickly.
void McpServer::CancelAll() {
  std::lock_guard guard(callsLock_);
  for (auto& [key, call] : calls_) call->Cancellation.Cancel();
}

}  // namespace Ruvex::Mcp
