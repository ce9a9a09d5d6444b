#include "Ruvex.UseCase/AbsoluteUrl.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

namespace Ruvex::UseCase {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::optional<std::string> Part(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

}  // namespace

std::optional<AbsoluteUrl> AbsoluteUrl::Parse(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  std::unique_ptr<CURLU, void (*)(CURLU*)> url(curl_url(), curl_url_cleanup);
  if (!url) return std::nullopt;
  const std::string copy(text);
  if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  auto scheme = Part(url.get(), CURLUPART_SCHEME);
  auto host = Part(url.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  return AbsoluteUrl{Lower(*scheme), Lower(*host)};
}

bool AbsoluteUrl::IsLoopback() const {
  if (Host == "localhost") return true;
  if (Host == "[::1]") return true;
  in_addr v4{};
  // inet_pton takes only the four-part dotted form, so "127.1" or "0x7f.1" are not loopback here.
  return ::inet_pton(AF_INET, Host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace Ruvex::UseCase
