// Runs a program where writing fails as on a full disk, for the tests of
// what a run does when its outputs do not fit:
//
//   LimitedRun --file-size-limit BYTES PROGRAM [ARGUMENT...]
//     runs PROGRAM with RLIMIT_FSIZE at BYTES (SIGXFSZ ignored), so that a
//     write past that size of any file fails with EFBIG;
//   LimitedRun --full-folder FOLDER LISTING PROGRAM [ARGUMENT...]
//     mounts a small tmpfs on FOLDER in a mount namespace of its own, fills
//     it to the last byte and runs PROGRAM there (writes fail with ENOSPC);
//     afterwards writes the paths left under FOLDER, one a line, to LISTING
//     (the filler left out), since nothing outside the namespace sees them.
//
// Exits with PROGRAM's exit code, 77 when the kernel refuses the namespace
// or the mount, 70 on any other failure of its own.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRefused = 77;
constexpr int kOwnFailure = 70;
constexpr const char* kFiller = ".filler";

[[noreturn]] void Exec(char** argv) {
  ::execv(argv[0], argv);
  std::perror("execv");
  std::_Exit(kOwnFailure);
}

bool WriteText(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// A mount namespace of our own: as root directly, else inside a user
// namespace that maps us to root.
bool EnterMountNamespace() {
  if (::unshare(CLONE_NEWNS) == 0) return true;
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  WriteText("/proc/self/setgroups", "deny");
  return WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// Writes until the file system has no byte left.
bool Fill(const std::string& folder) {
  const int fd = ::open((folder + "/" + kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const std::vector<char> block(4096, 'f');
  for (;;) {
    const ssize_t n = ::write(fd, block.data(), block.size());
    if (n > 0) continue;
    const bool full = n < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
  }
}

int Run(char** argv) {
  const pid_t child = ::fork();
  if (child < 0) return kOwnFailure;
  if (child == 0) Exec(argv);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return kOwnFailure;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int FullFolder(const std::string& folder, const std::string& listing, char** argv) {
  if (!EnterMountNamespace()) return kRefused;
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kRefused;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) return kRefused;
  if (!Fill(folder)) return kOwnFailure;
  const int code = Run(argv);
  std::ofstream out(listing);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = std::filesystem::relative(entry.path(), folder).string();
    if (path != kFiller) out << path << '\n';
  }
  return out ? code : kOwnFailure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--file-size-limit") == 0) {
    const rlim_t bytes = std::strtoull(argv[2], nullptr, 10);
    const rlimit limit{bytes, bytes};
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) return kOwnFailure;
    Exec(argv + 3);
  }
  if (argc >= 5 && std::strcmp(argv[1], "--full-folder") == 0) return FullFolder(argv[2], argv[3], argv + 4);
  std::fprintf(stderr,
               "usage: LimitedRun --file-size-limit BYTES PROGRAM... | --full-folder FOLDER LISTING PROGRAM...\n");
  return kOwnFailure;
}
