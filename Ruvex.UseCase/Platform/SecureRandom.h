#pragma once
// Bytes from the operating system's cryptographically secure generator.

#include <cstddef>
#include <span>

namespace Ruvex::UseCase::Platform {

// Throws std::system_error when the generator cannot be read.
void FillSecureRandom(std::span<std::byte> bytes);

}  // namespace Ruvex::UseCase::Platform
