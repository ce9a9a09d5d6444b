#pragma once
// The message of a captured failure, for logs and diagnostic texts.

#include <exception>
#include <string>

namespace Ruvex::Core::Common {

// what() of a std::exception; a fixed text for anything else; "" for null.
std::string FailureText(const std::exception_ptr& failure);

}  // namespace Ruvex::Core::Common
