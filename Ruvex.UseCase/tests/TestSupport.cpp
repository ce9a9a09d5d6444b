/*
 * Gives tests surroundings that undo themselves: a private folder, an environment variable that is
 * put back, and a Python child process serving HTTP on the local machine. The server reports
 * through its standard output, one line at a time: first its port number, then one JSON text per
 * request. ReadLine cuts that stream into lines for both the constructor and WaitForRequests, and
 * bytes read too far wait in pending_ for the next call.
 */
#include "Ruvex.UseCase/tests/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace Ruvex::UseCase::Testing {

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X in the buffer itself, so pattern has to be writable and holds the
  // real folder name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "ruvex-usecase-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Undo read-only modes that a test left behind, so that removal can work.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored)) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, ignored);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // Copied before the change below, since setenv and unsetenv may invalidate the pointer from
  // getenv. old_ stays empty if the variable was unset, and the destructor then unsets it again.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    ::setenv(name_.c_str(), old_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

// A file that cannot be opened reads as an empty string, so a log that was never written looks
// like one without entries.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

CaptureServer::CaptureServer(const std::string& mode, const std::string& mark) {
  int in[2], out[2];
  // Close-on-exec keeps the parent's pipe ends out of the child; dup2 clears that flag on
  // descriptors 0 and 1, the two the child is meant to have.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string script = std::string(RUVEX_SOURCE_DIR) + "/Ruvex.UseCase/tests/capture_server.py";
  std::vector<char*> argv = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                             const_cast<char*>(mode.c_str()), const_cast<char*>(mark.c_str()), nullptr};
  const int rc = posix_spawnp(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  if (rc != 0) throw std::runtime_error("cannot start the capture server");
  std::string line;
  if (!ReadLine(line, std::chrono::steady_clock::now() + std::chrono::seconds(20)))
    throw std::runtime_error("the capture server did not start");
  port_ = std::stoi(line);
}

CaptureServer::~CaptureServer() {
  if (toChild_ >= 0) ::close(toChild_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (fromChild_ >= 0) ::close(fromChild_);
}

std::string CaptureServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool CaptureServer::ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Buffered text comes first, so a complete line is returned even past the deadline. If one
    // read brings two lines, the second is found here on the next call without polling.
    if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
      line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{fromChild_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

// requests_ is kept between calls, so count is a running total: with two requests already stored,
// waiting for three needs one more. Running out of time is no error; the list is then shorter than
// count.
std::vector<nlohmann::json> CaptureServer::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line;
  while (requests_.size() < count && ReadLine(line, deadline)) requests_.push_back(nlohmann::json::parse(line));
  return requests_;
}

}  // namespace Ruvex::UseCase::Testing
