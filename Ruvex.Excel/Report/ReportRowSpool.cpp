/*
 * Keeps report rows in an unnamed file instead of memory, then plays them back in the order added.
 * Append and AppendPlaceholder encode records into pending_, which Flush writes out in chunks;
 * ForEach flushes the rest and decodes the file through SpoolReader. A placeholder marks the
 * position of a row that is known only later: Fill holds that row in memory, and ForEach puts it
 * in place. Every placeholder must be filled before ForEach reaches it. Writer and reader share
 * one field layout without names or versions, so they must change together.
 */
#include "Ruvex.Excel/Report/ReportRowSpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "Ruvex.Core/Common/Platform/SpoolFile.h"

namespace Ruvex::Excel::Report {

namespace {

// Encoded rows are written once this many bytes are waiting.
constexpr std::size_t kSpoolChunk = 1 << 16;

enum : std::uint8_t { kRowRecord = 0, kPlaceholderRecord = 1 };
// Bits that say which optional fields follow a cell, in this order; a cell with text and an
// external link has 2 + 8 = 10.
enum : std::uint8_t { kNumber = 1, kContent = 2, kStrikes = 4, kExternal = 8, kInternal = 16 };

[[noreturn]] void ThrowSpoolError(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

template <class T>
void PutValue(std::string& out, T value) {
  // Copied in the machine's own byte order and without padding, which suits a file read back
  // through the same descriptor.
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

void PutText(std::string& out, std::string_view text) {
  PutValue<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

// Sequential reading of the spool file through a buffer.
class SpoolReader {
 public:
  SpoolReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  // Both tests are needed: the buffer may be used up while the file still holds bytes, and the
  // reverse.
  bool AtEnd() const { return pos_ == buffer_.size() && offset_ == size_; }

  template <class T>
  T Get() {
    T value;
    std::memcpy(&value, Need(sizeof(T)), sizeof(T));
    pos_ += sizeof(T);
    return value;
  }

  std::string GetText() {
    const auto n = Get<std::uint32_t>();
    std::string text(Need(n), n);
    pos_ += n;
    return text;
  }

 private:
  // Makes n unread bytes available in one run without consuming them; the pointer holds only until
  // the next call, which may shift or grow the buffer.
  const char* Need(std::size_t n) {
    if (buffer_.size() - pos_ < n) {
      buffer_.erase(0, pos_);
      pos_ = 0;
      // With 3 bytes left and 8 wanted, this asks for 65536 more rather than 5, so small fields
      // rarely cost a read.
      const std::size_t want = std::max(n - buffer_.size(), kSpoolChunk);
      const std::size_t have = buffer_.size();
      buffer_.resize(have + want);
      std::size_t got = 0;
      while (got < want && offset_ < size_) {
        const ssize_t r = ::pread(fd_, buffer_.data() + have + got, want - got, static_cast<off_t>(offset_));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) ThrowSpoolError("cannot read the report's row spool");
        got += static_cast<std::size_t>(r);
        offset_ += static_cast<std::uint64_t>(r);
      }
      buffer_.resize(have + got);
      if (buffer_.size() < n) throw std::logic_error("the report's row spool ends inside a row");
    }
    return buffer_.data() + pos_;
  }

  int fd_;
  std::uint64_t size_;
  std::uint64_t offset_ = 0;
  std::string buffer_;
  std::size_t pos_ = 0;
};

}  // namespace

ReportRowSpool::ReportRowSpool(const std::string& folder)
    : fd_(Core::Common::Platform::SpoolFile::OpenUnnamed(folder, "cannot create the report's row spool")) {}

ReportRowSpool::~ReportRowSpool() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint32_t ReportRowSpool::FormatId(const CellFormat& format) {
  // The id is the format's index in formats_, so the third distinct format gets 2 and later equal
  // ones reuse it.
  const auto [it, added] = formatIds_.try_emplace(format.Identity(), static_cast<std::uint32_t>(formats_.size()));
  if (added) formats_.push_back(format);
  return it->second;
}

void ReportRowSpool::Flush() const {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t w =
        ::pwrite(fd_, pending_.data() + done, pending_.size() - done, static_cast<off_t>(written_ + done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ThrowSpoolError("cannot write the report's row spool");
    done += static_cast<std::size_t>(w);
  }
  // Both change only after the whole loop succeeds, so a flush after a failed one writes the same
  // bytes at the same offsets.
  written_ += done;
  pending_.clear();
}

void ReportRowSpool::Append(const ReportRow& row) {
  std::string& out = pending_;
  out += static_cast<char>(kRowRecord);
  PutValue<std::int32_t>(out, row.OutlineLevel);
  out += static_cast<char>(row.Height ? 1 : 0);
  if (row.Height) PutValue<double>(out, *row.Height);
  PutValue<std::uint32_t>(out, static_cast<std::uint32_t>(row.Cells().size()));
  for (const ReportCell& cell : row.Cells()) {
    std::uint8_t flags = 0;
    if (cell.isNumber_) flags |= kNumber;
    if (cell.hasContent_) flags |= kContent;
    if (cell.Strikes()) flags |= kStrikes;
    if (cell.ExternalTarget()) flags |= kExternal;
    if (cell.InternalTarget()) flags |= kInternal;
    PutValue<std::int32_t>(out, cell.column_);
    out += static_cast<char>(flags);
    PutValue<std::uint32_t>(out, FormatId(cell.format_));
    if (flags & kNumber) PutValue<double>(out, cell.value_);
    if (flags & kContent) PutText(out, cell.content_);
    if (flags & kStrikes) PutText(out, *cell.Strikes());
    if (flags & kExternal) PutText(out, *cell.ExternalTarget());
    if (flags & kInternal) PutText(out, *cell.InternalTarget());
  }
  maxOutlineLevel_ = std::max(maxOutlineLevel_, row.OutlineLevel);
  ++count_;
  if (pending_.size() >= kSpoolChunk) Flush();
}

std::size_t ReportRowSpool::AppendPlaceholder() {
  pending_ += static_cast<char>(kPlaceholderRecord);
  PutValue<std::uint64_t>(pending_, slots_);
  ++count_;
  if (pending_.size() >= kSpoolChunk) Flush();
  return slots_++;
}

void ReportRowSpool::Fill(std::size_t slot, ReportRow row) {
  if (slot >= slots_) throw std::out_of_range("slot");
  // Filling a slot again replaces its row, but the highest outline level seen is not lowered.
  maxOutlineLevel_ = std::max(maxOutlineLevel_, row.OutlineLevel);
  filled_.insert_or_assign(slot, std::move(row));
}

void ReportRowSpool::ForEach(const std::function<void(const ReportRow&)>& visit) const {
  // Waiting records must reach the file first, since the reader is given only the written_ bytes.
  Flush();
  SpoolReader in(fd_, written_);
  ReportRow row;
  while (!in.AtEnd()) {
    if (in.Get<std::uint8_t>() == kPlaceholderRecord) {
      const auto slot = static_cast<std::size_t>(in.Get<std::uint64_t>());
      const auto it = filled_.find(slot);
      if (it == filled_.end()) throw std::logic_error("a report row was never filled");
      visit(it->second);
      continue;
    }
    row.OutlineLevel = in.Get<std::int32_t>();
    // One row object serves all decoded records, so the old height and cells are cleared here, and
    // visit must not keep a reference to it.
    row.Height.reset();
    if (in.Get<std::uint8_t>()) row.Height = in.Get<double>();
    const auto cells = in.Get<std::uint32_t>();
    row.cells_.clear();
    row.cells_.reserve(cells);
    for (std::uint32_t i = 0; i < cells; ++i) {
      const auto column = in.Get<std::int32_t>();
      const auto flags = in.Get<std::uint8_t>();
      ReportCell& cell = row.cells_.emplace_back(column, formats_.at(in.Get<std::uint32_t>()));
      if (flags & kNumber) {
        cell.isNumber_ = true;
        cell.value_ = in.Get<double>();
      }
      if (flags & kContent) {
        cell.hasContent_ = true;
        cell.content_ = in.GetText();
      }
      if (flags & kStrikes) cell.MutableExtras().strikes = in.GetText();
      if (flags & kExternal) cell.MutableExtras().external = in.GetText();
      if (flags & kInternal) cell.MutableExtras().internal = in.GetText();
    }
    visit(row);
  }
}

}  // namespace Ruvex::Excel::Report
