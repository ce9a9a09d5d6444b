#pragma once
// Removal of a folder with everything in it that never follows a symbolic
// link: a link, at the top or anywhere inside, is removed as a link, and the
// walk goes through folder handles, so a folder swapped for a link while it
// is removed cannot lead the removal elsewhere.

#include <string>

namespace Ruvex::UseCase::Platform {

// Removes the entry at `path`: a folder with its content, anything else
// (a link among them) by itself. Stops at the first failure and throws
// std::system_error; what was removed before stays removed.
void RemoveTree(const std::string& path);

}  // namespace Ruvex::UseCase::Platform
