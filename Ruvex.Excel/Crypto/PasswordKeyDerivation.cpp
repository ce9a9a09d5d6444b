/*
 * Hashes salt and password once, then runs the spin rounds in one buffer, each round overwriting
 * the digest it has just read. A RoundReporter beside the loop passes progress to the observer
 * bound to the run, if there is one. The limit, the derivation count and the reporting intervals
 * are atomics shared by the whole process, while observers belong to a run.
 */
#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "Ruvex.Excel/Crypto/EncryptionErrors.h"

namespace Ruvex::Excel::Crypto {

namespace {

inline const Core::Common::RunSlot<PasswordKeyDerivation::Observer> kObserver;

}  // namespace

// Tells the run's observer how far the rounds have come, once they have
// taken a second; the clock is read every 256 rounds only.
class RoundReporter {
 public:
  explicit RoundReporter(std::uint32_t total)
      : total_(total),
        observer_(kObserver.Get()),
        quiet_(PasswordKeyDerivation::quiet_ns_.load()),
        every_(PasswordKeyDerivation::every_ns_.load()) {}

  void At(std::uint32_t round) {
    if (!observer_ || round % kRoundsPerLook != 0 || round == 0) return;
    const auto now = Clock::now();
    // The first report waits for quiet_ from the start, later ones for every_ from the last
    // report. reported_ guards last_, which holds no real time until then.
    if (now - start_ < quiet_ || (reported_ && now - last_ < every_)) return;
    last_ = now;
    reported_ = true;
    (*observer_)(static_cast<double>(round) / total_);
  }

  void Done() {
    // reported_ is set only where an observer exists, so no null check is needed; a derivation
    // that stayed silent also ends silently.
    if (reported_) (*observer_)(1.0);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::uint32_t kRoundsPerLook = 256;

  std::uint32_t total_;
  std::shared_ptr<const PasswordKeyDerivation::Observer> observer_;
  std::chrono::nanoseconds quiet_, every_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  bool reported_ = false;
};

Core::Common::RunBinding PasswordKeyDerivation::Observe(Observer observer) {
  return kObserver.Set(std::move(observer));
}

SecretBytes PasswordKeyDerivation::IteratedHash(const CryptoHash& hash, std::string_view salt,
                                                const SecretBytes& passwordUtf16, std::uint32_t spinCount) {
  // The fixed maximum is tested as well, so an override can lower the limit but never raise it.
  if (spinCount > MaxSpinCount || spinCount > limit_.load(std::memory_order_relaxed)) {
    throw CryptoFormatException("spin count beyond the limit");
  }
  count_.fetch_add(1, std::memory_order_relaxed);
  // buffer = round number (4 bytes) followed by the previous hash.
  const std::size_t size = hash.Size();
  std::string buffer(4 + size, '\0');
  std::string first = hash.Digest({salt, passwordUtf16.View()});
  first.copy(buffer.data() + 4, size);
  OPENSSL_cleanse(first.data(), first.size());

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx) throw std::bad_alloc();
  auto* bytes = reinterpret_cast<unsigned char*>(buffer.data());
  RoundReporter reporter(spinCount);
  for (std::uint32_t round = 0; round < spinCount; ++round) {
    reporter.At(round);
    // The round number goes in low byte first on any machine: round 258 is written as 02 01 00 00.
    bytes[0] = static_cast<unsigned char>(round);
    bytes[1] = static_cast<unsigned char>(round >> 8);
    bytes[2] = static_cast<unsigned char>(round >> 16);
    bytes[3] = static_cast<unsigned char>(round >> 24);
    unsigned int length = 0;
    // One context serves all rounds, and the init call restarts it. The digest may land on its own
    // input because the update has consumed the buffer by then.
    if (EVP_DigestInit_ex2(ctx.get(), hash.Md(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes, buffer.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), bytes + 4, &length) != 1) {
      throw std::runtime_error("OpenSSL digest failed");
    }
  }
  reporter.Done();
  // Drops the round number. With a spin count of 0 this is simply the first digest.
  SecretBytes result(buffer.substr(4));
  OPENSSL_cleanse(buffer.data(), buffer.size());
  return result;
}

}  // namespace Ruvex::Excel::Crypto
