#pragma once
// Helpers of the application-service tests: a private temporary folder, a
// scoped environment variable, and the local capture server.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Ruvex::UseCase::Testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// tests/capture_server.py on 127.0.0.1, ended when this object goes.
class CaptureServer {
 public:
  // `mark`: in mode "hang", the file whose presence the server notes when a client drops
  // its unanswered request.
  explicit CaptureServer(const std::string& mode = "answer", const std::string& mark = "");
  ~CaptureServer();
  CaptureServer(const CaptureServer&) = delete;
  CaptureServer& operator=(const CaptureServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path) const;
  // Waits until `count` requests have arrived in all, at most `limit`; returns all received.
  std::vector<nlohmann::json> WaitForRequests(std::size_t count, std::chrono::milliseconds limit);

 private:
  bool ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  int port_ = 0;
  std::string pending_;
  std::vector<nlohmann::json> requests_;
};

}  // namespace Ruvex::UseCase::Testing
