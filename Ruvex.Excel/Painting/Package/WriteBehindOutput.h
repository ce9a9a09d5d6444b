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
  void Take(std::string& buffer, std::size_t used) override;
  void Finish();

 private:
  static constexpr std::size_t kBlock = 1 << 18;
  static constexpr std::size_t kBlocks = 4;

  // The first `Used` bytes of `Bytes` are to be written; a block keeps its
  // size when it is reused, so that it is not zeroed again.
  struct Block {
    std::string Bytes;
    std::size_t Used = 0;
  };

  void Push(Block block);
  void PushPending();
  // A block written out before (of any size), or a new empty one.
  std::string Spare();
  void Drain();
  void Stop();

  Sink sink_;
  std::string pending_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> blocks_;
  std::vector<std::string> spare_;  // blocks written out, reused by the next ones
  bool closing_ = false;
  bool abandoned_ = false;
  bool finished_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace Ruvex::Excel
