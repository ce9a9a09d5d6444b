#pragma once
// The full form of a path as records and reports show it: made absolute
// against the current folder, with "." and ".." steps and doubled slashes
// resolved by text (links are not followed).

#include <string>
#include <string_view>

namespace Ruvex::Core::Common {

// The path unchanged when it cannot be made absolute (an empty path, or no
// current folder).
std::string FullPath(std::string_view path);

}  // namespace Ruvex::Core::Common
