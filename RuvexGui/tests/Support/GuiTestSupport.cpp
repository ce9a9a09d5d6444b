/*
 * Gives tests resources that their destructors take back: a text language, a folder, an HTTP
 * server and an HTTPS server in a child process. The canned HTTP server listens before its thread
 * starts, so the port is known once the constructor returns; the thread then answers and counts
 * until the destructor stops and joins it. The silent one has the same listening socket but no
 * thread, and the test itself takes the client with AwaitConnection. The TLS server's child
 * reports its port as the first line of its standard output.
 */
#include "RuvexGui/tests/Support/GuiTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "Ruvex.Localization/Loc.h"

extern char** environ;

namespace Ruvex::Gui::Testing {

// The language in force is read before it is replaced, so nested scopes unwind to what each of
// them found.
ScopedLanguage::ScopedLanguage(std::string_view language) : previous_(Localization::Loc::Language()) {
  Localization::Loc::SetLanguage(language);
}

ScopedLanguage::~ScopedLanguage() { Localization::Loc::SetLanguage(previous_); }

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ruvex-gui-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's in place, which is why the pattern is a
  // writable string and afterwards holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code a failed deletion is dropped; an exception leaving a destructor would end
  // the test run.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

LocalHttpServer::LocalHttpServer(Reply reply) {
  Listen();
  // The thread keeps `this`, so a serving object has to stay at its address until the destructor
  // has joined the thread.
  thread_ = std::thread([this, reply = std::move(reply)] { Serve(reply); });
}

LocalHttpServer LocalHttpServer::Silent() {
  // The kernel completes connections into the backlog by itself, so a client connects successfully
  // and then waits for an answer.
  LocalHttpServer server;
  server.Listen();
  return server;
}

LocalHttpServer::LocalHttpServer(LocalHttpServer&& other) noexcept
    : socket_(other.socket_), held_(other.held_), port_(other.port_), requests_(other.requests_), stop_(other.stop_) {
  // Only a silent server (no serving thread) is ever moved.
  other.socket_ = -1;
  // With both descriptors at -1 the source's destructor closes nothing. The shared counters are
  // copied, not moved, because that destructor still writes through stop_.
  other.held_ = -1;
}

void LocalHttpServer::AwaitConnection() {
  // The bound only keeps a broken client from hanging the test run.
  pollfd ready{socket_, POLLIN, 0};
  // poll gives 0 after 60 seconds without a client and -1 on an error; both end the wait with an
  // exception.
  if (::poll(&ready, 1, 60000) <= 0) throw std::runtime_error("no client connected to the silent server");
  held_ = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
  if (held_ < 0) throw std::runtime_error("accept failed");
}

void LocalHttpServer::Listen() {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, so parallel test runs do not collide; getsockname
  // below reads back which one it was.
  address.sin_port = 0;
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket_, 16) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  socklen_t length = sizeof address;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

void LocalHttpServer::Serve(Reply reply) {
  while (!stop_->load()) {
    pollfd ready{socket_, POLLIN, 0};
    // The wait is cut into 50 ms pieces so that an idle thread soon sees the stop flag.
    if (::poll(&ready, 1, 50) <= 0) continue;
    const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::string request;
    char buffer[4096];
    // A request counts as read at the blank line that ends its headers, which may arrive over
    // several reads. A body is not waited for.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    // Counted before the answer goes out, so a client that has its reply already finds itself in
    // Requests().
    ++*requests_;
    const std::string answer =
        "HTTP/1.1 " + std::to_string(reply.Status) + " Canned\r\nContent-Type: " + reply.ContentType +
        "\r\nContent-Length: " + std::to_string(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" + reply.Body;
    std::size_t sent = 0;
    // write may take only part of the answer, so the rest is sent from where it stopped.
    while (sent < answer.size()) {
      const ssize_t n = ::write(client, answer.data() + sent, answer.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(client);
  }
}

LocalHttpServer::~LocalHttpServer() {
  // Stop, join, then close: the thread polls socket_ until it ends, and a descriptor closed
  // earlier could be reused by something else meanwhile.
  stop_->store(true);
  if (thread_.joinable()) thread_.join();
  if (held_ >= 0) ::close(held_);
  if (socket_ >= 0) ::close(socket_);
}

std::string LocalHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

TlsManifestServer::TlsManifestServer() {
  int in[2], out[2];
  // Close-on-exec keeps the four pipe ends out of the child. The copies made by dup2 below do not
  // carry the flag, so the child gets just its standard input and output.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Debian's interpreter, whose ssl module scripts/setup provides.
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string script = std::string(RUVEX_GUI_TEST_DIR) + "/tls_server.py";
  std::vector<char*> argv = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, python.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  toChild_ = in[1];
  pid_ = pid;
  std::string line;
  char c;
  if (rc == 0) {
    // The 20 seconds apply to each byte, not to the whole line. End of file, when the child exits
    // early, also ends the loop.
    pollfd ready{out[0], POLLIN, 0};
    while (::poll(&ready, 1, 20000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  }
  ::close(out[0]);
  // A failed spawn and a child that reported nothing both leave the line empty and end here.
  if (line.empty()) throw std::runtime_error("the TLS test server did not start");
  port_ = std::stoi(line);
}

TlsManifestServer::~TlsManifestServer() {
  if (toChild_ >= 0) ::close(toChild_);
  // The check matters because kill with -1 would signal every process the user may signal. waitpid
  // then collects the child so that no zombie stays behind.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string TlsManifestServer::Url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace Ruvex::Gui::Testing
