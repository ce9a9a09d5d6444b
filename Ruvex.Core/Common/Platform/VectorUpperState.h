#pragma once
// Hand-written vector routines (ISA-L's checksum and deflate among them) may
// return with the upper halves of the 256- and 512-bit registers still in use.
// Every later SSE instruction on that thread then pays to merge with that
// stale state: zlib's deflate ran 3.6 times slower after one ISA-L checksum
// on the same thread. Call Clear after such a routine.

namespace Ruvex::Core::Common::Platform {

class VectorUpperState {
 public:
  // Marks the upper halves unused (vzeroupper) where the processor has them;
  // does nothing elsewhere.
  static void Clear() noexcept;
};

}  // namespace Ruvex::Core::Common::Platform
