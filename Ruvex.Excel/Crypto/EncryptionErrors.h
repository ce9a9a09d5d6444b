#pragma once
// The two ways the encryption data of a protected workbook can fail to open
// it, apart from a wrong password: the data are damaged or lie (a size beyond
// the stream, a count beyond the format's limits, an integrity code that does
// not match), or they name a scheme that is not read here. The messages are
// for developers and error reports; they never hold a password or key.

#include <stdexcept>
#include <string>

namespace Ruvex::Excel::Crypto {

class CryptoFormatException : public std::runtime_error {
 public:
  explicit CryptoFormatException(const std::string& what) : std::runtime_error("encryption data: " + what) {}
};

class UnsupportedEncryptionException : public std::runtime_error {
 public:
  // scheme: the scheme's own name, as the user may know it from the
  // application that wrote the file ("ECMA-376 extensible encryption"). A
  // name taken from the file is cut to a few printable characters, since it
  // ends up in a message to the user.
  explicit UnsupportedEncryptionException(const std::string& scheme)
      : std::runtime_error("unsupported encryption: " + Printable(scheme)), scheme_(Printable(scheme)) {}
  const std::string& Scheme() const noexcept { return scheme_; }

 private:
  static std::string Printable(const std::string& text) {
    constexpr std::size_t kMost = 60;
    std::string out;
    for (char c : text) {
      if (out.size() == kMost) return out + "...";
      out += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return out;
  }
  std::string scheme_;
};

}  // namespace Ruvex::Excel::Crypto
