#pragma once
// Where a ZipWriter puts its bytes: append-only sinks. TemporaryFileSink builds
// the archive under a hidden temporary name in the destination folder and moves
// it onto the destination only when asked to, never overwriting an existing
// file; a sink dropped before that leaves nothing behind.

#include <cstdint>
#include <string>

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
  // Creates "." followed by a random name in `folder`, readable and writable by
  // the owner only. Failures raise std::system_error.
  explicit TemporaryFileSink(const std::string& folder);
  ~TemporaryFileSink() override;
  TemporaryFileSink(const TemporaryFileSink&) = delete;
  TemporaryFileSink& operator=(const TemporaryFileSink&) = delete;

  void Write(const void* data, std::size_t n) override;
  const std::string& TemporaryPath() const noexcept { return path_; }

  // Flushes to disk and moves the file onto `destination`, which must not exist
  // (std::system_error with EEXIST otherwise; the temporary file is then removed
  // when the sink is destroyed).
  void Commit(const std::string& destination);

 private:
  int fd_ = -1;
  std::string path_;
  bool committed_ = false;
};

}  // namespace Ruvex::Excel::Formats
