#pragma once

namespace Ruvex::Core::Comparison {

// Memory strategy of the aligner: the full table, or a bounded band with the
// linear-memory aligner behind it.
enum class MemoryMode { Fast = 0, SaveMemory = 1 };

constexpr const char* ToString(MemoryMode mode) noexcept { return mode == MemoryMode::Fast ? "Fast" : "SaveMemory"; }

}  // namespace Ruvex::Core::Comparison
