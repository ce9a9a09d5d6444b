/*
 * Buffers stream output and writes it to a file descriptor, which it neither opens nor closes,
 * when the buffer fills, on a flush and on destruction.
 */
#include "ruvex/FdWriter.h"

#include <unistd.h>

#include <cerrno>

namespace Ruvex::Cli {

// A size of 0 becomes 1, because overflow stores one character right after flushing.
FdStreamBuf::FdStreamBuf(int fd, std::size_t bufferSize) : fd_(fd), buffer_(bufferSize == 0 ? 1 : bufferSize) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FdStreamBuf::~FdStreamBuf() { FlushBuffer(); }

bool FdStreamBuf::FlushBuffer() {
  const char* data = pbase();
  std::size_t left = static_cast<std::size_t>(pptr() - pbase());
  bool ok = true;
  while (left > 0) {
    const auto written = ::write(fd_, data, left);
    if (written < 0) {
      // A signal stopped the call before a byte was written, so the same data is tried again.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return ok;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type ch) {
  if (!FlushBuffer()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

int FdStreamBuf::sync() { return FlushBuffer() ? 0 : -1; }

}  // namespace Ruvex::Cli
