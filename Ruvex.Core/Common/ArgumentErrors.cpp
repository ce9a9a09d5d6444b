/*
 * Builds each what() text as the message followed by the parameter name, and keeps the name and
 * the bare message apart for the accessors. The out-of-range error derives from std::out_of_range,
 * so a handler for ArgumentException does not catch it.
 */
#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Common {

namespace {
std::string Describe(std::string_view paramName, std::string_view message) {
  std::string text(message);
  text += " (parameter '";
  text += paramName;
  text += "')";
  return text;
}
}  // namespace

ArgumentException::ArgumentException(std::string_view paramName, std::string_view message)
    : std::invalid_argument(Describe(paramName, message)), paramName_(paramName), message_(message) {}

ArgumentNullException::ArgumentNullException(std::string_view paramName)
    : ArgumentException(paramName, "Value cannot be null.") {}

ArgumentNullException::ArgumentNullException(std::string_view paramName, std::string_view message)
    : ArgumentException(paramName, message) {}

// The default text is chosen twice because the base is built before message_ exists.
ArgumentOutOfRangeException::ArgumentOutOfRangeException(std::string_view paramName, std::string_view message)
    : std::out_of_range(Describe(paramName, message.empty() ? "Value is out of range." : message)),
      paramName_(paramName),
      message_(message.empty() ? "Value is out of range." : message) {}

}  // namespace Ruvex::Core::Common
