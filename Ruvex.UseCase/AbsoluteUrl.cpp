/*
 * Splits an absolute URL with libcurl's parser and tells whether its host is this machine. Parse
 * lower-cases both parts, and IsLoopback relies on that for its plain comparisons. No name is
 * looked up.
 */
#include "Ruvex.UseCase/AbsoluteUrl.h"

#include <memory>

#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.UseCase/Platform/CurlLibrary.h"

namespace Ruvex::UseCase {

namespace {

// libcurl allocates the string, so it is copied and then released with libcurl's own free.
std::optional<std::string> Part(const Platform::CurlLibrary& curl, CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl.UrlGet(url, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  curl.Free(value);
  return text;
}

}  // namespace

std::optional<AbsoluteUrl> AbsoluteUrl::Parse(std::string_view text) {
  // c_str() below would end at an embedded NUL, and only the text before it would be parsed.
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  const auto* curl = Platform::CurlLibrary::Get();
  if (curl == nullptr) return std::nullopt;
  std::unique_ptr<CURLU, void (*)(CURLU*)> url(curl->Url(), curl->UrlCleanup);
  if (!url) return std::nullopt;
  const std::string copy(text);
  // The flag also admits schemes libcurl cannot transfer itself.
  if (curl->UrlSet(url.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  auto scheme = Part(*curl, url.get(), CURLUPART_SCHEME);
  auto host = Part(*curl, url.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  return AbsoluteUrl{Core::Text::AsciiStrToLower(*scheme), Core::Text::AsciiStrToLower(*host)};
}

bool AbsoluteUrl::IsLoopback() const {
  if (Host == "localhost") return true;
  if (Host == "[::1]") return true;
  // The parser has already written a numeric IPv4 host ("127.1") in its four-part form.
  int parts = 0, value = -1;
  for (const char c : Host + ".") {
    if (c == '.') {
      if (value < 0 || (parts == 0 && value != 127)) return false;
      ++parts;
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  return parts == 4;
}

}  // namespace Ruvex::UseCase
