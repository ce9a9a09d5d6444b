#pragma once
// Bytes from the operating system's cryptographically secure generator.

#include <cstddef>
#include <span>

namespace Ruvex::Core::Common::Platform {

// Throws std::system_error when the generator cannot be read.
void FillSecureRandom(std::span<std::byte> bytes);

}  // namespace Ruvex::Core::Common::Platform
