#include "Ruvex.Excel/Formats/PieceDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <tbb/global_control.h>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Excel/Formats/Crc32.h"

namespace Ruvex::Excel::Formats {

namespace {
// A piece's state is its ticket (one per dispatch) times 4 plus one of these,
// so that a helper holding an earlier use of a reused piece claims nothing.
enum State : std::uint64_t { Queued = 0, Claimed = 1, Done = 2 };
}  // namespace

// `In` holds the dictionary, then the piece's own input; its capacity stays
// with the piece when it is reused, and is never zeroed.
struct PieceDeflater::Piece {
  std::unique_ptr<unsigned char[]> In;
  std::size_t DictionarySize = 0;
  std::size_t Used = 0;  // dictionary and input
  PieceOutput Out;
  std::size_t OutSize = 0;
  std::uint32_t Crc = 0;
  bool Last = false;
  std::uint64_t Ticket = 0;
  std::atomic<std::uint64_t> State{0};
  std::exception_ptr Failure;
};

// Compressors kept between pieces, one per thread deflating at a time.
class PieceDeflater::Compressors {
 public:
  explicit Compressors(int level) : level_(level) {}

  std::unique_ptr<PieceCompressor> Take() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<PieceCompressor> c = std::move(free_.back());
        free_.pop_back();
        return c;
      }
    }
    return PieceCompressor::Make(level_);
  }

  void Give(std::unique_ptr<PieceCompressor> c) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(c));
  }

 private:
  int level_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<PieceCompressor>> free_;
};

PieceDeflater::PieceDeflater(Options options, std::string_view dictionary, Output output)
    : options_(options), output_(std::move(output)), compressors_(std::make_unique<Compressors>(options.Level)) {
  if (options.Level < -1 || options.Level > 9) throw std::invalid_argument("level");
  if (options.PieceSize == 0) throw std::invalid_argument("pieceSize");
  // The processors the pool may use. A large part is written while it is
  // read and rewritten on threads of their own, often beside another copy,
  // so the helpers take a quarter of them with zlib, an eighth with ISA-L
  // (five times faster: one helper and the writing thread deflate 90 MB of
  // sheet XML in 60 ms, where each thread more costs CPU in hand-overs).
  // With fewer, the pieces are deflated in turn, as they fill.
  const auto allowed = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
  const auto processors = std::max<std::size_t>(1, std::min<std::size_t>(Core::Common::ProcessorCount::Get(), allowed));
  helperCount_ = processors / (PieceCompressor::IsFast(options.Level) ? 8 : 4);
  parallel_ = helperCount_ > 0;
  // Enough pieces to keep every helper busy while this thread fills the next.
  window_ = parallel_ ? helperCount_ + 2 : 1;
  if (dictionary.size() > MaxDictionary) dictionary.remove_prefix(dictionary.size() - MaxDictionary);
  current_ = NewPiece(dictionary);
}

PieceDeflater::~PieceDeflater() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void PieceDeflater::Help() {
  for (;;) {
    std::pair<Piece*, std::uint64_t> next;
    {
      std::unique_lock lock(queueMutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      next = queue_.front();
      queue_.pop_front();
    }
    if (Claim(*next.first, next.second)) Deflate(*next.first);
  }
}

std::unique_ptr<PieceDeflater::Piece> PieceDeflater::NewPiece(std::string_view dictionary) {
  std::unique_ptr<Piece> piece;
  if (!spare_.empty()) {
    piece = std::move(spare_.back());
    spare_.pop_back();
  } else {
    piece = std::make_unique<Piece>();
    piece->In = std::make_unique_for_overwrite<unsigned char[]>(MaxDictionary + options_.PieceSize);
  }
  if (!dictionary.empty()) std::memcpy(piece->In.get(), dictionary.data(), dictionary.size());
  piece->DictionarySize = dictionary.size();
  piece->Used = dictionary.size();
  piece->OutSize = 0;
  piece->Last = false;
  piece->Failure = nullptr;
  return piece;
}

void PieceDeflater::Write(const void* data, std::size_t n) {
  if (finished_) throw std::logic_error("piece deflater already finished");
  const auto* p = static_cast<const unsigned char*>(data);
  size_ += n;
  while (n > 0) {
    const std::size_t limit = current_->DictionarySize + options_.PieceSize;
    if (current_->Used == limit) {
      // More input follows a full piece, so that piece is not the last.
      Dispatch(false);
      continue;
    }
    const std::size_t k = std::min(n, limit - current_->Used);
    std::memcpy(current_->In.get() + current_->Used, p, k);
    current_->Used += k;
    p += k;
    n -= k;
  }
}

void PieceDeflater::Dispatch(bool last) {
  std::unique_ptr<Piece> piece = std::move(current_);
  piece->Last = last;
  if (!last) {
    const std::size_t keep = std::min(MaxDictionary, piece->Used);
    current_ = NewPiece({reinterpret_cast<const char*>(piece->In.get() + piece->Used - keep), keep});
  }
  Piece* queued = piece.get();
  const std::uint64_t ticket = ++tickets_;
  queued->Ticket = ticket;
  queued->State.store(ticket * 4 + Queued, std::memory_order_release);
  inFlight_.push_back(std::move(piece));
  if (parallel_) {
    // Helpers start with the first piece, so entries that end before it
    // start none.
    if (helpers_.empty()) {
      for (std::size_t i = 0; i < helperCount_; ++i) helpers_.emplace_back([this] { Help(); });
    }
    {
      std::lock_guard lock(queueMutex_);
      queue_.emplace_back(queued, ticket);
    }
    queued_.notify_one();
  }
  while (inFlight_.size() >= window_) CollectOldest();
}

bool PieceDeflater::Claim(Piece& piece, std::uint64_t ticket) {
  std::uint64_t expected = ticket * 4 + Queued;
  return piece.State.compare_exchange_strong(expected, ticket * 4 + Claimed, std::memory_order_acq_rel);
}

void PieceDeflater::Deflate(Piece& piece) {
  try {
    const std::string_view all(reinterpret_cast<const char*>(piece.In.get()), piece.Used);
    const std::string_view input = all.substr(piece.DictionarySize);
    piece.Crc = Crc32(0, input.data(), input.size());
    std::unique_ptr<PieceCompressor> compressor = compressors_->Take();
    // A compressor that failed is dropped with its state.
    piece.OutSize = compressor->Deflate(all.substr(0, piece.DictionarySize), input, piece.Last, piece.Out);
    compressors_->Give(std::move(compressor));
  } catch (...) {
    piece.Failure = std::current_exception();
  }
  piece.State.store(piece.Ticket * 4 + Done, std::memory_order_release);
  piece.State.notify_all();
}

void PieceDeflater::CollectOldest() {
  std::unique_ptr<Piece> piece = std::move(inFlight_.front());
  inFlight_.pop_front();
  const std::uint64_t finished = piece->Ticket * 4 + Done;
  if (Claim(*piece, piece->Ticket)) {
    Deflate(*piece);
  } else {
    // A helper has it: deflate the later pieces no helper has started
    // rather than wait, so that this thread adds to the helpers.
    for (const std::unique_ptr<Piece>& later : inFlight_) {
      if (piece->State.load(std::memory_order_acquire) == finished) break;
      if (Claim(*later, later->Ticket)) Deflate(*later);
    }
    for (std::uint64_t s; (s = piece->State.load(std::memory_order_acquire)) != finished;) piece->State.wait(s);
  }
  // Kept even when it failed: the helpers' queue may still name it.
  const Piece& done = *piece;
  spare_.push_back(std::move(piece));
  if (done.Failure) {
    finished_ = true;
    std::rethrow_exception(done.Failure);
  }
  output_(done.Out.Bytes.get(), done.OutSize);
  crc_ =
      static_cast<std::uint32_t>(crc32_combine(crc_, done.Crc, static_cast<z_off_t>(done.Used - done.DictionarySize)));
}

std::uint32_t PieceDeflater::Finish() {
  if (finished_) throw std::logic_error("piece deflater already finished");
  Dispatch(true);
  while (!inFlight_.empty()) CollectOldest();
  finished_ = true;
  return crc_;
}

}  // namespace Ruvex::Excel::Formats
