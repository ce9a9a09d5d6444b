#pragma once
// Reads a byte source ahead on a thread of its own, so that inflating a large
// part overlaps with parsing it. Holds at most a few blocks at a time; a
// failure of the source is raised by Read once the blocks before it are used.
// Blocks are reused, so a long part costs no fresh memory per block.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Ruvex.Excel/Formats/ByteSource.h"

namespace Ruvex::Excel {

class ReadAheadSource final : public Formats::ByteSource {
 public:
  explicit ReadAheadSource(Formats::ByteSource& source);
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  std::size_t Read(void* buffer, std::size_t n) override;

 private:
  static constexpr std::size_t kBlock = 1 << 18;
  static constexpr std::size_t kBlocks = 4;

  // The first `Used` bytes of `Bytes` were read; a block keeps its size when
  // it is reused, so that it is not zeroed again.
  struct Block {
    std::string Bytes;
    std::size_t Used = 0;
  };

  void Pump();

  Formats::ByteSource& source_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> blocks_;
  std::vector<std::string> spare_;  // blocks read out, reused by the next reads
  Block current_;
  std::size_t offset_ = 0;
  bool ended_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace Ruvex::Excel
