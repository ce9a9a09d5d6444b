/*
 * Compares a registered command with the expected executable purely as path text, so neither file
 * has to exist. Classify sorts out the blank case, then lets PathsEqual bring both sides through
 * Normalize before the comparison.
 */
#include "RuvexGui/Services/AiIntegration/McpRegistration.h"

#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Text/WhiteSpace.h"

namespace Ruvex::Gui::AiIntegration {

std::string_view LinkStateName(LinkState state) {
  switch (state) {
    case LinkState::NotLinked:
      return "NotLinked";
    case LinkState::LinkedHere:
      return "LinkedHere";
    case LinkState::LinkedElsewhere:
      return "LinkedElsewhere";
  }
  return "NotLinked";
}

ConfigInspection McpRegistration::Classify(const std::optional<std::string>& command, const std::string& expected) {
  if (!command || Core::Text::Trim(*command).empty()) return {LinkState::NotLinked, std::nullopt};
  return {PathsEqual(*command, expected) ? LinkState::LinkedHere : LinkState::LinkedElsewhere, command};
}

std::string McpRegistration::Normalize(std::string_view path) {
  std::string_view text = Core::Text::Trim(path);
  // A quote at either end is enough to start the stripping.
  if (!text.empty() && (text.front() == '"' || text.back() == '"')) {
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  }
  std::string full(text);
  if (!full.empty()) {
    // A relative path is resolved against the current folder. The error-code form keeps a failure
    // from throwing; the text then stays as typed. "/opt/a/../b/" becomes "/opt/b/" here and
    // "/opt/b" after the slash loop.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(full, error);
    if (!error) full = absolute.lexically_normal().string();
  }
  while (!full.empty() && full.back() == '/') full.pop_back();
  return full;
}

bool McpRegistration::PathsEqual(std::string_view a, std::string_view b) {
  return Core::Common::PathIdentity::Comparer().Equals(Normalize(a), Normalize(b));
}

}  // namespace Ruvex::Gui::AiIntegration
