#pragma once
// Hands the bytes written to it to a sink on a thread of its own, so that
// compressing a large part overlaps with producing it. Holds at most a few
// blocks at a time. Finish waits for the sink and raises its failure, if any;
// dropping the output unfinished abandons what is still queued. Blocks are
// reused, so a long part costs no fresh memory per block.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Ruvex.Excel/Formats/XmlStreamWriter.h"

namespace Ruvex::Excel {

class WriteBehindOutput final : public Formats::XmlOutput {
 public:
  using Sink = std::function<void(const char* data, std::size_t n)>;

  explicit WriteBehindOutput(Sink sink);
  ~WriteBehindOutput() override;
  WriteBehindOutput(const WriteBehindOutput&) = delete;
  WriteBehindOutput& operator=(const WriteBehindOutput&) = delete;

  void Write(const char* data, std::size_t n) override;
  void Take(std::string& buffer) override;
  void Finish();

 private:
  static constexpr std::size_t kBlock = 1 << 18;
  static constexpr std::size_t kBlocks = 4;

  void Push(std::string block);
  // An emptied block written out before, or a new one.
  std::string Spare();
  void Drain();
  void Stop();

  Sink sink_;
  std::string pending_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> blocks_;
  std::vector<std::string> spare_;  // blocks written out, reused by the next ones
  bool closing_ = false;
  bool abandoned_ = false;
  bool finished_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace Ruvex::Excel
