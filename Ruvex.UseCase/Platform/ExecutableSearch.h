#pragma once
// Finds the program file to run. A bare name is looked up only in absolute
// PATH folders: an empty or relative entry would run whatever lies in the
// current folder.

#include <optional>
#include <string>

namespace Ruvex::UseCase {

// `file` itself when it contains a slash; otherwise the first executable
// regular file named `file` in an absolute folder of PATH (or of
// "/usr/bin:/bin" when PATH is unset). None when there is no such file.
std::optional<std::string> FindExecutable(const std::string& file);

// The user's home folder ($HOME, else the password database), if it exists.
std::optional<std::string> HomeFolder();

}  // namespace Ruvex::UseCase
