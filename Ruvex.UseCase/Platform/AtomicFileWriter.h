#pragma once
// A file that appears under its name only when it is complete: written without
// a name in the same folder, flushed to the disk and then put in place of the
// target at once, so an interrupted write leaves the old file (or none) and
// never a truncated one, and a process killed while writing leaves nothing.

#include <string>
#include <string_view>

#include "Ruvex.Core/Common/Platform/UnnamedFile.h"

namespace Ruvex::UseCase::Platform {

class AtomicFileWriter {
 public:
  // Starts the file with `mode`; throws std::system_error.
  AtomicFileWriter(std::string target, unsigned mode) : file_(std::move(target), mode) {}
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Throws std::system_error.
  void Write(std::string_view bytes) { file_.Write(bytes.data(), bytes.size()); }
  // Starts writing the bytes so far to the disk, without waiting.
  void StartWriteback() noexcept { file_.StartWriteback(); }
  // Flushes, closes and puts the file in place of the target; throws
  // std::system_error. Without it the file is dropped.
  void Commit() { file_.ReplaceAs(); }

 private:
  Core::Common::Platform::UnnamedFile file_;
};

}  // namespace Ruvex::UseCase::Platform
