/*
 * Writes to a hidden temporary file beside the target and renames it over the target on Commit.
 * Write may be called repeatedly before that; Commit comes last, because it gives up the
 * descriptor. If Commit is not reached or fails before the rename succeeds, the destructor removes
 * the temporary file and the target keeps its old content.
 */
#include "Ruvex.UseCase/Platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Ruvex.UseCase/Platform/SecureRandom.h"

namespace Ruvex::UseCase::Platform {

namespace {

// errno is read before anything else can change it.
[[noreturn]] void ThrowErrno(std::string_view what, const std::string& path) {
  const int error = errno;
  throw std::system_error(error, std::generic_category(), std::string(what) + path);
}

std::string RandomTag() {
  constexpr std::string_view letters = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::array<std::byte, 8> bytes{};
  FillSecureRandom(bytes);
  std::string tag;
  for (const std::byte b : bytes) tag += letters[std::to_integer<unsigned>(b) % letters.size()];
  return tag;
}

// Syncing the folder makes the rename itself durable. Failures are ignored because the new file is
// already in place by then.
void SyncFolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has an empty parent path, which means the current folder.
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target, unsigned mode) : target_(std::move(target)) {
  const std::filesystem::path path(target_);
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    // Staying in the target's folder keeps the rename within one file system. A target "a.json"
    // gives a name such as ".a.json.k3x90qzb.tmp".
    temporary_ = (path.parent_path() / ("." + path.filename().string() + "." + RandomTag() + ".tmp")).string();
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    // O_EXCL refuses a name already taken; only that case earns another try with a new tag, up to
    // eight in all.
    if (fd_ < 0 && errno != EEXIST) ThrowErrno("cannot create ", temporary_);
  }
  if (fd_ < 0) ThrowErrno("cannot create a temporary file next to ", target_);
  // The umask must not change what the caller asked for.
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
    // The error is saved before close and unlink can overwrite errno. Cleanup happens here because
    // the destructor does not run for a constructor that throws.
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    throw std::system_error(error, std::generic_category(), "cannot set the mode of " + temporary_);
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_.c_str());
}

void AtomicFileWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot write ", temporary_);
    }
    // write may accept only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void AtomicFileWriter::Commit() {
  // The content must be on disk before the rename, or a crash could leave the target's name on
  // incomplete data.
  if (::fsync(fd_) != 0) ThrowErrno("cannot flush ", temporary_);
  const int fd = fd_;
  // Cleared before close, so that the destructor does not close the same number again if close
  // reports an error.
  fd_ = -1;
  if (::close(fd) != 0) ThrowErrno("cannot close ", temporary_);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowErrno("cannot replace ", target_);
  committed_ = true;
  SyncFolderOf(target_);
}

}  // namespace Ruvex::UseCase::Platform
