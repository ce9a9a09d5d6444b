#include "Ruvex.UseCase/Telemetry/FailureClassifier.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "Ruvex.Core/Common/CancellationToken.h"
#include "Ruvex.Core/Common/UserSideException.h"

namespace Ruvex::UseCase::Telemetry {

namespace {

// The operating system's numbers for: not found, path too long, access denied,
// sharing or lock violation, disk full.
bool IsUserSideCode(const std::error_code& code) {
  if (code.category() != std::generic_category() && code.category() != std::system_category()) return false;
  switch (code.value()) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EDEADLK:
    case ENOLCK:
    case ENOSPC:
    case EDQUOT:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool FailureClassifier::IsUserSide(const std::exception_ptr& exception) {
  if (!exception) throw std::invalid_argument("exception");
  try {
    std::rethrow_exception(exception);
  } catch (const Core::Common::OperationCancelled&) {
    // The user withdrew the work: only the local log hears of it.
    return true;
  } catch (const Core::Common::UserSideException& e) {
    return !e.Reportable();
  } catch (const std::system_error& e) {
    // std::filesystem_error and std::ios_base::failure are system errors too.
    return IsUserSideCode(e.code());
  } catch (...) {
    return false;
  }
}

}  // namespace Ruvex::UseCase::Telemetry
