#pragma once
// A small HTTP client: one POST or GET at a time per call, with a time limit,
// no redirects, and proxies never used for loopback addresses.

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/CancellationToken.h"

namespace Ruvex::UseCase::Platform {

struct HttpRequest {
  std::string Url;
  std::string Body;
  std::string ContentType;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::chrono::milliseconds Timeout{5000};
};

struct HttpResponse {
  long Status = 0;
  std::string Body;
};

// A request that did not get a response (bad address, refused, timed out, too long).
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // The response body is read and discarded.
  virtual HttpResponse Post(const HttpRequest& request) = 0;
  // Fails when the body grows beyond maxBytes. A cancelled token ends the
  // request, even one waiting on a silent peer, with OperationCancelled.
  virtual HttpResponse Get(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes,
                           const Core::Common::CancellationToken& cancellation = {}) = 0;
};

// The process-wide client over libcurl, made on first use.
std::shared_ptr<HttpClient> SharedHttpClient();

// Keeps the TLS library from tearing itself down at exit under a send that is
// still running on a background thread. Call early, before anything uses TLS.
void PrepareNetworkForBackgroundUse();

}  // namespace Ruvex::UseCase::Platform
