/*
 * Rethrows the captured failure to learn its type; null is answered first, since rethrowing it is
 * undefined.
 */
#include "Ruvex.Core/Common/FailureText.h"

namespace Ruvex::Core::Common {

std::string FailureText(const std::exception_ptr& failure) {
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace Ruvex::Core::Common
