/*
 * Lets tests work with what the server itself uses: arguments pass through its message parser and
 * schemas are generated from the registry's definitions. Folders last as long as the object that
 * made them, and a refusal becomes plain text that a test can compare.
 */
#include "Ruvex.Mcp/tests/McpTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Mcp/Registry/ToolRegistry.h"

namespace Ruvex::Mcp::Testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ruvex-mcp-test-XXXXXX").string();
  // mkdtemp overwrites the six X in place, so it needs a writable buffer, which afterwards holds
  // the real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The overload with an error code keeps the destructor from throwing when files cannot be
  // removed.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ParsedMessage Parse(std::string_view text) {
  auto parsed = MessageParser::Parse(text);
  if (auto* message = std::get_if<ParsedMessage>(&parsed)) return std::move(*message);
  ADD_FAILURE() << "not JSON: " << text;
  return {};
}

const Json& SchemaOf(std::string_view tool) {
  // Built on the first call and kept until the program ends, so returned references stay valid.
  static const std::map<std::string, Json, std::less<>> schemas = [] {
    std::map<std::string, Json, std::less<>> made;
    for (const ToolDefinition& definition : ToolRegistry::Tools())
      made[definition.Name] = ToolSchema::InputSchema(definition.Parameters);
    return made;
  }();
  const auto found = schemas.find(tool);
  if (found == schemas.end()) throw std::invalid_argument(std::string(tool));
  return found->second;
}

std::string RefusalOf(const std::function<void()>& call, std::string_view answered) {
  try {
    call();
  } catch (const Core::Common::UserSideException& refusal) {
    return refusal.what();
  }
  return std::string(answered);
}

}  // namespace Ruvex::Mcp::Testing
