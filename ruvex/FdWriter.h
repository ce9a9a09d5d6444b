#pragma once
// An output stream on a raw file descriptor, written as UTF-8 bytes as they
// come (no byte-order mark, no conversion).

#include <ostream>
#include <streambuf>
#include <vector>

namespace Ruvex::Cli {

class FdStreamBuf : public std::streambuf {
 public:
  FdStreamBuf(int fd, std::size_t bufferSize);
  ~FdStreamBuf() override;
  FdStreamBuf(const FdStreamBuf&) = delete;
  FdStreamBuf& operator=(const FdStreamBuf&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool FlushBuffer();

  int fd_;
  std::vector<char> buffer_;
};

}  // namespace Ruvex::Cli
