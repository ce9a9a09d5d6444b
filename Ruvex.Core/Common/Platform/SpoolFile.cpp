/*
 * Gathers appended text in memory, moves it to a nameless temporary file once 64 KiB has built up,
 * and reads it back in order. Writes and reads both pass explicit offsets, with written_ as the
 * end of the file's contents, so the descriptor's own position plays no part. Reading back flushes
 * first, so callers need no Flush before it.
 */
#include "Ruvex.Core/Common/Platform/SpoolFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Ruvex::Core::Common::Platform {

namespace {

constexpr std::size_t kSpoolFileChunk = 1 << 16;

[[noreturn]] void ThrowSpoolFileError(const char* what) {
  throw std::system_error(errno ? errno : EIO, std::generic_category(), what);
}

}  // namespace

int SpoolFile::OpenUnnamed(const std::string& folder, const char* what) {
  const std::string where = folder.empty() ? std::string(".") : folder;
  int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // File systems without unnamed files: a named one, removed at once.
  std::string name = where + "/.ruvex-spool-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) ThrowSpoolFileError(what);
  ::unlink(name.c_str());
  return fd;
}

SpoolFile::SpoolFile(const std::string& folder, const char* what) : fd_(OpenUnnamed(folder, what)), what_(what) {}

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) ::close(fd_);
}

void SpoolFile::Append(std::string_view text) {
  pending_ += text;
  if (pending_.size() >= kSpoolFileChunk) Flush();
}

// written_ and pending_ change only once the whole buffer is out, so after a failed write the next
// Flush repeats the same bytes at the same offset.
void SpoolFile::Flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t w =
        ::pwrite(fd_, pending_.data() + done, pending_.size() - done, static_cast<off_t>(written_ + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ThrowSpoolFileError(what_);
    done += static_cast<std::size_t>(w);
  }
  written_ += done;
  pending_.clear();
}

void SpoolFile::Clear() {
  pending_.clear();
  if (written_ != 0 && ::ftruncate(fd_, 0) != 0) ThrowSpoolFileError(what_);
  written_ = 0;
}

void SpoolFile::ForEachChunk(const std::function<void(std::string_view)>& visit) {
  Flush();
  std::string buffer(kSpoolFileChunk, '\0');
  std::uint64_t offset = 0;
  while (offset < written_) {
    const ssize_t r = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    // Zero bytes before written_ is reached means the file is shorter than what was written, so it
    // counts as an error.
    if (r <= 0) ThrowSpoolFileError(what_);
    offset += static_cast<std::uint64_t>(r);
    // The view points into the reused buffer and holds only during the call.
    visit(std::string_view(buffer.data(), static_cast<std::size_t>(r)));
  }
}

}  // namespace Ruvex::Core::Common::Platform
