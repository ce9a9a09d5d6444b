#pragma once
// Splits the protocol's input stream into lines (one message per line; a
// carriage return before the line feed is dropped). A line longer than the
// limit is skipped whole and reported as such, so an endless line cannot
// exhaust memory. Waiting for input looks at a stop condition now and then,
// so the reader can be ended although the client keeps its end open.

#include <cstddef>
#include <functional>
#include <string>

namespace Ruvex::Mcp {

class LineReader {
 public:
  enum class Status { Line, TooLong, End };

  LineReader(int fd, std::size_t maxLineBytes) : fd_(fd), maxLineBytes_(maxLineBytes) {}

  // The next line into `line`; End when the input is closed (or fails) or `stop` returns true.
  // A last line without a line feed still counts.
  Status Next(std::string& line, const std::function<bool()>& stop);

 private:
  bool Fill(const std::function<bool()>& stop);

  int fd_;
  std::size_t maxLineBytes_;
  std::string buffer_;
  std::size_t scanned_ = 0;  // bytes of buffer_ known to hold no line feed
  bool discarding_ = false;  // inside a line that is over the limit
  bool ended_ = false;
};

}  // namespace Ruvex::Mcp
