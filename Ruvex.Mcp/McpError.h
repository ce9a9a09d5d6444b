#pragma once
// A failure of a tool call whose message the client is meant to read: the
// server answers it as the call's error result carrying exactly that message.
// Any other exception that leaves a tool reaches the client without its
// message, which is why the call wrapper turns every failure into this one.

#include <exception>
#include <stdexcept>
#include <string>

namespace Ruvex::Mcp {

class McpError : public std::runtime_error {
 public:
  explicit McpError(const std::string& message, std::exception_ptr inner = nullptr)
      : std::runtime_error(message), inner_(std::move(inner)) {}

  // The failure this one stands for, or null.
  const std::exception_ptr& Inner() const noexcept { return inner_; }

 private:
  std::exception_ptr inner_;
};

}  // namespace Ruvex::Mcp
