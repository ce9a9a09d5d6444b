#pragma once
// Helpers of the desktop tests: the text language for one test, a private
// temporary folder, and a local HTTP server on 127.0.0.1 that answers every
// request with one canned reply, or accepts connections and never answers.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace Ruvex::Gui::Testing {

class ScopedLanguage {
 public:
  explicit ScopedLanguage(std::string_view language);
  ~ScopedLanguage();
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  std::string previous_;
};

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

class LocalHttpServer {
 public:
  struct Reply {
    int Status = 200;
    std::string ContentType = "application/json";
    std::string Body;
  };

  // Answers every request with `reply`.
  explicit LocalHttpServer(Reply reply);
  // Takes connections into its backlog and never reads or answers them.
  static LocalHttpServer Silent();
  ~LocalHttpServer();
  LocalHttpServer(LocalHttpServer&& other) noexcept;
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  std::string Url(std::string_view path) const;
  int Requests() const { return requests_->load(); }
  // A silent server's: blocks until a client has connected, then holds that
  // connection open, still never reading or answering it.
  void AwaitConnection();

 private:
  LocalHttpServer() = default;
  void Listen();
  void Serve(Reply reply);

  int socket_ = -1;
  int held_ = -1;
  int port_ = 0;
  std::shared_ptr<std::atomic<int>> requests_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

// tls_server.py: HTTPS on 127.0.0.1 with a self-signed certificate; ended with this object.
class TlsManifestServer {
 public:
  TlsManifestServer();
  ~TlsManifestServer();
  TlsManifestServer(const TlsManifestServer&) = delete;
  TlsManifestServer& operator=(const TlsManifestServer&) = delete;
  std::string Url(std::string_view path) const;

 private:
  int pid_ = -1;
  int toChild_ = -1;
  int port_ = 0;
};

}  // namespace Ruvex::Gui::Testing
