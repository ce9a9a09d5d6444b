/*
 * Turns drawing bytes into a tree of records and back. One EscherParser serves all top-level
 * records of a stream, so its count covers the whole tree, while the depth is passed down the
 * recursion. Writing uses the stated lengths and not the actual sizes, so an edited tree needs
 * FixLengths first.
 */
#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"

#include <algorithm>

#include "Ruvex.Excel/Formats/LittleEndian.h"

namespace Ruvex::Excel::Xls::Escher {

using Formats::AppendLE;
using Formats::LoadU16;
using Formats::LoadU32;

namespace {

class EscherParser {
 public:
  // Reads one record at `at`; the caller has checked that a header fits.
  EscherRecord Read(std::string_view bytes, std::size_t& at, int depth) {
    if (depth > EscherRecord::MaxDepth) throw EscherFormatException("drawing records nest too deeply");
    if (++count_ > EscherRecord::MaxRecords) throw EscherFormatException("too many drawing records");
    EscherRecord r;
    r.Options = LoadU16(bytes, at);
    r.Type = LoadU16(bytes, at + 2);
    r.StatedLength = LoadU32(bytes, at + 4);
    at += EscherRecord::HeaderSize;
    // For a child, `bytes` is the parent's body, so a child can never read past its parent.
    const std::size_t length = std::min<std::size_t>(r.StatedLength, bytes.size() - at);
    const std::string_view body = bytes.substr(at, length);
    at += length;
    if (!r.IsContainer()) {
      r.Data.assign(body);
      return r;
    }
    // Each Read moves `p` past one child. In a 25-byte body, a child stating 12 bytes takes 20
    // with its header, and the last 5 go into Data.
    std::size_t p = 0;
    while (body.size() - p >= EscherRecord::HeaderSize) r.Children.push_back(Read(body, p, depth + 1));
    r.Data.assign(body.substr(p));
    return r;
  }

 private:
  std::size_t count_ = 0;
};

}  // namespace

const EscherRecord* EscherRecord::FirstChild(std::uint16_t type) const noexcept {
  for (const EscherRecord& c : Children) {
    if (c.Type == type) return &c;
  }
  return nullptr;
}

// Counts what the record really holds and ignores the stated lengths, so FixLengths can rely on
// it.
std::size_t EscherRecord::BodySize() const noexcept {
  std::size_t n = Data.size();
  for (const EscherRecord& c : Children) n += HeaderSize + c.BodySize();
  return n;
}

void EscherRecord::FixLengths() {
  for (EscherRecord& c : Children) c.FixLengths();
  StatedLength = static_cast<std::uint32_t>(BodySize());
}

void EscherRecord::AppendTo(std::string& out) const {
  AppendLE<std::uint16_t>(out, Options);
  AppendLE<std::uint16_t>(out, Type);
  AppendLE<std::uint32_t>(out, StatedLength);
  // Children go first because a container's Data is what followed its last child; an atom has no
  // children.
  for (const EscherRecord& c : Children) c.AppendTo(out);
  out.append(Data);
}

EscherStream EscherStream::Parse(std::string_view bytes) {
  EscherStream stream;
  EscherParser parser;
  std::size_t at = 0;
  while (bytes.size() - at >= EscherRecord::HeaderSize) stream.Records.push_back(parser.Read(bytes, at, 0));
  stream.Tail.assign(bytes.substr(at));
  return stream;
}

std::string EscherStream::Serialize() const {
  std::string out;
  for (const EscherRecord& r : Records) r.AppendTo(out);
  out.append(Tail);
  return out;
}

}  // namespace Ruvex::Excel::Xls::Escher
