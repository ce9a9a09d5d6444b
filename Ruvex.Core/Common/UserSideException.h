#pragma once
// Base of every failure whose message the user must see unchanged (unreadable
// workbooks, invalid pins). The message is already localised and formatted.

#include <stdexcept>
#include <string>

namespace Ruvex::Core::Common {

class UserSideException : public std::runtime_error {
 public:
  explicit UserSideException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Ruvex::Core::Common
