// The protocol session over pipes, with tools of the test's own: the standard
// errors with the session going on, initialize, cancellation, overlapping
// calls, and the end of the session.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Ruvex.Mcp/McpError.h"
#include "Ruvex.Mcp/Protocol/McpServer.h"

namespace Ruvex::Mcp {
namespace {

using namespace std::chrono_literals;

// A tool whose call is a function of the test.
class TestTool final : public McpTool {
 public:
  using Call = std::function<ToolResult(const ToolCallRequest&, const CancellationToken&)>;
  TestTool(std::string name, Call call)
      : description_{std::move(name), "test tool", Json::parse(R"({"type":"object","properties":{}})")},
        call_(std::move(call)) {}
  const ToolDescription& Description() const override { return description_; }
  ToolResult Invoke(const ToolCallRequest& request, const CancellationToken& token) override {
    return call_(request, token);
  }

 private:
  ToolDescription description_;
  Call call_;
};

// Two calls that each wait, up to a generous limit, until both have started.
class Meeting {
 public:
  // Waiting releases the lock, so the second caller can get in. The result is the condition
  // itself: true once two have arrived, false when the time runs out, as it would for the first of
  // two calls run one after the other.
  bool Arrive() {
    std::unique_lock guard(lock_);
    ++arrived_;
    changed_.notify_all();
    return changed_.wait_for(guard, 60s, [&] { return arrived_ >= 2; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int arrived_ = 0;
};

// What a session leaves behind: the answers in the order they were written, the log lines, and the
// value returned by Run.
struct Session {
  std::vector<Json> answers;
  std::vector<std::string> log;
  bool ended = false;
};

std::vector<std::unique_ptr<McpTool>> TestTools(Meeting& meeting) {
  std::vector<std::unique_ptr<McpTool>> tools;
  // Echoes the arguments as serialized JSON, or "none" when the request carries none; an explicit
  // null counts as none too.
  tools.push_back(std::make_unique<TestTool>("echo", [](const ToolCallRequest& request, const CancellationToken&) {
    return ToolResult{request.Arguments ? UseCase::DumpJson(*request.Arguments) : "none", false};
  }));
  // An McpError is a message meant for the reader and arrives word for word, unlike the failure of
  // the next tool, whose text is withheld.
  tools.push_back(std::make_unique<TestTool>(
      "refuse", [](const ToolCallRequest&, const CancellationToken&) -> ToolResult { throw McpError("読めません"); }));
  tools.push_back(std::make_unique<TestTool>(
      "crash",
      [](const ToolCallRequest&, const CancellationToken&) -> ToolResult { throw std::out_of_range("index 7"); }));
  // Ends only by cancellation, so a session that starts this call must also cancel it, or Serve
  // never returns.
  tools.push_back(std::make_unique<TestTool>("wait", [](const ToolCallRequest&, const CancellationToken& token) {
    while (!token.IsCancellationRequested()) std::this_thread::sleep_for(1ms);
    token.ThrowIfCancellationRequested();
    return ToolResult{"not cancelled", false};
  }));
  // Holds the meeting by reference, so the meeting must outlive the server that owns the tools.
  tools.push_back(std::make_unique<TestTool>("meet", [&meeting](const ToolCallRequest&, const CancellationToken&) {
    return ToolResult{meeting.Arrive() ? "together" : "alone", false};
  }));
  return tools;
}

// Runs a whole session: writes the lines, closes the input, and collects every answer.
Session Serve(const std::vector<std::string>& lines, std::size_t maxLineBytes = 1 << 20, int workers = 2,
              std::size_t queueCapacity = 64) {
  // The server reads from `in` and writes to `out`; the test holds the opposite end of each.
  int in[2];
  int out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  // Declared before the server, like the session and the log's lock, so they are destroyed after
  // it and stay valid for the tools and the log function that refer to them.
  Meeting meeting;
  Session session;
  std::mutex logLock;
  McpServerOptions options;
  options.Name = "ruvex-mcp";
  options.Version = "9.9.9";
  options.Instructions = "使い方";
  options.Workers = workers;
  options.QueueCapacity = queueCapacity;
  options.MaxLineBytes = maxLineBytes;
  options.Log = [&](std::string_view line) {
    // Keeps log lines intact should the server log from more than one of its threads.
    std::lock_guard guard(logLock);
    session.log.emplace_back(line);
  };
  McpServer server(std::move(options), TestTools(meeting));
  // Closing the write end after Run gives the read loop below its end of input; without that the
  // loop would wait forever.
  std::thread serving([&] {
    session.ended = server.Run(in[0], out[1]);
    ::close(out[1]);
  });
  // Writes on a thread of its own because a pipe holds only so much: if the test wrote everything
  // before reading, a long session could leave both sides blocked on full pipes. Closing the input
  // afterwards is what ends the session.
  std::thread writing([&] {
    for (const std::string& line : lines) {
      const std::string text = line + "\n";
      if (::write(in[1], text.data(), text.size()) < 0) break;
    }
    ::close(in[1]);
  });
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  // Both threads are joined before the session is used, so its end flag and log are complete and
  // no longer written to.
  writing.join();
  serving.join();
  ::close(in[0]);
  ::close(out[0]);
  // Each answer ends with a feed. Text after the last feed is ignored, so an answer cut short or
  // left without its feed is missing from the count.
  for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    session.answers.push_back(Json::parse(output.substr(start, end - start)));
  return session;
}

// Looks only at single answers, not into batch arrays. The pointer leads into the session, which
// must outlive it; null means no answer with that id.
const Json* AnswerTo(const Session& session, const Json& id) {
  for (const Json& answer : session.answers)
    if (answer.is_object() && answer.value("id", Json()) == id) return &answer;
  return nullptr;
}

// Throws when the answer is no error, which fails the test just as a wrong code would.
int ErrorCode(const Json& answer) { return answer.at("error").at("code").get<int>(); }

// Parameters are inserted as raw JSON and left out when empty: Request(10, "ping") gives
// {"jsonrpc":"2.0","id":10,"method":"ping"}.
std::string Request(int id, const std::string& method, const std::string& params = "") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + "\"" +
         (params.empty() ? "" : ",\"params\":" + params) + "}";
}

TEST(McpServer, AnswersEveryBadMessageAndGoesOn) {
  const Session session = Serve({
      "this is no JSON",
      R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
      R"("text")",
      R"({"jsonrpc":"2.0","id":2,"method":"nope/nothing"})",
      R"({"jsonrpc":"1.0","id":3,"method":"ping"})",
      R"({"jsonrpc":"2.0","id":{"x":1},"method":"ping"})",
      R"({"jsonrpc":"2.0","id":4,"method":7})",
      R"({"jsonrpc":"2.0","id":5})",
      R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"missing"}})",
      R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"echo","arguments":[1]}})",
      R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"arguments":{}}})",
      R"({"jsonrpc":"2.0","id":9,"method":"tools/list","params":[1]})",
      R"({"jsonrpc":"2.0","method":"notifications/whatever"})",
      R"({"jsonrpc":"2.0","method":"nope/nothing"})",
      R"({"jsonrpc":"2.0","id":99,"result":{}})",
      "   ",
      std::string(200, '['),
      Request(10, "ping"),
  });
  // Pairs of id and code in the order of arrival, so the comparison also proves that these errors
  // are answered in the order of the lines.
  std::vector<std::pair<Json, int>> errors;
  for (const Json& answer : session.answers)
    if (answer.contains("error")) errors.emplace_back(answer["id"], ErrorCode(answer));
  // The codes are those of JSON-RPC: -32700 for text that is no JSON, -32600 for an invalid
  // request, -32601 for an unknown method and -32602 for bad parameters. The id is null where none
  // could be read or the one given is no valid id. The array is refused because no initialize has
  // chosen a revision with batches.
  const std::vector<std::pair<Json, int>> expected = {
      {nullptr, -32700}, {nullptr, -32600}, {nullptr, -32600}, {2, -32601}, {3, -32600}, {nullptr, -32600}, {4, -32600},
      {5, -32600},       {6, -32602},       {7, -32602},       {8, -32602}, {9, -32602}, {nullptr, -32700}};
  EXPECT_EQ(errors, expected);
  const Json* ping = AnswerTo(session, 10);
  ASSERT_NE(ping, nullptr);
  EXPECT_EQ((*ping)["result"], Json::object());
  // Eighteen lines give thirteen errors and one ping. The two notifications, the result nobody
  // asked for and the blank line get no answer.
  EXPECT_EQ(session.answers.size(), expected.size() + 1);
  EXPECT_TRUE(session.ended);
}

TEST(McpServer, SkipsAnOverlongMessageWhole) {
  // With a limit of 200 bytes the first message is never parsed, so its error cannot name id 1.
  const Session session =
      Serve({R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")" + std::string(500, 'x') + "\"}}",
             Request(2, "ping")},
            200);
  ASSERT_EQ(session.answers.size(), 2u);
  EXPECT_EQ(ErrorCode(session.answers[0]), -32700);
  // The second answer belongs to the ping: the rest of the overlong line was not taken for a
  // message of its own.
  EXPECT_EQ(session.answers[1]["id"], 2);
}

TEST(McpServer, InitializeAnswersTheClientsVersionWhenSupportedElseTheNewest) {
  // Every initialize is answered, even a repeated one. An unknown version and a missing one both
  // fall back to the newest, 2025-11-25.
  const Session session = Serve({
      Request(1, "initialize", R"({"protocolVersion":"2024-11-05","capabilities":{}})"),
      Request(2, "initialize", R"({"protocolVersion":"2025-06-18"})"),
      Request(3, "initialize", R"({"protocolVersion":"1999-01-01"})"),
      Request(4, "initialize"),
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
      Request(5, "tools/list"),
  });
  const Json& first = AnswerTo(session, 1)->at("result");
  EXPECT_EQ(first["protocolVersion"], "2024-11-05");
  EXPECT_EQ(first["serverInfo"], Json::parse(R"({"name":"ruvex-mcp","version":"9.9.9"})"));
  EXPECT_EQ(first["instructions"], "使い方");
  EXPECT_TRUE(first["capabilities"].contains("tools"));
  EXPECT_EQ(AnswerTo(session, 2)->at("result")["protocolVersion"], "2025-06-18");
  EXPECT_EQ(AnswerTo(session, 3)->at("result")["protocolVersion"], "2025-11-25");
  EXPECT_EQ(AnswerTo(session, 4)->at("result")["protocolVersion"], "2025-11-25");
  const Json& tools = AnswerTo(session, 5)->at("result")["tools"];
  ASSERT_EQ(tools.size(), 5u);
  // The list keeps the order in which the tools were handed to the server.
  EXPECT_EQ(tools[0]["name"], "echo");
  EXPECT_EQ(tools[0]["inputSchema"]["type"], "object");
}

TEST(McpServer, CallResultsErrorsAndFailuresWithoutMessage) {
  const Session session = Serve({
      Request(1, "tools/call", R"({"name":"echo","arguments":{"a":1}})"),
      Request(2, "tools/call", R"({"name":"echo","arguments":null})"),
      Request(3, "tools/call", R"({"name":"refuse"})"),
      Request(4, "tools/call", R"({"name":"crash"})"),
  });
  ASSERT_EQ(session.answers.size(), 4u);
  // The tool's text travels as a JSON string, hence the inner quotes are escaped. A success
  // carries no isError at all, and comparing the whole result proves that.
  EXPECT_EQ(AnswerTo(session, 1)->at("result"), Json::parse(R"({"content":[{"type":"text","text":"{\"a\":1}"}]})"));
  EXPECT_EQ(AnswerTo(session, 2)->at("result")["content"][0]["text"], "none");
  EXPECT_EQ(AnswerTo(session, 3)->at("result"),
            Json::parse(R"({"content":[{"type":"text","text":"読めません"}],"isError":true})"));
  // A tool's failure is still a result, not a protocol error. For exceptions other than McpError
  // the text names only the tool, so "index 7" does not reach the client.
  EXPECT_EQ(
      AnswerTo(session, 4)->at("result"),
      Json::parse(R"({"content":[{"type":"text","text":"An error occurred invoking 'crash'."}],"isError":true})"));
}

// 1e400 is beyond the largest double, about 1.8e308. The line must still count as valid JSON: a
// parse error would come back with a null id and leave request 3 without an answer.
TEST(McpServer, ANumberTooLargeForADoubleReachesTheCallOfItsRequest) {
  const Session session = Serve({
      Request(3, "tools/call", R"({"name":"echo","arguments":{"limit":1e400}})"),
  });
  ASSERT_EQ(session.answers.size(), 1u);
  EXPECT_EQ(session.answers[0]["id"], 3);
  EXPECT_FALSE(session.answers[0].contains("error"));
}

// (id, error code or 0) of every answer in a batch's array, in the order of their IDs.
std::vector<std::pair<Json, int>> Entries(const Json& batch) {
  std::vector<std::pair<Json, int>> entries;
  for (const Json& answer : batch) entries.emplace_back(answer["id"], answer.contains("error") ? ErrorCode(answer) : 0);
  // Calls of a batch may finish in any order, so the entries are sorted to be comparable. Null
  // sorts before numbers, which puts answers without an id first.
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(McpServer, AnswersABatchWithOneArrayUnderTheRevisionThatHasThem) {
  // The batch mixes each kind of entry: two that succeed (2 and 3), a notification, a bare 7 that
  // is no request, an unknown method, an initialize, which is not allowed inside a batch, and a
  // call that a later entry of the same batch cancels.
  const Session session = Serve({
      Request(1, "initialize", R"({"protocolVersion":"2025-03-26"})"),
      "[" + Request(2, "ping") + R"(,{"jsonrpc":"2.0","method":"notifications/initialized"},)" +
          Request(3, "tools/call", R"({"name":"echo","arguments":{"n":1.50}})") + ",7," + Request(4, "nope") + "," +
          Request(5, "initialize") + "," + Request(6, "tools/call", R"({"name":"wait"})") +
          R"(,{"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":6}}])",
      "[]",
      R"([{"jsonrpc":"2.0","method":"notifications/initialized"}])",
      "[" + Request(8, "tools/call", R"({"name":"wait"})") +
          R"(,{"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":8}}])",
      Request(9, "ping"),
  });
  // The initialize answer, the batch's array (once its cancelled call ended),
  // the empty batch's error, ping; the batches of a notification alone and of
  // a cancelled call alone get no answer.
  ASSERT_EQ(session.answers.size(), 4u);
  std::vector<Json> arrays, errors;
  // Arrays are told apart before any id is read, because only an object can be asked for its "id".
  for (const Json& answer : session.answers) {
    if (answer.is_array()) arrays.push_back(answer);
    if (answer.is_object() && answer["id"].is_null()) errors.push_back(answer);
  }
  ASSERT_EQ(arrays.size(), 1u);
  // Id 6 is absent because its call was cancelled, and the notifications leave no entry. The bare
  // 7 appears as the null id.
  const std::vector<std::pair<Json, int>> expected = {{nullptr, -32600}, {2, 0}, {3, 0}, {4, -32601}, {5, -32600}};
  EXPECT_EQ(Entries(arrays[0]), expected);
  for (const Json& answer : arrays[0])
    if (answer["id"] == 3) {
      // The number was written as 1.50; the echo shows it serialized again from its value.
      EXPECT_EQ(answer["result"]["content"][0]["text"], R"({"n":1.5})");
    }
  // The only single answer with a null id belongs to the empty batch, which is an invalid request
  // in itself and gets one error instead of an empty array.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(ErrorCode(errors[0]), -32600);
  EXPECT_NE(AnswerTo(session, 1), nullptr);
  EXPECT_NE(AnswerTo(session, 9), nullptr);
}

TEST(McpServer, RefusesBatchesUnderEveryOtherRevision) {
  // Together with 2025-03-26 in the test above, these cover both sides of the rule: one older
  // revision and two newer ones have no batches.
  for (const char* version : {"2024-11-05", "2025-06-18", "2025-11-25"}) {
    const Session session = Serve({
        Request(1, "initialize", std::string(R"({"protocolVersion":")") + version + "\"}"),
        "[" + Request(2, "ping") + "]",
    });
    ASSERT_EQ(session.answers.size(), 2u) << version;
    // The array is refused as a whole with a null id, so the ping inside it gets no answer of its
    // own.
    EXPECT_EQ(session.answers[1]["id"], nullptr);
    EXPECT_EQ(ErrorCode(session.answers[1]), -32600);
  }
}

TEST(McpServer, ACancelledCallIsNotAnswered) {
  // The wait tool would never return by itself, so a session that ends at all shows that the
  // cancellation reached the running or queued call. A cancellation for an id nobody used is
  // ignored.
  const Session session = Serve({
      Request(7, "tools/call", R"({"name":"wait"})"),
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7,"reason":"user"}})",
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"unknown"}})",
      Request(8, "ping"),
  });
  EXPECT_EQ(AnswerTo(session, 7), nullptr);
  EXPECT_NE(AnswerTo(session, 8), nullptr);
  // The ping is the only answer: neither cancellation was answered, and no error was sent for the
  // cancelled call.
  EXPECT_EQ(session.answers.size(), 1u);
  EXPECT_TRUE(session.ended);
}

// Needs the two workers that Serve starts by default. Each call waits for the other, so "together"
// in both answers is possible only if they ran at the same time.
TEST(McpServer, CallsOverlap) {
  const Session session = Serve({
      Request(1, "tools/call", R"({"name":"meet"})"),
      Request(2, "tools/call", R"({"name":"meet"})"),
  });
  ASSERT_EQ(session.answers.size(), 2u);
  EXPECT_EQ(AnswerTo(session, 1)->at("result")["content"][0]["text"], "together");
  EXPECT_EQ(AnswerTo(session, 2)->at("result")["content"][0]["text"], "together");
}

TEST(McpServer, ACallBeyondTheQueueIsTurnedAwayAsBusy) {
  std::vector<std::string> lines;
  for (int id = 1; id <= 3; ++id) lines.push_back(Request(id, "tools/call", R"({"name":"wait"})"));
  // All three are cancelled because the test cannot know which were accepted; for a call already
  // turned away the notification has nothing left to cancel.
  for (int id = 1; id <= 3; ++id)
    lines.push_back(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
                    std::to_string(id) + "}}");
  lines.push_back(Request(4, "ping"));
  // One worker and one place in the queue. If the worker takes call 1 before call 2 arrives, call
  // 2 fills the queue and call 3 is refused; if it is slower, call 2 already finds the queue full.
  const Session session = Serve(lines, 1 << 20, 1, 1);
  // The first call is queued whatever the worker does; of the two behind it at least one finds the queue full.
  EXPECT_EQ(AnswerTo(session, 1), nullptr);
  int busy = 0;
  // An accepted call is cancelled and so has no answer, which makes any answer found here a
  // refusal with the internal error code.
  for (const int id : {2, 3})
    if (const Json* answer = AnswerTo(session, id)) {
      EXPECT_EQ(ErrorCode(*answer), -32603);
      ++busy;
    }
  EXPECT_GE(busy, 1);
  EXPECT_NE(AnswerTo(session, 4), nullptr);
}

TEST(McpServer, LogsMethodsAndIdsButNoBodies) {
  // The second line lacks its last brace and is no JSON. It is there because an error about
  // unreadable input must not quote that input in the log.
  const Session session = Serve({
      Request(1, "tools/call", R"({"name":"echo","arguments":{"password":"s3cret-passw0rd"}})"),
      R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"note":"s3cret-passw0rd"})",
  });
  bool sawCall = false;
  for (const std::string& line : session.log) {
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    // One line has to name both the method and the id, so that a logged call can be matched to its
    // request.
    sawCall = sawCall || (line.find("tools/call") != std::string::npos && line.find("1") != std::string::npos);
  }
  EXPECT_TRUE(sawCall);
}

// Writing to a pipe without a reader raises SIGPIPE, which by default kills the process; ignored,
// it lets the write fail with an error that the server can act on.
TEST(McpServer, EndsWhenTheOutputIsGone) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  ::close(out[0]);  // the client stopped reading
  McpServerOptions options;
  options.Log = [](std::string_view) {};
  // No tools are needed, since ping is answered by the server itself.
  McpServer server(std::move(options), {});
  const std::string ping = Request(1, "ping") + "\n";
  // Written before Run starts: one short line fits into the pipe's buffer, so no second thread is
  // needed.
  ASSERT_EQ(::write(in[1], ping.data(), ping.size()), static_cast<ssize_t>(ping.size()));
  // The input stays open: the failed write alone ends the session.
  EXPECT_TRUE(server.Run(in[0], out[1]));
  ::close(in[0]);
  ::close(in[1]);
  ::close(out[1]);
}

}  // namespace
}  // namespace Ruvex::Mcp
