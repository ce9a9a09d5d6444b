/*
 * Sends single HTTP requests through libcurl and returns the status code, for GET with the body.
 * Each call builds its own Request, which owns a curl handle and a header list and frees both
 * however the call ends. Common sets the shared options, the caller adds its own, and Perform then
 * blocks the calling thread until the transfer ends. A failed transfer becomes an HttpError, while
 * a status such as 404 is an ordinary response.
 */
#include "Ruvex.UseCase/Platform/HttpClient.h"

#include <openssl/crypto.h>

#include "Ruvex.UseCase/Platform/CurlLibrary.h"

namespace Ruvex::UseCase::Platform {

namespace {

// libcurl is loaded and set up by the first request, not by the program's start.
const CurlLibrary& Curl() {
  // A static's initialiser runs once even when several threads send their first request together.
  // A failed load is kept as null, so later requests throw as well.
  static const CurlLibrary* const curl = [] {
    const CurlLibrary* loaded = CurlLibrary::Get();
    if (loaded) loaded->GlobalInit(CURL_GLOBAL_DEFAULT);
    return loaded;
  }();
  if (curl == nullptr) throw HttpError("cannot start an HTTP request");
  return *curl;
}

struct Sink {
  std::string* body = nullptr;  // null: discard
  std::size_t maxBytes = 0;
};

// libcurl takes a returned count other than size * count as an error. With maxBytes 100 and 90
// bytes held, a chunk of 10 is kept and one of 11 is refused whole.
std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (sink->body == nullptr) return n;
  if (sink->body->size() + n > sink->maxBytes) return 0;  // curl then fails the transfer
  sink->body->append(data, n);
  return n;
}

// libcurl calls this while it waits as well as while it transfers; a non-zero
// answer aborts the transfer.
int AbortWhenCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const Core::Common::CancellationToken*>(user)->IsCancellationRequested() ? 1 : 0;
}

class Request {
 public:
  // curl_ is declared before handle_ and so is set first, which the EasyInit call relies on.
  Request() : curl_(Curl()), handle_(curl_.EasyInit()) {
    if (handle_ == nullptr) throw HttpError("cannot start an HTTP request");
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  ~Request() {
    if (headers_) curl_.SlistFreeAll(headers_);
    curl_.EasyCleanup(handle_);
  }

  // libcurl copies the URL but keeps the sink pointer, so the sink must live until Perform
  // returns.
  void Common(const std::string& url, std::chrono::milliseconds timeout, Sink* sink) {
    curl_.EasySetopt(handle_, CURLOPT_URL, url.c_str());
    curl_.EasySetopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_.EasySetopt(handle_, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which do not suit a program with several
    // threads.
    curl_.EasySetopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_.EasySetopt(handle_, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // The total limit includes connecting. The casts matter: EasySetopt is variadic and converts
    // nothing, and these options read a long. To libcurl 0 means no total limit.
    curl_.EasySetopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_.EasySetopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_.EasySetopt(handle_, CURLOPT_WRITEFUNCTION, &Write);
    curl_.EasySetopt(handle_, CURLOPT_WRITEDATA, sink);
  }

  void AddHeader(const std::string& line) {
    // A failed append returns null and leaves the old list intact, so headers_ changes only on
    // success and the destructor can still free it.
    curl_slist* grown = curl_.SlistAppend(headers_, line.c_str());
    if (grown == nullptr) throw HttpError("cannot build an HTTP request");
    headers_ = grown;
  }

  // `cancellation` must outlive the call.
  void CancelWith(const Core::Common::CancellationToken& cancellation) {
    cancellation_ = &cancellation;
    curl_.EasySetopt(handle_, CURLOPT_XFERINFOFUNCTION, &AbortWhenCancelled);
    curl_.EasySetopt(handle_, CURLOPT_XFERINFODATA, const_cast<Core::Common::CancellationToken*>(&cancellation));
    // Progress calls are off by default; without this the callback would not run.
    curl_.EasySetopt(handle_, CURLOPT_NOPROGRESS, 0L);
  }

  HttpResponse Perform() {
    // A token cancelled beforehand ends the request before a connection is made.
    if (cancellation_) cancellation_->ThrowIfCancellationRequested();
    // libcurl does not copy the list, so it is freed only in the destructor, after the transfer.
    if (headers_) curl_.EasySetopt(handle_, CURLOPT_HTTPHEADER, headers_);
    const CURLcode rc = curl_.EasyPerform(handle_);
    if (rc == CURLE_ABORTED_BY_CALLBACK && cancellation_) throw Core::Common::OperationCancelled();
    if (rc != CURLE_OK) throw HttpError(curl_.EasyStrerror(rc));
    HttpResponse response;
    curl_.EasyGetinfo(handle_, CURLINFO_RESPONSE_CODE, &response.Status);
    return response;
  }

  // Sets an option of this request.
  template <typename Value>
  void Set(CURLoption option, Value value) {
    curl_.EasySetopt(handle_, option, value);
  }

 private:
  const CurlLibrary& curl_;
  CURL* handle_;
  curl_slist* headers_ = nullptr;
  const Core::Common::CancellationToken* cancellation_ = nullptr;
};

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient() { PrepareNetworkForBackgroundUse(); }

  HttpResponse Post(const HttpRequest& request) override {
    Request curl;
    Sink sink;
    curl.Common(request.Url, request.Timeout, &sink);
    curl.Set(CURLOPT_POST, 1L);
    // The body is not copied either, so it must stay unchanged until Perform returns. The explicit
    // size lets it hold zero bytes.
    curl.Set(CURLOPT_POSTFIELDS, request.Body.data());
    curl.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    if (!request.ContentType.empty()) curl.AddHeader("Content-Type: " + request.ContentType);
    // curl would otherwise wait for a "100 Continue" before larger bodies.
    curl.AddHeader("Expect:");
    for (const auto& [name, value] : request.Headers) curl.AddHeader(name + ": " + value);
    return curl.Perform();
  }

  HttpResponse Get(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes,
                   const Core::Common::CancellationToken& cancellation) override {
    Request curl;
    std::string body;
    Sink sink{&body, maxBytes};
    curl.Common(url, timeout, &sink);
    curl.Set(CURLOPT_HTTPGET, 1L);
    // A token that can never be cancelled costs nothing: no progress calls.
    if (cancellation.CanBeCancelled()) curl.CancelWith(cancellation);
    HttpResponse response = curl.Perform();
    // Reached only after a complete transfer; when Perform throws, the partial body is dropped.
    response.Body = std::move(body);
    return response;
  }
};

}  // namespace

// OpenSSL heeds this flag only in the call that first initialises it, so the CurlHttpClient
// constructor makes the call ahead of its requests.
void PrepareNetworkForBackgroundUse() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

std::shared_ptr<HttpClient> SharedHttpClient() {
  static const std::shared_ptr<HttpClient> client = std::make_shared<CurlHttpClient>();
  return client;
}

}  // namespace Ruvex::UseCase::Platform
