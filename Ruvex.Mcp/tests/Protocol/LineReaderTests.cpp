// Splitting the input into lines, with overlong lines skipped whole.

#include <gtest/gtest.h>
#include <unistd.h>

#include "Ruvex.Mcp/Protocol/LineReader.h"

namespace Ruvex::Mcp {
namespace {

TEST(LineReader, LinesOverlongLinesAndALastLineWithoutFeed) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Short enough for the pipe's buffer, so it can be written before anyone reads. Closing the
  // write end then gives the reader its end of input after "last".
  const std::string input = "a\r\nbb\n" + std::string(40, 'x') + "\n\nlast";
  ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);

  LineReader reader(fds[0], 10);
  std::string line;
  const auto next = [&] { return reader.Next(line, {}); };
  ASSERT_EQ(next(), LineReader::Status::Line);
  EXPECT_EQ(line, "a");
  ASSERT_EQ(next(), LineReader::Status::Line);
  EXPECT_EQ(line, "bb");
  // The 40 characters exceed the limit of 10. The line is consumed up to its feed, so the next
  // result is the empty line, not a remainder.
  EXPECT_EQ(next(), LineReader::Status::TooLong);
  ASSERT_EQ(next(), LineReader::Status::Line);
  EXPECT_EQ(line, "");
  ASSERT_EQ(next(), LineReader::Status::Line);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(next(), LineReader::Status::End);
  ::close(fds[0]);
}

TEST(LineReader, StopsWhenAskedThoughTheInputStaysOpen) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  LineReader reader(fds[0], 100);
  std::string line;
  // Nothing was written and the write end is still open, so a plain read would block forever; only
  // the stop check can end this.
  EXPECT_EQ(reader.Next(line, [] { return true; }), LineReader::Status::End);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace Ruvex::Mcp
