// The call wrapper: failures become errors whose message the assistant reads,
// reported under "Mcp." + the tool's name; refusals and cancellations are not
// reported; the wrapper shows the inner tool unchanged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.Mcp/McpError.h"
#include "Ruvex.Mcp/ToolRegistry.h"
#include "Ruvex.Mcp/tests/McpTestSupport.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

namespace Ruvex::Mcp {
namespace {

using UseCase::Telemetry::ErrorReporting;

// Fails in whatever way the test passes in. Its description carries the registry's real schema for
// compare_workbooks, so the wrapper checks arguments against the true list of required ones.
class FailingTool final : public McpTool {
 public:
  explicit FailingTool(std::function<void()> fail)
      : description_{"compare_workbooks", "d", Testing::SchemaOf("compare_workbooks")}, fail_(std::move(fail)) {}
  const ToolDescription& Description() const override { return description_; }
  ToolResult Invoke(const ToolCallRequest&, const CancellationToken&) override {
    // When this returns normally the call succeeds with "ok", so an empty function stands for a
    // tool that works.
    fail_();
    return {"ok", false};
  }

 private:
  ToolDescription description_;
  std::function<void()> fail_;
};

// Error reporting writes its local log into a folder of the test.
class ErrorMessagePassthroughTest : public ::testing::Test {
 protected:
  void SetUp() override { ErrorReporting::Configure(std::nullopt, nullptr, "mcp", folder_.Path()); }
  // Runs before the fixture's members are destroyed, so reporting is pointed away from the folder
  // before it is deleted and later tests do not inherit it.
  void TearDown() override { ErrorReporting::Configure(std::nullopt, nullptr, "app"); }

  // Joins the content of all files in the folder, whatever their names; their order is
  // unspecified, so tests may only search or count in the text. It is empty when nothing was
  // reported.
  std::string Log() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      std::ifstream file(entry.path());
      std::stringstream content;
      content << file.rdbuf();
      text += content.str();
    }
    return text;
  }

  // The message the assistant reads.
  static std::string Call(std::function<void()> fail,
                          const char* arguments = R"({"pathA":"/a.xlsx","pathB":"/b.xlsx"})") {
    ToolRegistry::ErrorMessagePassthrough wrapper(std::make_unique<FailingTool>(std::move(fail)));
    ParsedMessage parsed = Testing::Parse(arguments);
    const ToolCallRequest request("compare_workbooks", std::move(parsed.Document), std::move(parsed.Numbers));
    // Success and McpError both come back as text. Any other exception passes through, which is
    // why the cancellation test calls the wrapper directly.
    try {
      return wrapper.Invoke(request, CancellationToken()).Text;
    } catch (const McpError& error) {
      return error.what();
    }
  }

  Testing::TempFolder folder_;
};

TEST_F(ErrorMessagePassthroughTest, AFailureReachesTheAssistantWithItsMessageAndIsReported) {
  // A refusal meant for the user and a plain standard exception take the same way: both arrive as
  // McpError with their own message unchanged.
  EXPECT_EQ(Call([] { throw Core::Common::UserSideException("ファイルが見つかりません: '/a.xlsx'"); }),
            "ファイルが見つかりません: '/a.xlsx'");
  EXPECT_EQ(Call([] { throw std::out_of_range("index 7 is out of range"); }), "index 7 is out of range");
  // Once each; the local log names the failure, never its message.
  const std::string log = Log();
  // Counts the tag's occurrences, going on one character after each hit. Two failed calls must
  // give exactly two, so a failure reported twice would show up here.
  std::size_t entries = 0;
  for (std::size_t at = log.find("tag=Mcp.compare_workbooks"); at != std::string::npos;
       at = log.find("tag=Mcp.compare_workbooks", at + 1))
    ++entries;
  EXPECT_EQ(entries, 2u) << log;
}

TEST_F(ErrorMessagePassthroughTest, AMissingSheetNamesItsCandidates) {
  EXPECT_EQ(Call([] {
              Excel::SheetNotFoundException missing("/Users/u/a.xlsx", "Sheet9");
              missing.SetCandidates({"Sheet1", "Sheet2"});
              throw missing;
            }),
            "シート 'Sheet9' が見つかりません（/Users/u/a.xlsx）。候補: Sheet1, Sheet2");
  // Without candidates the exception's own text is passed on, with no empty list of candidates at
  // its end.
  Excel::SheetNotFoundException bare("/a.xlsx", "S");
  EXPECT_EQ(ToolRegistry::MessageOf(std::make_exception_ptr(bare)), bare.what());
}

TEST_F(ErrorMessagePassthroughTest, RefusalsMcpErrorsAndCancellationsAreNotReported) {
  // The tool itself would succeed here, so the text can only come from the wrapper, which checks
  // the required arguments before it calls the tool.
  EXPECT_EQ(Call([] {}, R"({"pathA":"/a.xlsx"})"),
            "引数 'pathB' がありません。compare_workbooks の必須の引数: pathA, pathB");
  EXPECT_EQ(Call([] { throw McpError("そのまま"); }), "そのまま");
  // A cancellation must leave the wrapper as OperationCancelled; turned into an McpError it would
  // read like an answer to a call nobody waits for.
  ToolRegistry::ErrorMessagePassthrough wrapper(std::make_unique<FailingTool>([] { throw OperationCancelled(); }));
  ParsedMessage parsed = Testing::Parse(R"({"pathA":"/a.xlsx","pathB":"/b.xlsx"})");
  const ToolCallRequest request("compare_workbooks", std::move(parsed.Document));
  EXPECT_THROW(wrapper.Invoke(request, CancellationToken()), OperationCancelled);
  // A failure met after the client withdrew the call is the withdrawal's doing.
  ToolRegistry::ErrorMessagePassthrough broken(
      std::make_unique<FailingTool>([] { throw std::runtime_error("zip stream ended"); }));
  // The token is cancelled before the call, so the tool's runtime_error counts as a result of the
  // withdrawal and is replaced by OperationCancelled.
  CancellationSource withdrawn;
  withdrawn.Cancel();
  EXPECT_THROW(broken.Invoke(request, withdrawn.Token()), OperationCancelled);
  // Covers all four calls above at once: one stray report from any of them makes the log
  // non-empty.
  EXPECT_EQ(Log(), "");
}

TEST_F(ErrorMessagePassthroughTest, ShowsTheInnerToolUnchanged) {
  auto inner = std::make_unique<FailingTool>([] {});
  // Taken before the move: moving the unique_ptr leaves the tool at its address, so the pointer
  // stays valid and can prove that the wrapper hands out the inner description itself, not a copy.
  const ToolDescription* description = &inner->Description();
  ToolRegistry::ErrorMessagePassthrough wrapper(std::move(inner));
  // A wrapper is a tool too, so two can be nested and the description still comes through both.
  ToolRegistry::ErrorMessagePassthrough outer(
      std::make_unique<ToolRegistry::ErrorMessagePassthrough>(std::make_unique<FailingTool>([] {})));
  EXPECT_EQ(&wrapper.Description(), description);
  EXPECT_EQ(outer.Description().Name, "compare_workbooks");
}

TEST(RegisteredTools, AnUnknownComparisonIdIsRefusedReadably) {
  McpServices services("/nonexistent/work");
  const auto tools = ToolRegistry::CreateAll(services);
  ErrorReporting::Configure(std::nullopt, nullptr, "app");
  ParsedMessage parsed = Testing::Parse(R"({"comparisonId":"x"})");
  const ToolCallRequest request("open_in_excel", std::move(parsed.Document));
  try {
    // Tools are picked by their position in the registry, not by the request's name; reordering
    // the registry means changing this index.
    tools[11]->Invoke(request, CancellationToken());
    // Reached only when the call returns, since a refusal jumps to the handler.
    ADD_FAILURE() << "answered";
  } catch (const McpError& error) {
    EXPECT_EQ(std::string(error.what()),
              "comparisonId 'x' は見つかりません（古いか、失われた可能性があります）。もう一度 compare_* "
              "を実行してください。");
  }
}

TEST(RegisteredTools, GetHelpAnswersItsPayload) {
  McpServices services("/nonexistent/work");
  const auto tools = ToolRegistry::CreateAll(services);
  ParsedMessage parsed = Testing::Parse(R"({"topic":"adjust"})");
  const ToolCallRequest request("get_help", std::move(parsed.Document));
  const Json payload = Json::parse(tools[0]->Invoke(request, CancellationToken()).Text);
  // The first key shows that the payload keeps its written order: sorted by name, "help" would
  // come before "version".
  EXPECT_EQ(payload.begin().key(), "version");
  // rfind from position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(payload["help"].get<std::string>().rfind("■adjust の仕組み", 0), 0u);
}

}  // namespace
}  // namespace Ruvex::Mcp
