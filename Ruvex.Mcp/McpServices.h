#pragma once
// The services that the server holds for the life of the process and hands to
// every tool call: the session records under the work root. Made once at
// start-up; tools only read from it what they share.

#include <string>

#include "Ruvex.UseCase/Sessions/SessionRepository.h"

namespace Ruvex::Mcp {

class McpServices {
 public:
  explicit McpServices(std::string workRoot) : repository_(std::move(workRoot)) {}
  McpServices(const McpServices&) = delete;
  McpServices& operator=(const McpServices&) = delete;

  const UseCase::SessionRepository& Repository() const noexcept { return repository_; }

 private:
  UseCase::SessionRepository repository_;
};

}  // namespace Ruvex::Mcp
