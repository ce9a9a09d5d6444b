/*
 * Uses the non-throwing form of absolute; under /w, "a/../b" gives "/w/b" even if nothing exists
 * there.
 */
#include "Ruvex.Core/Common/FullPath.h"

#include <filesystem>
#include <system_error>

namespace Ruvex::Core::Common {

std::string FullPath(std::string_view path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), error);
  if (error) return std::string(path);
  return full.lexically_normal().string();
}

}  // namespace Ruvex::Core::Common
