/*
 * Decrypts a workbook stream in place with RC4, starting from a FILEPASS record and a password.
 * Open parses the record, derives a base hash under one of two schemes and hands out a decryptor
 * only if the record's verifier matches. Apply then cuts the data at block boundaries and has Seek
 * bring the key stream to each piece's offset. The cipher, its block number and the position in it
 * are kept between calls, so reading forward within a block needs no new key.
 */
#include "Ruvex.Excel/Crypto/BiffRc4Decryptor.h"

#include <openssl/crypto.h>

#include <string>

#include "Ruvex.Excel/Crypto/CryptoHash.h"
#include "Ruvex.Excel/Crypto/EncryptionErrors.h"
#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"

namespace Ruvex::Excel::Crypto {

namespace {

using Formats::LoadU16;
using Formats::LoadU32;

constexpr std::uint32_t kRc4Algorithm = 0x6801;
constexpr std::uint32_t kSha1HashId = 0x8004;

std::string BlockNumber(std::uint32_t block) {
  std::string bytes(4, '\0');
  Formats::StoreLE(bytes, 0, block);
  return bytes;
}

// True when `hash` of the decrypted verifier matches the decrypted hash; both
// run through one key stream, block 0's.
bool Verifies(const SecretBytes& key0, const CryptoHash& hash, std::string_view encryptedVerifier,
              std::string_view encryptedHash) {
  // Verifier and hash share a buffer because the hash continues the key stream where the verifier
  // ends; a fresh Rc4 for it would start from the beginning.
  std::string data = std::string(encryptedVerifier) + std::string(encryptedHash);
  Rc4(key0.View()).Apply(data.data(), data.size());
  const std::string expected = hash.Digest({std::string_view(data).substr(0, encryptedVerifier.size())});
  // The size test comes first to keep the comparison from reading past the digest.
  const bool ok = expected.size() >= encryptedHash.size() &&
                  CRYPTO_memcmp(expected.data(), data.data() + encryptedVerifier.size(), encryptedHash.size()) == 0;
  OPENSSL_cleanse(data.data(), data.size());
  return ok;
}

}  // namespace

std::optional<BiffRc4Decryptor> BiffRc4Decryptor::Open(std::string_view filePass, std::string_view password) {
  // Six bytes cover the type and the two version numbers, read before the layout of the rest is
  // known.
  if (filePass.size() < 6) throw CryptoFormatException("FILEPASS is too short");
  const std::uint16_t type = LoadU16(filePass, 0);
  if (type == 0) throw UnsupportedEncryptionException("XOR obfuscation");
  if (type != 1) throw UnsupportedEncryptionException("encryption type " + std::to_string(type));
  const std::uint16_t major = LoadU16(filePass, 2), minor = LoadU16(filePass, 4);
  const SecretBytes utf16 = SecretBytes::PasswordUtf16(password);

  if (major == 1 && minor == 1) {
    // Salt, verifier and verifier hash, 16 bytes each.
    if (filePass.size() < 6 + 48) throw CryptoFormatException("FILEPASS is too short");
    const std::string_view salt = filePass.substr(6, 16);
    const CryptoHash md5 = CryptoHash::Md5();
    const SecretBytes truncated = SecretBytes(md5.Digest({utf16.View()})).Fitted(5, 0);
    std::string intermediate;
    // Five bytes of password hash and 16 of salt, repeated 16 times, make 336 bytes; their digest
    // is cut to 5 bytes again to become the base.
    for (int k = 0; k < 16; ++k) intermediate.append(truncated.View()).append(salt);
    SecretBytes base = SecretBytes(md5.Digest({intermediate})).Fitted(5, 0);
    OPENSSL_cleanse(intermediate.data(), intermediate.size());
    BiffRc4Decryptor decryptor(Scheme::Md5, std::move(base), 16);
    // After the 6 leading bytes the salt stands at 6, the verifier at 22 and its hash at 38,
    // ending at 54.
    if (!Verifies(decryptor.BlockKey(0), md5, filePass.substr(22, 16), filePass.substr(38, 16))) return std::nullopt;
    return decryptor;
  }
  if ((major == 2 || major == 3 || major == 4) && minor == 2) {
    // Flags, header size, header, then salt size, salt, verifier, hash size, hash.
    if (filePass.size() < 14) throw CryptoFormatException("FILEPASS is too short");
    const std::uint32_t headerSize = LoadU32(filePass, 10);
    // The subtraction cannot wrap, as at least 14 bytes are present. The minimum of 32 covers the
    // header fields read below, which end at 20.
    if (headerSize < 32 || headerSize > filePass.size() - 14)
      throw CryptoFormatException("FILEPASS has a bad header size");
    const std::string_view header = filePass.substr(14, headerSize);
    const std::uint32_t algorithm = LoadU32(header, 8), hash = LoadU32(header, 12);
    std::uint32_t keyBits = LoadU32(header, 16);
    // Zero names no algorithm and is accepted as RC4; a zero hash below passes as SHA-1 in the
    // same way.
    if (algorithm != 0 && algorithm != kRc4Algorithm)
      throw UnsupportedEncryptionException("CryptoAPI encryption without RC4");
    if (hash != 0 && hash != kSha1HashId)
      throw UnsupportedEncryptionException("RC4 CryptoAPI encryption without SHA-1");
    if (keyBits == 0) keyBits = 40;
    if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0) throw CryptoFormatException("FILEPASS has a bad key size");
    const std::string_view verifier = filePass.substr(14 + headerSize);
    // The parts add up to 60 bytes: salt at 4, verifier at 20, hash size at 36, hash at 40. These
    // offsets hold only for the sizes 16 and 20 demanded next.
    if (verifier.size() < 4 + 16 + 16 + 4 + 20) throw CryptoFormatException("FILEPASS's verifier is cut short");
    if (LoadU32(verifier, 0) != 16) throw CryptoFormatException("FILEPASS has a bad salt size");
    if (LoadU32(verifier, 36) != 20) throw CryptoFormatException("FILEPASS has a bad verifier hash size");
    const CryptoHash sha1 = CryptoHash::Sha1();
    SecretBytes base = PasswordKeyDerivation::IteratedHash(sha1, verifier.substr(4, 16), utf16, 0);
    BiffRc4Decryptor decryptor(Scheme::CryptoApi, std::move(base), keyBits / 8);
    if (!Verifies(decryptor.BlockKey(0), sha1, verifier.substr(20, 16), verifier.substr(40, 20))) return std::nullopt;
    return decryptor;
  }
  throw UnsupportedEncryptionException("RC4 encryption version " + std::to_string(major) + "." + std::to_string(minor));
}

// Hashes the base with the four-byte block number. The MD5 scheme uses the whole 16-byte digest
// and ignores keyBytes_, while CryptoAPI cuts the SHA-1 digest to keyBytes_.
SecretBytes BiffRc4Decryptor::BlockKey(std::uint32_t block) const {
  const std::string number = BlockNumber(block);
  if (scheme_ == Scheme::Md5) return SecretBytes(CryptoHash::Md5().Digest({base_.View(), number}));
  SecretBytes key = SecretBytes(CryptoHash::Sha1().Digest({base_.View(), number})).Fitted(keyBytes_, 0);
  // A 40-bit key is used as 128 bits, the rest zero.
  return keyBytes_ == 5 ? key.Fitted(16, 0) : std::move(key);
}

void BiffRc4Decryptor::Seek(std::uint64_t streamOffset) {
  const std::uint64_t block = streamOffset / BlockBytes;
  const std::size_t within = static_cast<std::size_t>(streamOffset % BlockBytes);
  // RC4 runs only forward, so another block or a step back needs a new key stream. Offset 2600 is
  // block 2, position 552: coming from position 100 of that block skips 452 bytes, coming from 600
  // starts over.
  if (!rc4_ || block != block_ || within < position_) {
    // The block number enters the key as four bytes, and a larger one would be cut to the key of
    // another block.
    if (block > 0xFFFFFFFFu) throw CryptoFormatException("workbook stream too long");
    rc4_ = std::make_unique<Rc4>(BlockKey(static_cast<std::uint32_t>(block)).View());
    block_ = block;
    position_ = 0;
  }
  rc4_->Skip(within - position_);
  position_ = within;
}

void BiffRc4Decryptor::Apply(char* data, std::size_t n, std::uint64_t streamOffset) {
  while (n > 0) {
    Seek(streamOffset);
    // 100 bytes at offset 1000 go as 24 and then 76. After the first piece position_ is 1024, and
    // the next Seek moves on to the following block.
    const std::size_t piece = std::min(n, BlockBytes - position_);
    rc4_->Apply(data, piece);
    position_ += piece;
    data += piece;
    n -= piece;
    streamOffset += piece;
  }
}

}  // namespace Ruvex::Excel::Crypto
