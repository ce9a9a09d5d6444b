#pragma once
// Where a ZipWriter puts its bytes: append-only sinks. TemporaryFileSink builds
// the archive as a file without a name in the destination folder and names it
// only when asked to, never overwriting an existing file; a sink dropped
// before that, or a process killed while writing, leaves nothing behind.

#include <cstdint>
#include <string>

#include "Ruvex.Core/Common/Platform/UnnamedFile.h"

namespace Ruvex::Excel::Formats {

class ZipSink {
 public:
  virtual ~ZipSink() = default;
  virtual void Write(const void* data, std::size_t n) = 0;
};

class StringSink final : public ZipSink {
 public:
  void Write(const void* data, std::size_t n) override { bytes_.append(static_cast<const char*>(data), n); }
  const std::string& Bytes() const noexcept { return bytes_; }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class TemporaryFileSink final : public ZipSink {
 public:
  // Starts the file that is to become `destination`: without a name in its
  // folder, readable and writable by the owner only. Failures raise
  // std::system_error naming `destination`.
  explicit TemporaryFileSink(std::string destination);

  void Write(const void* data, std::size_t n) override { file_.Write(data, n); }

  // Flushes to disk and names the file `destination`, which must not exist
  // (std::system_error with EEXIST otherwise; the file is then dropped with
  // the sink).
  void Commit() { file_.LinkAs(); }

 private:
  Core::Common::Platform::UnnamedFile file_;
};

}  // namespace Ruvex::Excel::Formats
