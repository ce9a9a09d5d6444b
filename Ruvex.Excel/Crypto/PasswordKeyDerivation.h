#pragma once
// The iterated password hash of the Office encryption schemes: the hash of
// salt and password, then a number of rounds that each hash the round number
// (32 bits, little-endian) and the previous result. It is the costly step of
// opening a protected workbook (100,000 rounds of SHA-512 for the agile
// scheme, seconds for the format's ten million), which is why a run keeps
// decrypted bytes instead of deriving again, and why a long derivation tells
// the run how far it has come.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "Ruvex.Core/Common/RunContext.h"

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

  // Told the done fraction (0 to 1) of a derivation that has run for a
  // second, then every tenth of a second until it ends, on the deriving
  // thread; shorter derivations say nothing. Bound for the calling run (and
  // the tasks it starts) until the binding is disposed.
  using Observer = std::function<void(double done)>;
  [[nodiscard]] static Core::Common::RunBinding Observe(Observer observer);

  // Sets the second of silence and the tenth between reports for the
  // lifetime of the object, so that a test sees a short derivation report.
  class ReportingOverride {
   public:
    ReportingOverride(std::chrono::nanoseconds quiet, std::chrono::nanoseconds every)
        : quiet_(quiet_ns_.exchange(quiet.count())), every_(every_ns_.exchange(every.count())) {}
    ~ReportingOverride() {
      quiet_ns_.store(quiet_);
      every_ns_.store(every_);
    }
    ReportingOverride(const ReportingOverride&) = delete;
    ReportingOverride& operator=(const ReportingOverride&) = delete;

   private:
    std::int64_t quiet_, every_;
  };

  // Derivations run by this process so far; tests read it to see that a
  // reuse scope spares them.
  static std::uint64_t Count() noexcept { return count_.load(std::memory_order_relaxed); }

 private:
  friend class RoundReporter;
  static inline std::atomic<std::uint64_t> count_{0};
  static inline std::atomic<std::int64_t> quiet_ns_{1'000'000'000};
  static inline std::atomic<std::int64_t> every_ns_{100'000'000};
  static inline std::atomic<std::uint32_t> limit_{MaxSpinCount};
};

}  // namespace Ruvex::Excel::Crypto
