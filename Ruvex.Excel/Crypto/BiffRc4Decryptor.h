#pragma once
// The RC4 encryption of a legacy workbook stream, as a FILEPASS record
// describes it (MS-XLS 2.4.117, MS-OFFCRYPTO 2.3.5 and 2.3.6): the classic
// scheme with MD5 (version 1.1) and RC4 CryptoAPI with SHA-1 (versions 2.2,
// 3.2 and 4.2). The key stream is re-keyed for every 1024-byte block of the
// workbook stream and runs by stream offset, so any stretch of the stream can
// be decrypted on its own once its offset is known.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "Ruvex.Excel/Crypto/Rc4.h"
#include "Ruvex.Excel/Crypto/SecretBytes.h"

namespace Ruvex::Excel::Crypto {

class BiffRc4Decryptor {
 public:
  static constexpr std::size_t BlockBytes = 1024;

  // The decryptor for the data of a FILEPASS record (starting with its
  // encryption type) when the password is the one, else none. A body that is
  // cut short or inconsistent raises CryptoFormatException, a scheme not read
  // here UnsupportedEncryptionException.
  static std::optional<BiffRc4Decryptor> Open(std::string_view filePass, std::string_view password);

  // Decrypts n bytes in place that stand at `streamOffset` of the workbook stream.
  void Apply(char* data, std::size_t n, std::uint64_t streamOffset);

  BiffRc4Decryptor(BiffRc4Decryptor&&) noexcept = default;
  BiffRc4Decryptor& operator=(BiffRc4Decryptor&&) noexcept = default;

 private:
  enum class Scheme { Md5, CryptoApi };
  BiffRc4Decryptor(Scheme scheme, SecretBytes base, std::size_t keyBytes)
      : scheme_(scheme), base_(std::move(base)), keyBytes_(keyBytes) {}
  SecretBytes BlockKey(std::uint32_t block) const;
  void Seek(std::uint64_t streamOffset);

  Scheme scheme_;
  SecretBytes base_;  // the hash that every block key is made from
  std::size_t keyBytes_;
  std::unique_ptr<Rc4> rc4_;
  std::uint64_t block_ = 0;
  std::size_t position_ = 0;  // in the current block
};

}  // namespace Ruvex::Excel::Crypto
