/*
 * Decides whether two path texts name the same file. The case rule comes from the run's override
 * or, where none is set, from the platform constant, and a comparer holds the rule as it stood
 * when it was made. SameFullPath compares the absolute texts first and asks the file system only
 * when they differ.
 */
#include "Ruvex.Core/Common/PathIdentity.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Common/Platform/PathCase.h"
#include "Ruvex.Core/Text/CaseFolding.h"

namespace Ruvex::Core::Common {

namespace fs = std::filesystem;

namespace {

inline const RunSlot<bool> kIgnoreCase;

fs::path CheckedFullPath(std::string_view path, const char* paramName) {
  if (path.empty()) throw ArgumentException(paramName, "The path is empty.");
  return fs::path(FullPath(path));
}

}  // namespace

int PathIdentity::PathComparer::Compare(std::string_view a, std::string_view b) const {
  // Case-sensitive paths compare as bytes: names that are not valid UTF-8 must stay apart.
  if (IgnoreCase) return Text::CompareOrdinalIgnoreCase(a, b);
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::size_t PathIdentity::PathComparer::Hash(std::string_view path) const {
  // Paths that compare equal must hash alike, so the text is folded here whenever Compare ignores
  // case.
  return IgnoreCase ? std::hash<std::string>{}(Text::ToUpperInvariant(path)) : std::hash<std::string_view>{}(path);
}

bool PathIdentity::IgnoreCase() {
  const auto value = kIgnoreCase.Get();
  return value ? *value : Platform::kPathsIgnoreCase;
}

RunBinding PathIdentity::OverrideIgnoreCase(bool ignoreCase) { return kIgnoreCase.Set(ignoreCase); }

bool PathIdentity::SameFullPath(std::string_view path1, std::string_view path2) {
  const fs::path full1 = CheckedFullPath(path1, "path1");
  const fs::path full2 = CheckedFullPath(path2, "path2");
  if (Comparer().Equals(full1.native(), full2.native())) return true;
  std::error_code error;
  // An error, such as neither file existing, counts as "not the same" instead of throwing.
  return fs::equivalent(full1, full2, error) && !error;
}

}  // namespace Ruvex::Core::Common
