/*
 * Wraps POSIX file calls so that descriptors are closed on early returns too and interrupted reads
 * and writes resume. WriteNewFile followed by MoveReplacing replaces a file durably: the first
 * flushes the content, the second swaps the name and then flushes the folder. CreatePrivateFolders
 * is the one that throws by design; RemoveFile and SyncFolder drop their failures.
 */
#include "Ruvex.UseCase/Platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Ruvex::UseCase::Platform {

namespace {

// Owns one descriptor. Copying is barred because two owners would close the same number twice,
// perhaps after it was reused for another file.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Writers check this result, since some file systems report a failed write only at close.
  bool Close() {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

// A write may take fewer bytes than offered: when 4 of 10 are taken, the loop goes on with the
// last 6. After a failure, part of the data may already be in the file.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string ParentOf(const std::string& path) {
  std::string parent = std::filesystem::path(path).parent_path().string();
  // A bare name such as "a.txt" has an empty parent, which stands for the current folder.
  return parent.empty() ? "." : parent;
}

void SyncFolder(const std::string& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) ::fsync(fd.Get());
}

}  // namespace

FileRead ReadFile(const std::string& path, std::size_t maxBytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return {errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed, {}};
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {ReadStatus::Failed, {}};
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return {ReadStatus::TooLarge, {}};
  FileRead result{ReadStatus::Ok, {}};
  result.Bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {ReadStatus::Failed, {}};
    }
    if (n == 0) break;
    // The file may have grown since fstat, so the limit is tested again before each append;
    // exactly maxBytes still passes.
    if (result.Bytes.size() + static_cast<std::size_t>(n) > maxBytes) return {ReadStatus::TooLarge, {}};
    result.Bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return result;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, so a link whose target is gone still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool CreateFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  std::filesystem::path built;
  for (const auto& part : std::filesystem::path(path)) {
    built /= part;
    // "/a/b/" splits into "/", "a", "b" and an empty part; the first and last need no mkdir.
    if (part == "/" || part.empty()) continue;
    if (::mkdir(built.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  // EEXIST also comes from a plain file of that name, so the result is checked to be a folder.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CreatePrivateFolders(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  if (!CreateFolders(path, 0700)) {
    throw std::system_error(errno ? errno : EIO, std::generic_category(), "cannot create " + path);
  }
  // A umask that takes more than group and other bits off must not leave the
  // owner without access.
  ::chmod(path.c_str(), 0700);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, unsigned mode) {
  // Frees the name for O_EXCL; anything that takes it again before the open makes the open fail.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode)));
  if (!fd.Valid()) return false;
  // The process umask must not widen or narrow what the caller asked for.
  const bool ok = ::fchmod(fd.Get(), static_cast<mode_t>(mode)) == 0 && WriteAll(fd.Get(), bytes) &&
                  ::fsync(fd.Get()) == 0 && fd.Close();
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool MoveReplacing(const std::string& from, const std::string& to) {
  // rename cannot cross file systems; there it fails and both names stay as they were.
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  SyncFolder(ParentOf(to));
  return true;
}

bool AppendToFile(const std::string& path, std::string_view bytes, unsigned mode) {
  // Never through a link planted at the name, and never into a pipe or a
  // device (a pipe without a reader would block the append for ever).
  Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
               static_cast<mode_t>(mode)));
  // The type is read from the open descriptor, so the file tested is the file written even if the
  // name changes meanwhile.
  struct stat st {};
  return fd.Valid() && ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && WriteAll(fd.Get(), bytes) && fd.Close();
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace Ruvex::UseCase::Platform
