#pragma once
// Deflates a long stream in fixed pieces on several threads, as one raw
// deflate stream: each piece is compressed on its own with the 32 KB of input
// before it as its dictionary, and every piece but the last ends on a byte
// boundary (a sync flush), so the pieces' outputs simply follow each other.
// The pieces are cut at fixed offsets and written in order, so the bytes
// depend only on the input, never on the processor count or on scheduling.
// Each piece is compressed by a PieceCompressor (ISA-L at the fastest level).
//
// Only a bounded number of pieces is held at a time. The output is handed on
// by the thread calling Write or Finish, which also deflates pieces itself
// whenever the oldest has not been started, and later ones while a helper
// has the oldest; a failed piece raises its failure there. The helper threads
// (a share of the processors, within the thread pool's limit of parallelism)
// are the deflater's own and end with it, so no thread outlives an entry: a
// process forked between entries loses nothing.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Formats/PieceCompressor.h"

namespace Ruvex::Excel::Formats {

class PieceDeflater {
 public:
  using Output = std::function<void(const unsigned char* data, std::size_t n)>;

  static constexpr std::size_t DefaultPieceSize = 1 << 19;
  static constexpr std::size_t MaxDictionary = 1 << 15;

  struct Options {
    int Level = -1;  // zlib's level, -1..9
    std::size_t PieceSize = DefaultPieceSize;
  };

  // Continues a raw deflate stream whose output so far ended on a byte
  // boundary, after input that ended with `dictionary` (its last 32 KB are
  // used; empty when the stream starts here).
  PieceDeflater(Options options, std::string_view dictionary, Output output);
  ~PieceDeflater();
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;

  void Write(const void* data, std::size_t n);
  // Ends the stream with its final block (an empty one for no input) and
  // returns the CRC-32 of the input written here.
  std::uint32_t Finish();
  // Input bytes written so far.
  std::uint64_t Size() const noexcept { return size_; }

 private:
  struct Piece;
  class Compressors;

  std::unique_ptr<Piece> NewPiece(std::string_view dictionary);
  void Dispatch(bool last);
  void CollectOldest();
  void Deflate(Piece& piece);
  static bool Claim(Piece& piece, std::uint64_t ticket);
  void Help();

  Options options_;
  Output output_;
  std::size_t window_;
  bool parallel_;
  std::unique_ptr<Compressors> compressors_;
  std::unique_ptr<Piece> current_;
  std::deque<std::unique_ptr<Piece>> inFlight_;
  std::vector<std::unique_ptr<Piece>> spare_;
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t tickets_ = 0;
  bool finished_ = false;
  // Pieces for the helpers, in the order dispatched, with their tickets.
  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::deque<std::pair<Piece*, std::uint64_t>> queue_;
  bool stopping_ = false;
  std::size_t helperCount_ = 0;
  std::vector<std::thread> helpers_;
};

}  // namespace Ruvex::Excel::Formats
