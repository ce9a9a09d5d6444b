#pragma once
// What the server says about itself: its version text and the help texts by
// topic. The main text (the empty topic) is also the instructions that the
// server hands the client when the session starts, and what "get_help"
// answers without a topic. Built once per process and only read afterwards.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ruvex::Mcp {

class ServerInstructions {
 public:
  using TopicEntry = std::pair<std::string, std::string>;

  // The build's informational version, or "unknown" when it carries none.
  static const std::string& Version();
  static std::string VersionFrom(std::string_view informational);

  // Exactly four entries, in this order: "" (the main text), "3way", "adjust", "details".
  static const std::vector<TopicEntry>& Topics();
  // The text of that topic, compared exactly (letter case counts); null when there is none.
  static const std::string* Topic(std::string_view name);
  static const std::string& MainText();
};

}  // namespace Ruvex::Mcp
