#include "Ruvex.Excel/Formats/ZipSink.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace Ruvex::Excel::Formats {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

std::string RandomName() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, sizeof(kAlphabet) - 2);
  std::string name = ".";
  for (int i = 0; i < 16; ++i) name += kAlphabet[pick(device)];
  return name + ".tmp";
}

// Moves without ever replacing an existing destination.
void MoveNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) ThrowErrno("cannot move onto " + to);
  if (::link(from.c_str(), to.c_str()) != 0) ThrowErrno("cannot move onto " + to);
  ::unlink(from.c_str());
}

}  // namespace

TemporaryFileSink::TemporaryFileSink(const std::string& folder) {
  std::string base = folder.empty() ? "." : folder;
  if (base.back() != '/') base += '/';
  for (int attempt = 0; attempt < 16; ++attempt) {
    path_ = base + RandomName();
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    if (errno != EEXIST) ThrowErrno("cannot create a temporary file in " + base);
  }
  ThrowErrno("cannot create a temporary file in " + base);
}

TemporaryFileSink::~TemporaryFileSink() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
}

void TemporaryFileSink::Write(const void* data, std::size_t n) {
  if (fd_ < 0) throw std::logic_error("temporary file already committed");
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t put = ::write(fd_, p, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot write " + path_);
    }
    p += put;
    n -= static_cast<std::size_t>(put);
  }
}

void TemporaryFileSink::Commit(const std::string& destination) {
  if (fd_ < 0) throw std::logic_error("temporary file already committed");
  if (::fsync(fd_) != 0) ThrowErrno("cannot flush " + path_);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) ThrowErrno("cannot close " + path_);
  MoveNoReplace(path_, destination);
  committed_ = true;
}

}  // namespace Ruvex::Excel::Formats
