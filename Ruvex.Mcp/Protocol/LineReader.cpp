/*
 * Cuts a descriptor's bytes into lines with a bounded buffer. Next searches what is buffered and
 * calls Fill for more; Fill waits in short polls and reports the end of input through ended_, so
 * that Next can still hand out an unfinished last line.
 */
#include "Ruvex.Mcp/Protocol/LineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace Ruvex::Mcp {

namespace {

constexpr int PollMillis = 100;
constexpr std::size_t ReadBytes = 64 * 1024;

}  // namespace

LineReader::Status LineReader::Next(std::string& line, const std::function<bool()>& stop) {
  for (;;) {
    // Earlier bytes were searched already; only the newly read ones are looked at.
    const std::size_t end = buffer_.find('\n', scanned_);
    if (end != std::string::npos) {
      // With a limit of 10, a line feed at index 10 is accepted and one at 11 is not; a carriage
      // return counts.
      const bool tooLong = discarding_ || end > maxLineBytes_;
      if (!tooLong) {
        line.assign(buffer_, 0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
      }
      buffer_.erase(0, end + 1);
      scanned_ = 0;
      discarding_ = false;
      return tooLong ? Status::TooLong : Status::Line;
    }
    scanned_ = buffer_.size();
    if (buffer_.size() > maxLineBytes_) {
      // Keep nothing of an overlong line; its end is still to come.
      discarding_ = true;
      buffer_.clear();
      scanned_ = 0;
    }
    if (ended_) {
      if (discarding_) {
        discarding_ = false;
        return Status::TooLong;
      }
      if (buffer_.empty()) return Status::End;
      line = std::move(buffer_);
      // A moved-from string has no certain content, and the next call must find it empty.
      buffer_.clear();
      scanned_ = 0;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return Status::Line;
    }
    if (!Fill(stop)) return Status::End;
  }
}

bool LineReader::Fill(const std::function<bool()>& stop) {
  for (;;) {
    // False is returned only here; a closed or failed input returns true with ended_ set.
    if (stop && stop()) return false;
    pollfd descriptor{fd_, POLLIN, 0};
    const int ready = ::poll(&descriptor, 1, PollMillis);
    if (ready < 0) {
      if (errno == EINTR) continue;
      ended_ = true;
      return true;
    }
    if (ready == 0) continue;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + ReadBytes);
    const ssize_t got = ::read(fd_, buffer_.data() + old, ReadBytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      buffer_.resize(old);
      continue;
    }
    buffer_.resize(old + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got <= 0) ended_ = true;
    return true;
  }
}

}  // namespace Ruvex::Mcp
