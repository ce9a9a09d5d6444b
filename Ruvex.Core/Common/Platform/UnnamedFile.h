#pragma once
// A file that is built in its destination's folder without a name and gets
// one only when complete, so that a process killed while writing it (SIGKILL
// included) leaves nothing behind: painted copies, reports and session
// records are written this way. `LinkAs` names it where no file may exist yet;
// `ReplaceAs` puts it in place of a file at once. Where the file system has no
// unnamed files, a hidden named one ("." + random + ".tmp") stands in, removed
// when the file is dropped. Failures raise std::system_error naming the
// destination, never a temporary name.

#include <cstddef>
#include <string>

namespace Ruvex::Core::Common::Platform {

class UnnamedFile {
 public:
  // A new empty file beside `destination`, with exactly `mode`.
  UnnamedFile(std::string destination, unsigned mode);
  // Drops the file unless it was named.
  ~UnnamedFile();
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;

  void Write(const void* data, std::size_t n);
  // Asks the system to start writing what was written so far to the disk,
  // without waiting, so that the flush of LinkAs or ReplaceAs has less to wait for.
  void StartWriteback() noexcept;
  // Flushes the file to the disk and names it `destination`, which must not
  // exist (std::system_error with EEXIST otherwise).
  void LinkAs();
  // Flushes the file to the disk and puts it in place of `destination`.
  void ReplaceAs();

  const std::string& Destination() const noexcept { return destination_; }
  // True when the file has no name while it is written (the usual case).
  bool Unnamed() const noexcept { return hidden_.empty(); }

 private:
  [[noreturn]] void Fail(const char* what) const;
  void Flush();
  void Link(const std::string& name) const;
  void Dispose() noexcept;

  std::string destination_;
  std::string hidden_;  // the stand-in's name, when the file system needs one
  int fd_ = -1;
  bool named_ = false;
};

}  // namespace Ruvex::Core::Common::Platform
