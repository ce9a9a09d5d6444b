#pragma once
// The iterated password hash of the Office encryption schemes: the hash of
// salt and password, then a number of rounds that each hash the round number
// (32 bits, little-endian) and the previous result. It is the costly step of
// opening a protected workbook (100,000 rounds of SHA-512 for the agile
// scheme), which is why a run keeps decrypted bytes instead of deriving again.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "Ruvex.Excel/Crypto/CryptoHash.h"
#include "Ruvex.Excel/Crypto/SecretBytes.h"

namespace Ruvex::Excel::Crypto {

class PasswordKeyDerivation {
 public:
  // The formats allow no more rounds than this.
  static constexpr std::uint32_t MaxSpinCount = 10'000'000;

  // Spin counts beyond the format's limit (or beyond a lower one in force)
  // raise CryptoFormatException before any round runs.
  static SecretBytes IteratedHash(const CryptoHash& hash, std::string_view salt, const SecretBytes& passwordUtf16,
                                  std::uint32_t spinCount);

  // Lowers the limit for the lifetime of the object: a fuzzer, whose inputs
  // may ask for ten million rounds each, sets it so that no input runs for
  // seconds.
  class LimitOverride {
   public:
    explicit LimitOverride(std::uint32_t limit) : previous_(limit_.exchange(limit)) {}
    ~LimitOverride() { limit_.store(previous_); }
    LimitOverride(const LimitOverride&) = delete;
    LimitOverride& operator=(const LimitOverride&) = delete;

   private:
    std::uint32_t previous_;
  };

  // Derivations run by this process so far; tests read it to see that a
  // reuse scope spares them.
  static std::uint64_t Count() noexcept { return count_.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<std::uint64_t> count_{0};
  static inline std::atomic<std::uint32_t> limit_{MaxSpinCount};
};

}  // namespace Ruvex::Excel::Crypto
