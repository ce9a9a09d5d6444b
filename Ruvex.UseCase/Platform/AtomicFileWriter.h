#pragma once
// A file that appears under its name only when it is complete: written under a
// temporary name in the same folder, flushed to the disk and then renamed over
// the target, so an interrupted write leaves the old file (or none) and never
// a truncated one. The temporary name starts with "." and ends with ".tmp", so
// it is never taken for the file it replaces.

#include <string>
#include <string_view>

namespace Ruvex::UseCase::Platform {

class AtomicFileWriter {
 public:
  // Creates the temporary file with `mode`; throws std::system_error.
  AtomicFileWriter(std::string target, unsigned mode);
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Throws std::system_error.
  void Write(std::string_view bytes);
  // Flushes, closes and renames over the target; throws std::system_error.
  void Commit();

  const std::string& TemporaryPath() const { return temporary_; }

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace Ruvex::UseCase::Platform
