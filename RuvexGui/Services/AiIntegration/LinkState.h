#pragma once
// How an assistant's registration of the "ruvex" server relates to this
// program's MCP executable, with the command it registers as read.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Gui::AiIntegration {

enum class LinkState { NotLinked = 0, LinkedHere = 1, LinkedElsewhere = 2 };

std::string_view LinkStateName(LinkState state);

struct ConfigInspection {
  LinkState State = LinkState::NotLinked;
  std::optional<std::string> Command;
  bool operator==(const ConfigInspection&) const = default;
};

struct CodeInspection {
  LinkState State = LinkState::NotLinked;
  std::optional<std::string> Command;
  bool operator==(const CodeInspection&) const = default;
};

// The server name under which every assistant knows this program.
inline constexpr std::string_view ServerName = "ruvex";

}  // namespace Ruvex::Gui::AiIntegration
