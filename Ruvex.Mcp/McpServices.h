#pragma once
// The services that the server holds for the life of the process and hands to
// every tool call: the session records under the work root and the store of
// sessions and remembered passwords. Made once at start-up.

#include <string>

#include "Ruvex.Mcp/Sessions/SessionStore.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"

namespace Ruvex::Mcp {

class McpServices {
 public:
  explicit McpServices(std::string workRoot) : store_(UseCase::SessionRepository(std::move(workRoot))) {}
  McpServices(const McpServices&) = delete;
  McpServices& operator=(const McpServices&) = delete;

  const UseCase::SessionRepository& Repository() const noexcept { return store_.Repository(); }
  Sessions::SessionStore& Store() noexcept { return store_; }

 private:
  Sessions::SessionStore store_;
};

}  // namespace Ruvex::Mcp
