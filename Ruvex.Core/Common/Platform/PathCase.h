#pragma once

namespace Ruvex::Core::Common::Platform {

// Whether the file system treats paths that differ only in case as one file.
// Linux file systems do not: a.xlsx and A.xlsx are two files.
inline constexpr bool kPathsIgnoreCase = false;

}  // namespace Ruvex::Core::Common::Platform
