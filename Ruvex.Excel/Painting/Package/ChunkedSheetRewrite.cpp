#include "Ruvex.Excel/Painting/Package/ChunkedSheetRewrite.h"

#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>

#include "Ruvex.Core/Common/ObjectPool.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Excel/Ooxml/RowStartTags.h"

namespace Ruvex::Excel {

namespace {

// Below the fast scanner's longest token (4 MB), so that no token of a chunk
// is one the whole part's rewrite would leave to libxml2.
constexpr std::size_t kMaxChunkBytes = 3u << 20;

std::atomic<std::uint64_t> chunksJoined = 0;

// The row number (from 0) a row start tag at `at` names in a plain r="n", or none.
std::optional<int> RowNumberAt(std::string_view bytes, std::size_t at) {
  const std::size_t close = bytes.find('>', at);
  const std::string_view tag = bytes.substr(at, close == std::string_view::npos ? bytes.size() - at : close - at);
  const std::size_t r = tag.find(" r=\"");
  if (r == std::string_view::npos) return std::nullopt;
  long long n = 0;
  std::size_t i = r + 4;
  for (; i < tag.size() && tag[i] >= '0' && tag[i] <= '9' && n < (1ll << 31); ++i) n = n * 10 + (tag[i] - '0');
  if (i == r + 4 || i >= tag.size() || tag[i] != '"' || n < 1 || n > (1ll << 31) - 1) return std::nullopt;
  return static_cast<int>(n - 1);
}

// Pieces in memory, then what a source gives (or the failure it gave).
class PiecesSource final : public Formats::ByteSource {
 public:
  std::vector<std::string_view> Pieces;
  Formats::ByteSource* Rest = nullptr;
  std::exception_ptr Failure;

  std::size_t Read(void* buffer, std::size_t n) override {
    auto* out = static_cast<char*>(buffer);
    while (at_ < Pieces.size() && Pieces[at_].empty()) ++at_;
    if (at_ < Pieces.size()) {
      std::string_view& piece = Pieces[at_];
      const std::size_t take = std::min(n, piece.size());
      std::memcpy(out, piece.data(), take);
      piece.remove_prefix(take);
      return take;
    }
    if (Failure) std::rethrow_exception(Failure);
    return Rest ? Rest->Read(buffer, n) : 0;
  }

 private:
  std::size_t at_ = 0;
};

// Holds what is written until the rewrite knows it goes on in chunks.
class HeldOutput final : public Formats::XmlOutput {
 public:
  explicit HeldOutput(Formats::XmlOutput& output) : output_(output) {}
  void Write(const char* data, std::size_t n) override {
    if (holding_) {
      held_.append(data, n);
    } else {
      output_.Write(data, n);
    }
  }
  void Take(std::string& buffer, std::size_t used) override {
    if (holding_) {
      held_.append(buffer.data(), used);
    } else {
      output_.Take(buffer, used);
    }
  }
  void Release() {
    holding_ = false;
    if (!held_.empty()) output_.Write(held_.data(), held_.size());
    std::string().swap(held_);
  }

 private:
  Formats::XmlOutput& output_;
  std::string held_;
  bool holding_ = true;
};

class ChunkOutput final : public Formats::XmlOutput {
 public:
  std::string Bytes;
  void Write(const char* data, std::size_t n) override { Bytes.append(data, n); }
};

struct RewriteClaim {
  static constexpr int kQueued = 0, kRunning = 1, kDone = 2;
  std::atomic<int> State = kQueued;
  bool TryTake() {
    int queued = kQueued;
    return State.compare_exchange_strong(queued, kRunning);
  }
};

struct Chunk {
  std::string Bytes;  // room; the first Size bytes are the chunk's
  std::size_t Size = 0;
  std::size_t Index = 0;
  // Rewritten in one pass from here on: the part's end, a chunk too long, a
  // failing source.
  bool Resume = false;
  std::optional<RowCarry> Start;  // guessed; none when it cannot be
  // Its rewrite:
  bool Ok = false;
  // Who rewrites it in flight: the pool's task or the join; none when the
  // join does. A task left over from an earlier use of the chunk holds an
  // older claim, already taken.
  std::shared_ptr<RewriteClaim> Claim;
  RowCarry End;
  ChunkOutput Out;
  ChunkStyleRequests Requests;
  std::vector<std::size_t> Holes;  // offsets in Out
  std::size_t Newlines = 0;
  std::string_view View() const noexcept { return {Bytes.data(), Size}; }
};

constexpr int kReopened = 2;  // the root and the sheet data

class ChunkedRun {
 public:
  ChunkedRun(Formats::ByteSource& input, Formats::XmlOutput& output, const ChunkedSheetRewrite::MakeRewrite& make,
             StylesBuilder& styles, const ChunkedSheetRewrite::Sizes& sizes)
      : input_(input), output_(output), make_(make), styles_(styles), sizes_(sizes) {}

  void Run() {
    if (!RewriteHead()) {
      OnePass();
      return;
    }
    held_->Release();
    // Cutting and joining stay on this thread, which waits (without
    // spinning) while the pool rewrites the chunks in flight.
    const int processors = std::max(1, Core::Common::ProcessorCount::Get());
    const auto window = static_cast<std::size_t>(processors + 2);
    tbb::task_group group;
    std::deque<Chunk*> flight;
    try {
      while (!abandoned_) {
        while (!flight.empty() && (flight.size() >= window || IsDone(*flight.front()))) {
          WaitFor(*flight.front());
          Join(flight.front());
          flight.pop_front();
        }
        if (cutEnded_ || abandoned_) break;
        Chunk* c = pool_.Take();
        Cut(*c);
        if (c->Resume) cutEnded_ = true;
        c->Claim.reset();
        flight.push_back(c);
        if (!c->Resume && c->Start) {
          c->Claim = std::make_shared<RewriteClaim>();
          group.run(Core::Common::RunContext::Wrap([this, c, claim = c->Claim] {
            if (claim->TryTake()) RewriteInFlight(*c, *claim);
          }));
        }
      }
      for (; !flight.empty(); flight.pop_front()) {
        WaitFor(*flight.front());
        Join(flight.front());
      }
    } catch (...) {
      group.wait();
      throw;
    }
    group.wait();
    Resume();
  }

 private:
  // Reads until `c` holds `target` bytes or the part ends; a failing source
  // ends it too, the failure kept for the rewrite in one pass to meet.
  void Fill(Chunk& c, std::size_t target) {
    if (c.Bytes.size() < target) c.Bytes.resize(target);
    while (c.Size < target && !ended_) {
      std::size_t n = 0;
      try {
        n = input_.Read(c.Bytes.data() + c.Size, target - c.Size);
      } catch (...) {
        failure_ = std::current_exception();
        ended_ = true;
        return;
      }
      if (n == 0) ended_ = true;
      c.Size += n;
    }
  }

  // Everything before the first row, rewritten by the main rewrite; false
  // when the part is to be rewritten in one pass.
  bool RewriteHead() {
    head_ = std::make_unique<Chunk>();
    Chunk& c = *head_;
    std::size_t cut = 0;
    for (std::size_t target = sizes_.ChunkBytes; !cut; target = c.Size + sizes_.ChunkBytes) {
      Fill(c, std::max(target, c.Size + 1));
      cut = RowStartTags::First(c.View());
      if (!cut && (ended_ || c.Size >= kMaxChunkBytes)) return false;
    }
    if (cut > kMaxChunkBytes) return false;
    carry_.assign(c.Bytes.data() + cut, c.Size - cut);
    c.Size = cut;
    main_ = make_();
    held_ = std::make_unique<HeldOutput>(output_);
    writer_ = std::make_unique<Formats::XmlStreamWriter>(*held_);
    PiecesSource source;
    source.Pieces = {c.View(), "<"};
    XmlRewritePart part;
    part.FastOnly = true;
    try {
      if (XmlRewriter::RewritePart(source, *writer_, *main_, part)) return false;
    } catch (...) {
      // The rewrite in one pass meets it where it does.
      return false;
    }
    if (part.Unread != "<" || part.OpenElements != kReopened || !main_->AtRows()) return false;
    // The hand-off reopens the elements on their lines, the last '>' on the
    // first row's line; chunks have no use for lines.
    reopenLines_ = std::move(part.Reopen);
    reopen_ = reopenLines_;
    std::erase(reopen_, '\n');
    carried_ = main_->Carry();
    nextStart_ = carried_;
    return true;
  }

  // The part in one pass, from the bytes read so far and the rest.
  void OnePass() {
    writer_.reset();
    held_.reset();
    main_ = make_();
    PiecesSource source;
    source.Pieces = {head_->View(), carry_};
    source.Rest = &input_;
    source.Failure = failure_;
    XmlRewriter::RewriteXml(source, output_, *main_);
  }

  void RewriteInFlight(Chunk& c, RewriteClaim& claim) {
    if (!abandoned_) {
      try {
        Rewrite(c, *c.Start);
      } catch (...) {
        c.Ok = false;  // short of memory: the join rewrites it again or gives up
      }
    }
    std::lock_guard lock(doneMutex_);
    claim.State = RewriteClaim::kDone;
    doneChanged_.notify_all();
  }

  bool IsDone(const Chunk& c) { return !c.Claim || c.Claim->State == RewriteClaim::kDone; }

  // A chunk no thread took yet is rewritten here: waiting for the pool from
  // a thread of the pool could wait for ever.
  void WaitFor(Chunk& c) {
    if (!c.Claim) return;
    if (c.Claim->TryTake()) {
      RewriteInFlight(c, *c.Claim);
      return;
    }
    std::unique_lock lock(doneMutex_);
    doneChanged_.wait(lock, [&c] { return c.Claim->State == RewriteClaim::kDone; });
  }

  void Cut(Chunk& c) {
    c.Index = next_++;
    c.Resume = false;
    c.Start = nextStart_;
    c.Size = carry_.size();
    if (c.Bytes.size() < c.Size) c.Bytes.resize(c.Size);
    std::memcpy(c.Bytes.data(), carry_.data(), carry_.size());
    carry_.clear();
    const std::size_t step = std::max<std::size_t>(sizes_.ChunkBytes, 1);
    std::size_t cut = 0;
    for (std::size_t target = step;; target = c.Size + step) {
      Fill(c, std::max(target, c.Size + 1));
      cut = RowStartTags::Last(c.View());
      if (ended_ || c.Size >= kMaxChunkBytes) break;
      if (cut > 0) break;
    }
    if (ended_ || cut == 0 || cut > kMaxChunkBytes) {
      c.Resume = true;
      return;
    }
    carry_.assign(c.Bytes.data() + cut, c.Size - cut);
    c.Size = cut;
    // The next chunk starts where the last row of this one leaves the rows
    // when they come in order; the join checks it.
    const std::size_t last = c.View().rfind("<row", cut);
    std::optional<int> row;
    if (last != std::string_view::npos && RowStartTags::StartsAt(c.View(), last)) row = RowNumberAt(c.View(), last);
    nextStart_.reset();
    if (row) nextStart_ = main_->AfterRow(*row);
  }

  void Rewrite(Chunk& c, const RowCarry& start) {
    c.Ok = false;
    c.Out.Bytes.clear();
    c.Requests.Clear();
    c.Holes.clear();
    try {
      std::unique_ptr<RowsRewriteHandler> rewrite = main_->NewChunk(start, c.Requests);
      Formats::XmlStreamWriter writer(c.Out);
      PiecesSource source;
      source.Pieces = {reopen_, c.View(), "<"};
      XmlRewritePart part;
      part.Reopened = kReopened;
      part.WriteReopened = true;
      part.FastOnly = true;
      part.AfterReopened = [&] {
        // The chunk's output begins where its first row does.
        writer.Raw({});
        writer.Flush();
        c.Out.Bytes.clear();
      };
      const bool whole = XmlRewriter::RewritePart(source, writer, *rewrite, part);
      writer.Flush();
      if (whole || part.Unread != "<" || part.OpenElements != kReopened || rewrite->Unusual()) return;
      c.End = rewrite->Carry();
    } catch (...) {
      // The rewrite in one pass meets it where it does.
      return;
    }
    const std::string& out = c.Out.Bytes;
    for (std::size_t at = out.find(ChunkStyleRequests::kHole); at != std::string::npos;
         at = out.find(ChunkStyleRequests::kHole, at + 1)) {
      c.Holes.push_back(at);
    }
    if (c.Holes.size() != c.Requests.Holes()) return;
    c.Newlines = 0;
    const char* const end = c.Bytes.data() + c.Size;
    for (const char* p = c.Bytes.data(); (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p) {
      ++c.Newlines;
    }
    c.Ok = true;
  }

  void Join(Chunk* c) {
    if (!abandoned_) {
      if (!c->Resume && (!c->Start || !(*c->Start == carried_))) Rewrite(*c, carried_);
      if (c->Resume || !c->Ok) {
        abandoned_ = true;
      } else {
        WriteJoined(*c);
        pool_.Give(c);
        return;
      }
    }
    // From here on in one pass: the chunk's bytes wait for it.
    rest_.emplace_back(c->Bytes.data(), c->Size);
    pool_.Give(c);
  }

  void WriteJoined(Chunk& c) {
    const std::vector<std::string> numbers = c.Requests.Resolve(styles_);
    const std::string_view out = c.Out.Bytes;
    std::size_t from = 0;
    for (std::size_t i = 0; i < c.Holes.size(); ++i) {
      writer_->Raw(out.substr(from, c.Holes[i] - from));
      writer_->Raw(numbers[i]);
      from = c.Holes[i] + 1;
    }
    writer_->Raw(out.substr(from));
    carried_ = c.End;
    newlines_ += c.Newlines;
    chunksJoined.fetch_add(1, std::memory_order_relaxed);
  }

  // The rest of the part in one pass, from the first chunk not joined.
  void Resume() {
    main_->Continue(carried_);
    std::string prefix = reopenLines_;
    prefix.pop_back();
    prefix.append(newlines_, '\n');
    prefix += '>';
    PiecesSource source;
    source.Pieces.push_back(prefix);
    for (const std::string& bytes : rest_) source.Pieces.push_back(bytes);
    source.Pieces.push_back(carry_);
    source.Rest = &input_;
    source.Failure = failure_;
    XmlRewritePart part;
    part.Reopened = kReopened;
    XmlRewriter::RewritePart(source, *writer_, *main_, part);
    writer_->Flush();
  }

  Formats::ByteSource& input_;
  Formats::XmlOutput& output_;
  const ChunkedSheetRewrite::MakeRewrite& make_;
  StylesBuilder& styles_;
  const ChunkedSheetRewrite::Sizes sizes_;
  std::unique_ptr<RowsRewriteHandler> main_;
  std::unique_ptr<HeldOutput> held_;
  std::unique_ptr<Formats::XmlStreamWriter> writer_;
  std::unique_ptr<Chunk> head_;
  std::string reopenLines_;
  std::string reopen_;
  Core::Common::ObjectPool<Chunk> pool_;
  std::atomic<bool> abandoned_ = false;
  std::mutex doneMutex_;
  std::condition_variable doneChanged_;
  // Cutting (one thread at a time):
  std::string carry_;  // read past the last cut
  bool ended_ = false;
  bool cutEnded_ = false;
  std::exception_ptr failure_;
  std::size_t next_ = 1;
  std::optional<RowCarry> nextStart_;
  // Joining (one thread at a time):
  RowCarry carried_;
  std::size_t newlines_ = 0;  // in the chunks joined
  std::vector<std::string> rest_;
};

}  // namespace

std::string ChunkStyleRequests::Hole(bool dotted, int index, const std::string* paint) {
  auto [it, added] = ids_.try_emplace(Key{dotted, index, paint != nullptr, paint ? *paint : std::string()},
                                      static_cast<std::uint32_t>(distinct_.size()));
  if (added) distinct_.push_back(&it->first);
  holes_.push_back(it->second);
  return std::string(1, kHole);
}

std::vector<std::string> ChunkStyleRequests::Resolve(StylesBuilder& styles) const {
  std::vector<std::string> numbers(distinct_.size());
  for (std::size_t i = 0; i < distinct_.size(); ++i) {
    const auto& [dotted, index, hasPaint, paint] = *distinct_[i];
    numbers[i] = std::to_string(dotted ? styles.GetDottedStyle(index, hasPaint ? &paint : nullptr)
                                       : styles.GetPaintedStyle(index, paint));
  }
  std::vector<std::string> out;
  out.reserve(holes_.size());
  for (std::uint32_t id : holes_) out.push_back(numbers[id]);
  return out;
}

void ChunkStyleRequests::Clear() {
  distinct_.clear();
  ids_.clear();
  holes_.clear();
}

bool ChunkedSheetRewrite::Applies(std::uint64_t partSize) { return partSize >= Current().MinPartBytes; }

void ChunkedSheetRewrite::Rewrite(Formats::ByteSource& input, Formats::XmlOutput& output, const MakeRewrite& make,
                                  StylesBuilder& styles) {
  ChunkedRun run(input, output, make, styles, Current());
  run.Run();
}

std::uint64_t ChunkedSheetRewrite::ChunksJoined() noexcept { return chunksJoined.load(std::memory_order_relaxed); }

}  // namespace Ruvex::Excel
