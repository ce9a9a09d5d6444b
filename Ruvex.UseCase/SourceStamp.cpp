/*
 * Records a regular file's modification time and size with stat, and later repeats the capture to
 * tell whether either has changed.
 */
#include "Ruvex.UseCase/SourceStamp.h"

#include <sys/stat.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::UseCase {

SourceStamp SourceStamp::Capture(const std::string& path) {
  if (path.empty()) throw Core::Common::ArgumentException("path", "empty path");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Missing();
  const std::int64_t ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return SourceStamp{ns, static_cast<std::int64_t>(st.st_size)};
}

bool SourceStamp::IsCurrent(const std::string& path) const {
  // Two missing stamps compare equal, so without the first test an absent file would count as
  // current.
  return LastWriteUtc.has_value() && *this == Capture(path);
}

}  // namespace Ruvex::UseCase
