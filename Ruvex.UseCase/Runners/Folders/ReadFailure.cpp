/*
 * Renders a read failure as one line of text, taking the message from the stored exception.
 */
#include "Ruvex.UseCase/Runners/Folders/ReadFailure.h"

#include "Ruvex.Core/Common/FailureText.h"

namespace Ruvex::UseCase {

std::string ReadFailure::ToString() const {
  return "ReadFailure { Side = " + std::string(1, Side) + ", Path = " + Path +
         ", Error = " + Core::Common::FailureText(Error) + " }";
}

}  // namespace Ruvex::UseCase
