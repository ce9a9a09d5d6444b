/*
 * Builds a file in its destination's folder and gives it the final name only after its contents
 * are flushed. The constructor opens the file, Write appends to it, and LinkAs or ReplaceAs then
 * flushes, names, closes and syncs the folder, after which Write throws. An empty hidden_ means
 * the file has no name yet, and named_ tells Dispose that there is no temporary name left to
 * remove. Working in the destination's own folder matters because links and renames cannot cross
 * file systems.
 */
#include "Ruvex.Core/Common/Platform/UnnamedFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "Ruvex.Core/Common/Platform/SecureRandom.h"

namespace Ruvex::Core::Common::Platform {

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// "." followed by a random name and ".tmp", in the folder of `path`.
std::string HiddenNameBeside(const std::string& path) {
  constexpr std::string_view letters = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::array<std::byte, 16> bytes{};
  FillSecureRandom(bytes);
  std::string name = FolderOf(path) + "/.";
  // Each byte picks one of 36 characters: 200 % 36 = 20 gives 'k'.
  for (const std::byte b : bytes) name += letters[std::to_integer<unsigned>(b) % letters.size()];
  return name + ".tmp";
}

// Syncing a file does not cover its entry in the folder, so the folder is synced too. Errors are
// ignored because the file already has its name by then.
void SyncFolderOf(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

UnnamedFile::UnnamedFile(std::string destination, unsigned mode) : destination_(std::move(destination)) {
  fd_ = ::open(FolderOf(destination_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd_ < 0) {
    // EISDIR and EOPNOTSUPP: kernels and file systems without unnamed files.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail("cannot create");
    // O_EXCL refuses a name that exists, so only EEXIST leads to another random name, up to eight
    // in all.
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
      hidden_ = HiddenNameBeside(destination_);
      fd_ = ::open(hidden_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
      if (fd_ < 0 && errno != EEXIST) Fail("cannot create");
    }
    if (fd_ < 0) Fail("cannot create");
  }
  // The umask must not change what the caller asked for.
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
    // Dispose may overwrite errno, so it is saved first. The call is needed because no destructor
    // runs for an object whose constructor throws.
    const int error = errno;
    Dispose();
    throw std::system_error(error, std::generic_category(), "cannot create " + destination_);
  }
}

UnnamedFile::~UnnamedFile() { Dispose(); }

void UnnamedFile::Dispose() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!named_ && !hidden_.empty()) ::unlink(hidden_.c_str());
}

void UnnamedFile::Fail(const char* what) const {
  const int error = errno ? errno : EIO;
  throw std::system_error(error, std::generic_category(), std::string(what) + " " + destination_);
}

void UnnamedFile::Write(const void* data, std::size_t n) {
  if (fd_ < 0) throw std::logic_error("the file is already named");
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = ::write(fd_, p, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write");
    }
    // A write may take fewer bytes than asked, so the loop goes on with the rest.
    p += put;
    n -= static_cast<std::size_t>(put);
  }
}

void UnnamedFile::StartWriteback() noexcept {
  // Only a hint: where it fails, the flush does all the work as before.
  if (fd_ >= 0) (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void UnnamedFile::Flush() {
  if (fd_ < 0) throw std::logic_error("the file is already named");
  if (::fsync(fd_) != 0) Fail("cannot write");
}

// Gives the unnamed file the name `name`, which must not exist.
void UnnamedFile::Link(const std::string& name) const {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  // The /proc entry is a symbolic link to the open file, hence AT_SYMLINK_FOLLOW. linkat never
  // replaces an existing name.
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
  // Without /proc: the descriptor itself (needs a capability many lack).
  if (errno == ENOENT && ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return;
  throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot move onto " + name);
}

void UnnamedFile::LinkAs() {
  Flush();
  if (hidden_.empty()) {
    Link(destination_);
  } else if (::renameat2(AT_FDCWD, hidden_.c_str(), AT_FDCWD, destination_.c_str(), RENAME_NOREPLACE) != 0) {
    // These errors mean that RENAME_NOREPLACE is not supported here. link also refuses an existing
    // destination, so that promise still holds.
    if (errno != EINVAL && errno != ENOSYS) Fail("cannot move onto");
    if (::link(hidden_.c_str(), destination_.c_str()) != 0) Fail("cannot move onto");
    ::unlink(hidden_.c_str());
  }
  // Set before the close, so that a failing close does not make Dispose unlink anything; fd_ is
  // reset first so that the descriptor is not closed twice.
  named_ = true;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("cannot write");
  SyncFolderOf(destination_);
}

void UnnamedFile::ReplaceAs() {
  Flush();
  if (hidden_.empty()) {
    // Named for an instant only, then moved over the destination.
    for (int attempt = 0;; ++attempt) {
      hidden_ = HiddenNameBeside(destination_);
      try {
        Link(hidden_);
        break;
      } catch (const std::system_error& e) {
        // Only a name collision is retried, and attempt 7 is the eighth try. Clearing hidden_
        // keeps Dispose from removing a file that this object did not create.
        if (e.code() != std::errc::file_exists || attempt == 7) {
          hidden_.clear();
          throw std::system_error(e.code(), "cannot replace " + destination_);
        }
      }
    }
  }
  // If the rename fails, named_ is still false and Dispose removes the hidden name.
  if (::rename(hidden_.c_str(), destination_.c_str()) != 0) Fail("cannot replace");
  named_ = true;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("cannot write");
  SyncFolderOf(destination_);
}

}  // namespace Ruvex::Core::Common::Platform
