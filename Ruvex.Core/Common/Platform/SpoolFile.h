#pragma once
// An unnamed temporary file that holds what a long run would otherwise keep in
// memory until its end: text goes in as the run goes on and is read back once,
// in order. The file lives in a given folder, is readable by this process
// only and vanishes with its owner, even when the process dies.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Ruvex::Core::Common::Platform {

class SpoolFile {
 public:
  // Throws std::system_error (with `what`) when the file cannot be made.
  SpoolFile(const std::string& folder, const char* what);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Buffered; a full buffer goes to the file. Throws std::system_error.
  void Append(std::string_view text);
  void Flush();
  // Drops every byte appended, for the file to be filled again.
  void Clear();
  // Bytes appended so far, written or waiting.
  std::uint64_t Size() const noexcept { return written_ + pending_.size(); }
  // Every byte appended, in order, in pieces. Throws std::system_error.
  void ForEachChunk(const std::function<void(std::string_view)>& visit);

  // A descriptor of a new unnamed file in `folder` (mode 0600); where the
  // file system has no unnamed files, a named one removed at once.
  static int OpenUnnamed(const std::string& folder, const char* what);

 private:
  int fd_ = -1;
  const char* what_;
  std::string pending_;
  std::uint64_t written_ = 0;
};

}  // namespace Ruvex::Core::Common::Platform
