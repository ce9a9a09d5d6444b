#pragma once
// How often a fuzzy name matcher had to give up on similar names because its
// assignment ran out of memory, and why the last time. The runners read it
// after pairing to mark a book or folder whose pairing fell back.

#include <cstdint>
#include <exception>

namespace Ruvex::Core::Matching {

class IFuzzyFallbackCounter {
 public:
  virtual ~IFuzzyFallbackCounter() = default;
  virtual std::int32_t FuzzyFallbacks() const = 0;
  // The failure of the latest fallback, or null.
  virtual std::exception_ptr LastFuzzyFallbackCause() const = 0;
};

}  // namespace Ruvex::Core::Matching
