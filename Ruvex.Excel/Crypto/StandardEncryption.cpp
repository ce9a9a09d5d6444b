/*
 * Reads the binary header and verifier, derives a key from the password and the salt, and decrypts
 * the package with it. Read is the way to an object, and fills the key length, salt and verifier
 * that KeyFor works from. KeyFor returns a key only when the decrypted verifier hashes to the
 * decrypted verifier hash. Decrypt relies on that and does not test the key again.
 */
#include "Ruvex.Excel/Crypto/StandardEncryption.h"

#include <openssl/crypto.h>

#include "Ruvex.Excel/Crypto/AesDecryptor.h"
#include "Ruvex.Excel/Crypto/CryptoHash.h"
#include "Ruvex.Excel/Crypto/EncryptionErrors.h"
#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"

namespace Ruvex::Excel::Crypto {

namespace {

constexpr std::uint32_t kCryptoApi = 0x04;
constexpr std::uint32_t kExternal = 0x10;
constexpr std::uint32_t kAes = 0x20;
constexpr std::uint32_t kSha1AlgorithmId = 0x8004;

}  // namespace

std::unique_ptr<StandardEncryption> StandardEncryption::Read(std::string_view info) {
  using Formats::LoadU32;
  if (info.size() < 12) throw CryptoFormatException("EncryptionInfo is too short");
  const std::uint32_t flags = LoadU32(info, 4);
  const std::uint32_t headerSize = LoadU32(info, 8);
  // The lower bound keeps the loads at offsets 8, 12 and 16 inside the header. The upper one is
  // compared with what is left rather than added to 12, so a huge value cannot wrap around.
  if (headerSize < 32 || headerSize > info.size() - 12)
    throw CryptoFormatException("EncryptionInfo has a bad header size");
  const std::string_view header = info.substr(12, headerSize);
  if (flags & kExternal) throw UnsupportedEncryptionException("ECMA-376 encryption by an external provider");
  if (!(flags & kCryptoApi) || !(flags & kAes)) {
    throw UnsupportedEncryptionException("ECMA-376 standard encryption without AES");
  }
  const std::uint32_t algorithm = LoadU32(header, 8), hash = LoadU32(header, 12), keyBits = LoadU32(header, 16);
  std::uint32_t expectedBits = 0;
  // The algorithm id alone sets the key length; an id of 0 counts as 128-bit AES, since the flags
  // have already been required to name AES.
  switch (algorithm) {
    case 0:
    case 0x660E:
      expectedBits = 128;
      break;
    case 0x660F:
      expectedBits = 192;
      break;
    case 0x6610:
      expectedBits = 256;
      break;
    default:
      throw UnsupportedEncryptionException("ECMA-376 standard encryption without AES");
  }
  if (hash != 0 && hash != kSha1AlgorithmId)
    throw UnsupportedEncryptionException("ECMA-376 standard encryption without SHA-1");
  // The header's own key size is only a cross-check, and 0 means it is not given: 0x6610 with 0
  // gives 256 bits, with 128 it is refused.
  if (keyBits != 0 && keyBits != expectedBits) throw CryptoFormatException("EncryptionInfo has a bad key size");

  // The verifier: salt size, salt, verifier, verifier hash size, verifier hash.
  const std::string_view verifier = info.substr(12 + headerSize);
  // 72 bytes in all, which covers the fixed offsets used below. The hash field is 32 bytes because
  // a 20-byte SHA-1 digest fills two AES blocks when encrypted.
  if (verifier.size() < 4 + 16 + 16 + 4 + 32) throw CryptoFormatException("EncryptionInfo's verifier is cut short");
  if (LoadU32(verifier, 0) != 16) throw CryptoFormatException("EncryptionInfo has a bad salt size");
  if (LoadU32(verifier, 36) != 20) throw CryptoFormatException("EncryptionInfo has a bad verifier hash size");

  std::unique_ptr<StandardEncryption> result(new StandardEncryption());
  result->keyBytes_ = expectedBits / 8;
  result->salt_ = std::string(verifier.substr(4, 16));
  result->encryptedVerifier_ = std::string(verifier.substr(20, 16));
  result->encryptedVerifierHash_ = std::string(verifier.substr(40, 32));
  return result;
}

std::optional<SecretBytes> StandardEncryption::KeyFor(std::string_view password) const {
  const CryptoHash sha1 = CryptoHash::Sha1();
  const SecretBytes iterated =
      PasswordKeyDerivation::IteratedHash(sha1, salt_, SecretBytes::PasswordUtf16(password), SpinCount);
  // The length 4 must be given, as a view made from the literal alone would end at its first zero
  // byte and be empty.
  const SecretBytes finalHash(sha1.Digest({iterated.View(), std::string_view("\0\0\0\0", 4)}));
  // The hash is stretched as CryptDeriveKey does: two hashes of it XORed into
  // 64-byte blocks of 0x36 and 0x5C.
  std::string inner(64, '\x36'), outer(64, '\x5C');
  // The digest has 20 bytes, so the other 44 of each block keep their fill value.
  for (std::size_t k = 0; k < finalHash.Size(); ++k) {
    inner[k] = static_cast<char>(inner[k] ^ finalHash.View()[k]);
    outer[k] = static_cast<char>(outer[k] ^ finalHash.View()[k]);
  }
  // Two digests make 40 bytes, enough for the longest key of 32, so Fitted below only ever cuts.
  SecretBytes stretched(sha1.Digest({inner}) + sha1.Digest({outer}));
  OPENSSL_cleanse(inner.data(), inner.size());
  OPENSSL_cleanse(outer.data(), outer.size());
  SecretBytes key = stretched.Fitted(keyBytes_, 0);

  AesDecryptor aes(key.View(), CipherChaining::Ecb);
  std::string verifier(16, '\0'), verifierHash(32, '\0');
  aes.Decrypt({}, encryptedVerifier_.data(), verifier.data(), verifier.size());
  aes.Decrypt({}, encryptedVerifierHash_.data(), verifierHash.data(), verifierHash.size());
  const std::string expected = sha1.Digest({verifier});
  // Compares the 20 digest bytes and ignores the 12 bytes of padding after them. The comparison
  // takes the same time wherever the bytes differ.
  if (CRYPTO_memcmp(expected.data(), verifierHash.data(), expected.size()) != 0) return std::nullopt;
  return key;
}

std::string StandardEncryption::Decrypt(const SecretBytes& key, std::string_view encryptedPackage) const {
  const std::uint64_t size = DeclaredSize(encryptedPackage, AesDecryptor::BlockSize);
  const std::size_t padded = static_cast<std::size_t>((size + AesDecryptor::BlockSize - 1) / AesDecryptor::BlockSize *
                                                      AesDecryptor::BlockSize);
  std::string out(padded, '\0');
  // Skips the 8-byte size. DeclaredSize has made sure that the padded length really follows it.
  AesDecryptor(key.View(), CipherChaining::Ecb).Decrypt({}, encryptedPackage.data() + 8, out.data(), padded);
  // Cuts the block padding: a declared size of 20 decrypts 32 bytes and keeps 20.
  out.resize(static_cast<std::size_t>(size));
  return out;
}

}  // namespace Ruvex::Excel::Crypto
