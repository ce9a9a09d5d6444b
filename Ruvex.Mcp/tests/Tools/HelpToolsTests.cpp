// get_help: the topics, exact keys, the unknown-topic refusal and the version.

#include <gtest/gtest.h>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/ServerInstructions.h"
#include "Ruvex.Mcp/Tools/HelpTools.h"

namespace Ruvex::Mcp::Tools {
namespace {

// Turns a refusal into its text so that a test can compare it. Another exception type is not
// caught here and fails the test, while an accepted topic gives "(answered)", which no refusal
// text below equals.
std::string RefusalOf(const std::optional<std::string>& topic) {
  try {
    HelpTools::GetHelp(topic);
  } catch (const Core::Common::UserSideException& refusal) {
    return refusal.what();
  }
  return "(answered)";
}

TEST(HelpTools, NoTopicAndTheEmptyTopicAnswerTheMainText) {
  const HelpResult main = HelpTools::GetHelp(std::nullopt);
  EXPECT_EQ(main.help, ServerInstructions::MainText());
  EXPECT_EQ(main.version, ServerInstructions::Version());
  EXPECT_EQ(HelpTools::GetHelp(std::string()), main);
  // rfind from position 0 can match at the very start alone, so this is a prefix test that leaves
  // the rest of the text free to change.
  EXPECT_EQ(main.help.rfind("Ruvex（ruvex）は Excel ファイル", 0), 0u);
  EXPECT_NE(main.help.back(), '\n');
}

TEST(HelpTools, TopicsAreExactKeys) {
  EXPECT_EQ(HelpTools::GetHelp(std::string("3way")).help.rfind("■3-way 比較の見方\n", 0), 0u);
  EXPECT_EQ(HelpTools::GetHelp(std::string("adjust")).help.rfind("■adjust の仕組み\n", 0), 0u);
  EXPECT_EQ(HelpTools::GetHelp(std::string("details")).help.rfind("■get_details の scope\n", 0), 0u);
  // The key is compared with its case, so "3WAY" is as unknown as "x", and the refusal quotes the
  // topic as it was given.
  EXPECT_EQ(RefusalOf(std::string("x")), "topic 'x' は未知です。使える値: 3way, adjust, details（省略も可）。");
  EXPECT_EQ(RefusalOf(std::string("3WAY")), "topic '3WAY' は未知です。使える値: 3way, adjust, details（省略も可）。");
  EXPECT_EQ(RefusalOf(std::string("ADJUST")),
            "topic 'ADJUST' は未知です。使える値: 3way, adjust, details（省略も可）。");
}

TEST(ServerInstructions, FourTopicsInOrderAndTheVersionText) {
  std::vector<std::string> names;
  for (const auto& [name, text] : ServerInstructions::Topics()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"", "3way", "adjust", "details"}));
  // An empty version text becomes "unknown", while a build suffix after the plus sign is kept.
  EXPECT_EQ(ServerInstructions::VersionFrom(""), "unknown");
  EXPECT_EQ(ServerInstructions::VersionFrom("2.0.0+abc"), "2.0.0+abc");
  EXPECT_FALSE(ServerInstructions::Version().empty());
}

}  // namespace
}  // namespace Ruvex::Mcp::Tools
