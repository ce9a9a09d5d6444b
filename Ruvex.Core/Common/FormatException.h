#pragma once
// A text that does not have the shape its parser expects (an A1 address, a
// column label). Distinct from argument errors: the argument was present but
// malformed.

#include <stdexcept>
#include <string>

namespace Ruvex::Core::Common {

class FormatException : public std::runtime_error {
 public:
  explicit FormatException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Ruvex::Core::Common
