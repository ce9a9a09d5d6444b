/*
 * Opens a package under agile encryption: Read turns the XML description into two sets of cipher
 * parameters and the encrypted values, KeyFor checks a password and unwraps the package key, and
 * Decrypt applies that key to the package. The two sets must not be mixed up: the password's
 * parameters cover the verifier and the wrapped key, the key data's cover the HMAC values and the
 * package itself. Bad descriptions raise CryptoFormatException and schemes not read here
 * UnsupportedEncryptionException, while a password that fails the verifier gives an empty result.
 */
#include "Ruvex.Excel/Crypto/AgileEncryption.h"

#include <openssl/crypto.h>

#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Excel/Crypto/EncryptionErrors.h"
#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/Formats/Base64.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Formats/XmlElement.h"

namespace Ruvex::Excel::Crypto {

namespace {

constexpr std::string_view kPasswordEncryptor = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
// Fixed suffixes that make one secret serve several purposes: the first three are hashed after the
// iterated password hash to give a key for each value, the last two after the key data's salt to
// give an initialisation vector. None contains a zero byte, so each view made from its literal has
// the full 8 bytes.
constexpr std::string_view kVerifierInputBlock = "\xfe\xa7\xd2\x76\x3b\x4b\x9e\x79";
constexpr std::string_view kVerifierValueBlock = "\xd7\xaa\x0f\x6d\x30\x61\x34\x4e";
constexpr std::string_view kKeyValueBlock = "\x14\x6e\x0b\xe7\xab\xac\xd0\xd6";
constexpr std::string_view kHmacKeyBlock = "\x5f\xb2\xad\x01\x0c\xb9\xe1\xf6";
constexpr std::string_view kHmacValueBlock = "\xa0\x67\x7f\x02\xb2\x2c\x84\x33";

// The scheme refused for `what`, named as the file names it; a file that
// names none leaves no empty place in the text.
[[noreturn]] void RefuseAgileWith(const std::string& name, std::string_view what) {
  throw UnsupportedEncryptionException("ECMA-376 agile encryption with " +
                                       (name.empty() ? "an unnamed " + std::string(what) : name));
}

const std::string& Attribute(const Formats::XmlElement& element, std::string_view name) {
  const std::string* value = element.Attr(name);
  if (!value) throw CryptoFormatException("EncryptionInfo lacks " + std::string(name));
  return *value;
}

// Both bounds are inclusive; text that is no number and a number out of range end in the same
// error.
std::int64_t Number(const Formats::XmlElement& element, std::string_view name, std::int64_t low, std::int64_t high) {
  const auto value = Core::Common::ParseInt64(Attribute(element, name));
  if (!value || *value < low || *value > high)
    throw CryptoFormatException("EncryptionInfo has a bad " + std::string(name));
  return *value;
}

// Bad Base64 is turned into the exception callers of this namespace expect. A missing attribute
// already throws CryptoFormatException, which passes the handler untouched.
std::string Binary(const Formats::XmlElement& element, std::string_view name) {
  try {
    return Formats::Base64::Decode(Attribute(element, name));
  } catch (const Core::Common::FormatException&) {
    throw CryptoFormatException("EncryptionInfo has a bad " + std::string(name));
  }
}

// Serves both keyData and encryptedKey, which carry the same attributes. An unknown cipher or hash
// is refused as unsupported, whereas sizes that contradict the named algorithm count as damage.
AgileEncryption::Cipher ReadCipher(const Formats::XmlElement& element) {
  AgileEncryption::Cipher cipher;
  const std::string& algorithm = Attribute(element, "cipherAlgorithm");
  if (algorithm != "AES") RefuseAgileWith(algorithm, "cipher");
  const std::string& chaining = Attribute(element, "cipherChaining");
  if (chaining == "ChainingModeCBC") {
    cipher.Chaining = CipherChaining::Cbc;
  } else if (chaining == "ChainingModeCFB") {
    cipher.Chaining = CipherChaining::Cfb8;
  } else {
    throw CryptoFormatException("EncryptionInfo has a bad cipherChaining");
  }
  const std::int64_t keyBits = Number(element, "keyBits", 0, 1 << 20);
  if (keyBits != 128 && keyBits != 192 && keyBits != 256)
    throw CryptoFormatException("EncryptionInfo has a bad keyBits");
  cipher.KeyBytes = static_cast<std::size_t>(keyBits / 8);
  cipher.BlockSize = static_cast<std::size_t>(Number(element, "blockSize", 2, 4096));
  // Vectors are later fitted to this size, and AesDecryptor takes none but 16 bytes.
  if (cipher.BlockSize != AesDecryptor::BlockSize) throw CryptoFormatException("EncryptionInfo has a bad blockSize");
  const std::string& hashName = Attribute(element, "hashAlgorithm");
  const auto hash = CryptoHash::Named(hashName);
  if (!hash) RefuseAgileWith(hashName, "hash");
  cipher.Hash = *hash;
  // Later length checks rely on the digest's real size, so a file that names SHA512 must declare
  // 64 here.
  if (static_cast<std::size_t>(Number(element, "hashSize", 1, 4096)) != hash->Size()) {
    throw CryptoFormatException("EncryptionInfo has a bad hashSize");
  }
  const std::int64_t saltSize = Number(element, "saltSize", 1, 65536);
  cipher.Salt = Binary(element, "saltValue");
  if (cipher.Salt.size() != static_cast<std::size_t>(saltSize)) {
    throw CryptoFormatException("EncryptionInfo has a bad saltValue");
  }
  return cipher;
}

// The decryption of one short value (a verifier, a key, an HMAC) under `key`,
// with the initialisation vector given; at least `need` bytes must come out.
std::string DecryptValue(std::string_view key, const AgileEncryption::Cipher& cipher, std::string_view iv,
                         const std::string& encrypted, std::size_t need) {
  // CFB takes any length, CBC only whole blocks. The result may be longer than `need`: a 20-byte
  // SHA-1 value fills 32 bytes under CBC, and callers use only the front of it.
  if (encrypted.size() < need || (cipher.Chaining == CipherChaining::Cbc && encrypted.size() % cipher.BlockSize != 0)) {
    throw CryptoFormatException("EncryptionInfo holds a value of a bad length");
  }
  std::string out(encrypted.size(), '\0');
  AesDecryptor(key, cipher.Chaining).Decrypt(iv, encrypted.data(), out.data(), encrypted.size());
  return out;
}

// Makes a digest the length of a key or vector: 20 bytes of SHA-1 are filled with 0x36 to reach a
// 32-byte key, or cut to 16 for a vector.
SecretBytes Fit(std::string bytes, std::size_t n) {
  SecretBytes secret(std::move(bytes));
  return secret.Fitted(n, 0x36);
}

}  // namespace

std::unique_ptr<AgileEncryption> AgileEncryption::Read(std::string_view info) {
  std::unique_ptr<Formats::XmlElement> root;
  try {
    // The XML begins after the first 8 bytes of the stream, so `info` must hold at least that
    // many.
    root = Formats::LoadXmlTree(info.substr(8), Formats::XmlTreeLimits{10'000, 1u << 20});
  } catch (const Formats::MalformedDataException&) {
    throw CryptoFormatException("EncryptionInfo is not well-formed XML");
  }
  if (!root || root->LocalName != "encryption") throw CryptoFormatException("EncryptionInfo has no encryption element");
  const Formats::XmlElement* keyData = root->FirstChild("keyData");
  if (!keyData) throw CryptoFormatException("EncryptionInfo has no keyData");
  const Formats::XmlElement* encryptedKey = nullptr;
  if (const Formats::XmlElement* encryptors = root->FirstChild("keyEncryptors")) {
    for (const Formats::XmlElement* encryptor : encryptors->Children("keyEncryptor")) {
      const std::string* uri = encryptor->Attr("uri");
      // Encryptors of another kind are passed over; if several match, the last one decides.
      if (uri && *uri == kPasswordEncryptor) encryptedKey = encryptor->FirstChild("encryptedKey");
    }
  }
  if (!encryptedKey) throw UnsupportedEncryptionException("ECMA-376 agile encryption without a password");

  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<AgileEncryption> result(new AgileEncryption());
  result->keyData_ = ReadCipher(*keyData);
  result->password_ = ReadCipher(*encryptedKey);
  // The count comes from the file and sets how long each password attempt takes, hence the upper
  // limit.
  result->spinCount_ =
      static_cast<std::uint32_t>(Number(*encryptedKey, "spinCount", 0, PasswordKeyDerivation::MaxSpinCount));
  result->encryptedVerifierInput_ = Binary(*encryptedKey, "encryptedVerifierHashInput");
  result->encryptedVerifierValue_ = Binary(*encryptedKey, "encryptedVerifierHashValue");
  result->encryptedKeyValue_ = Binary(*encryptedKey, "encryptedKeyValue");
  // Without this element both values stay unset and CheckIntegrity has nothing to compare. With
  // it, both attributes are required, as Binary throws for a missing one.
  if (const Formats::XmlElement* integrity = root->FirstChild("dataIntegrity")) {
    result->encryptedHmacKey_ = Binary(*integrity, "encryptedHmacKey");
    result->encryptedHmacValue_ = Binary(*integrity, "encryptedHmacValue");
  }
  return result;
}

// The iterated hash is the slow step and is computed once; the keys for verifier input, verifier
// hash and package key each need just one more digest over it.
std::optional<SecretBytes> AgileEncryption::KeyFor(std::string_view password) const {
  const Cipher& p = password_;
  const SecretBytes iterated =
      PasswordKeyDerivation::IteratedHash(p.Hash, p.Salt, SecretBytes::PasswordUtf16(password), spinCount_);
  const auto blockKey = [&](std::string_view block) {
    return Fit(p.Hash.Digest({iterated.View(), block}), p.KeyBytes);
  };
  // All three values are decrypted with the salt itself as the initialisation vector; only their
  // keys differ.
  const SecretBytes iv = SecretBytes(p.Salt).Fitted(p.BlockSize, 0x36);

  const SecretBytes input(
      DecryptValue(blockKey(kVerifierInputBlock).View(), p, iv.View(), encryptedVerifierInput_, p.Salt.size()));
  const SecretBytes value(
      DecryptValue(blockKey(kVerifierValueBlock).View(), p, iv.View(), encryptedVerifierValue_, p.Hash.Size()));
  // Decrypted input may carry padding after the salt-sized verifier, and hashing that too would
  // make the right password fail.
  const SecretBytes expected(p.Hash.Digest({input.View().substr(0, p.Salt.size())}));
  // DecryptValue made sure that `value` has at least Hash.Size() bytes, so the comparison stays
  // within both buffers. Its time does not depend on where they differ.
  if (CRYPTO_memcmp(expected.View().data(), value.View().data(), p.Hash.Size()) != 0) return std::nullopt;

  SecretBytes secret(
      DecryptValue(blockKey(kKeyValueBlock).View(), p, iv.View(), encryptedKeyValue_, keyData_.KeyBytes));
  // The length is the key data's, not the password encryptor's. A 24-byte key arrives as 32 bytes
  // under CBC, and the surplus is cut off.
  return secret.Fitted(keyData_.KeyBytes, 0);
}

void AgileEncryption::CheckIntegrity(const SecretBytes& key, std::string_view encryptedPackage) const {
  if (!encryptedHmacKey_ || !encryptedHmacValue_) return;
  const Cipher& k = keyData_;
  const auto iv = [&](std::string_view block) { return Fit(k.Hash.Digest({k.Salt, block}), k.BlockSize); };
  const SecretBytes hmacKey(DecryptValue(key.View(), k, iv(kHmacKeyBlock).View(), *encryptedHmacKey_, k.Hash.Size()));
  const std::string expected =
      DecryptValue(key.View(), k, iv(kHmacValueBlock).View(), *encryptedHmacValue_, k.Hash.Size());
  // The code is taken over the stream as stored, its 8 leading bytes included, so it can be
  // checked before the package is decrypted.
  const std::string actual = k.Hash.Hmac(hmacKey.View().substr(0, k.Hash.Size()), encryptedPackage);
  if (actual.size() != k.Hash.Size() || CRYPTO_memcmp(actual.data(), expected.data(), actual.size()) != 0) {
    throw CryptoFormatException("the package's integrity code does not match");
  }
}

std::string AgileEncryption::Decrypt(const SecretBytes& key, std::string_view encryptedPackage) const {
  const Cipher& k = keyData_;
  // CFB8 works byte by byte, so a block of 1 makes the rounding below do nothing.
  const std::size_t block = k.Chaining == CipherChaining::Cfb8 ? 1 : k.BlockSize;
  const std::uint64_t size = DeclaredSize(encryptedPackage, block);
  CheckIntegrity(key, encryptedPackage);
  // A declared size of 5000 with 16-byte blocks becomes 5008: one segment of 4096 and one of 912,
  // both whole blocks as CBC demands. The stream must hold these 5008 bytes after its first 8.
  const std::size_t padded = static_cast<std::size_t>((size + block - 1) / block * block);
  std::string out(padded, '\0');
  AesDecryptor aes(key.View(), k.Chaining);
  std::string index(4, '\0');
  for (std::size_t at = 0, segment = 0; at < padded; at += SegmentBytes, ++segment) {
    // The segment number, from 0 up and little-endian, is hashed after the salt, so each segment
    // gets its own vector and depends on no other segment.
    Formats::StoreLE(index, 0, static_cast<std::uint32_t>(segment));
    const SecretBytes iv = Fit(k.Hash.Digest({k.Salt, index}), k.BlockSize);
    const std::size_t n = std::min(SegmentBytes, padded - at);
    aes.Decrypt(iv.View(), encryptedPackage.data() + 8 + at, out.data() + at, n);
  }
  // Drops the padding of the last block, in the example from 5008 back to 5000.
  out.resize(static_cast<std::size_t>(size));
  return out;
}

}  // namespace Ruvex::Excel::Crypto
