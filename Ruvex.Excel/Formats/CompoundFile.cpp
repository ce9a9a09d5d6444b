/*
 * Reads a compound file held whole in memory and gives access to its directory entries and stream
 * contents. Read parses the header, then the FAT, then the directory with the MiniFAT and mini
 * stream, and last checks the tree; each step uses what the earlier ones stored. Contents are
 * found by following chains of sector numbers through a table: the FAT for large streams, the
 * MiniFAT for small ones. Counts, links and sizes are checked against the file before use, and a
 * violation raises CompoundFileException through Corrupt.
 */
#include "Ruvex.Excel/Formats/CompoundFile.h"

#include "Ruvex.Excel/Formats/LittleEndian.h"

#include <algorithm>
#include <cstring>

#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Excel::Formats {

namespace {

constexpr std::uint32_t kMaxRegular = 0xFFFFFFFAu;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kFree = 0xFFFFFFFFu;
// The same value as kFree, but it stands in the sibling and child links of directory entries, not
// in sector tables.
constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::size_t kDirEntrySize = 128;

[[noreturn]] void Corrupt(const std::string& what) { throw CompoundFileException("compound file: " + what); }

}  // namespace

bool CompoundFile::StartsWithSignature(std::string_view bytes) noexcept {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), Signature, 8) == 0;
}

bool CompoundFile::HasValidHeader(std::string_view bytes) noexcept {
  if (bytes.size() < 512 || !StartsWithSignature(bytes)) return false;
  if (static_cast<unsigned char>(bytes[28]) != 0xFE || static_cast<unsigned char>(bytes[29]) != 0xFF) return false;
  std::uint16_t major = LoadU16(bytes, 26), shift = LoadU16(bytes, 30);
  // The shift is the power of two of the sector size: 9 gives 512 bytes, 12 gives 4096.
  // ParseHeader relies on this check before it shifts by the value.
  return (major == 3 && shift == 9) || (major == 4 && shift == 12);
}

// The order is fixed: the directory is found by a chain through the FAT, and the tree check needs
// the entries.
std::unique_ptr<CompoundFile> CompoundFile::Read(std::string bytes) {
  std::unique_ptr<CompoundFile> file(new CompoundFile());
  file->bytes_ = std::move(bytes);
  file->ParseHeader();
  file->ReadFat();
  file->ReadDirectory();
  file->CheckTree();
  return file;
}

void CompoundFile::ParseHeader() {
  if (!HasValidHeader(bytes_)) Corrupt("bad header");
  const std::string_view b = bytes_;
  major_ = LoadU16(b, 26);
  sectorSize_ = 1u << LoadU16(b, 30);
  if (LoadU16(b, 32) != 6) Corrupt("bad mini sector size");
  if (bytes_.size() < sectorSize_) Corrupt("truncated header");
  // The header takes up one sector and a partial last sector counts as one: 1300 bytes with
  // 512-byte sectors leave 788, so 2 sectors. The cap at kMaxRegular keeps the reserved marker
  // values from passing as sector numbers.
  sectorCount_ = static_cast<std::uint32_t>(
      std::min<std::uint64_t>((bytes_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_, kMaxRegular));
  fatSectors_ = LoadU32(b, 44);
  firstDirSector_ = LoadU32(b, 48);
  miniCutoff_ = LoadU32(b, 56);
  if (miniCutoff_ != 4096) Corrupt("bad mini stream cutoff");
  firstMiniFatSector_ = LoadU32(b, 60);
  miniFatSectors_ = LoadU32(b, 64);
  firstDifatSector_ = LoadU32(b, 68);
  difatSectors_ = LoadU32(b, 72);
  // Every FAT, MiniFAT and DIFAT sector is a sector of the file.
  if (fatSectors_ > sectorCount_ || miniFatSectors_ > sectorCount_ || difatSectors_ > sectorCount_) {
    Corrupt("sector counts exceed the file");
  }
}

// Sector 0 begins right after the header sector, hence id + 1. The view points into bytes_ and can
// be shorter than a sector at the end of the file, so callers check the size they need: in a file
// of 1300 bytes with 512-byte sectors, sector 1 starts at 1024 and has 276 bytes.
std::string_view CompoundFile::Sector(std::uint32_t id) const {
  if (id >= sectorCount_) Corrupt("sector " + std::to_string(id) + " out of range");
  std::size_t start = static_cast<std::size_t>(id + 1) * sectorSize_;
  std::size_t n = std::min<std::size_t>(sectorSize_, bytes_.size() - start);
  return std::string_view(bytes_).substr(start, n);
}

void CompoundFile::ReadFat() {
  const std::string_view b = bytes_;
  std::vector<std::uint32_t> fatIds;
  fatIds.reserve(fatSectors_);
  // The header has room for 109 FAT sector numbers, from offset 76 to 512; further ones come from
  // the DIFAT sectors.
  for (std::size_t i = 0; i < 109 && fatIds.size() < fatSectors_; ++i) {
    std::uint32_t id = LoadU32(b, 76 + 4 * i);
    if (id == kFree || id == kEndOfChain) break;
    fatIds.push_back(id);
  }
  const std::uint32_t perSector = sectorSize_ / 4;
  std::uint32_t next = firstDifatSector_;
  for (std::uint32_t n = 0; n < difatSectors_ && fatIds.size() < fatSectors_; ++n) {
    if (next == kEndOfChain || next == kFree) break;
    std::string_view s = Sector(next);  // bounded by difatSectors_, so a cycle cannot hang
    if (s.size() < sectorSize_) Corrupt("truncated DIFAT sector");
    // The last number in a DIFAT sector is the link to the next one, so a 512-byte sector lists
    // 127 FAT sectors and not 128.
    for (std::uint32_t i = 0; i + 1 < perSector && fatIds.size() < fatSectors_; ++i) {
      std::uint32_t id = LoadU32(s, 4 * i);
      if (id == kFree || id == kEndOfChain) continue;
      fatIds.push_back(id);
    }
    next = LoadU32(s, 4 * (perSector - 1));
  }
  if (fatIds.size() < fatSectors_) Corrupt("DIFAT lists fewer FAT sectors than the header");
  fat_.reserve(static_cast<std::size_t>(fatIds.size()) * perSector);
  for (std::uint32_t id : fatIds) {
    std::string_view s = Sector(id);
    for (std::size_t i = 0; i + 4 <= s.size(); i += 4) fat_.push_back(LoadU32(s, i));
    // A FAT sector cut off by the end of the file is filled up with free marks, so that the
    // entries of later FAT sectors keep their index. A chain that runs into such a mark is
    // reported by Chain.
    for (std::size_t i = s.size(); i < sectorSize_; i += 4) fat_.push_back(kFree);
  }
}

// Follows the links from start and returns the sector numbers in order; a start of kEndOfChain
// gives an empty chain. Callers pass the number of sectors or table entries as the limit: a chain
// without repeats cannot be longer, so a cycle ends there with an exception. The numbers are
// checked against the table alone; Sector checks them against the file.
std::vector<std::uint32_t> CompoundFile::Chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                               std::uint64_t limit, const char* what) const {
  std::vector<std::uint32_t> chain;
  std::uint32_t id = start;
  while (id != kEndOfChain) {
    if (id >= table.size() || id > kMaxRegular) Corrupt(std::string(what) + " chain leaves the table");
    if (chain.size() >= limit) Corrupt(std::string(what) + " chain has a cycle or is too long");
    chain.push_back(id);
    id = table[id];
  }
  return chain;
}

void CompoundFile::ReadDirectory() {
  std::vector<std::uint32_t> dirChain = Chain(firstDirSector_, fat_, sectorCount_, "directory");
  if (dirChain.empty()) Corrupt("no directory");
  const std::size_t perSector = sectorSize_ / kDirEntrySize;
  entries_.reserve(dirChain.size() * perSector);
  for (std::uint32_t sector : dirChain) {
    std::string_view s = Sector(sector);
    if (s.size() < sectorSize_) Corrupt("truncated directory sector");
    for (std::size_t k = 0; k < perSector; ++k) {
      std::string_view e = s.substr(k * kDirEntrySize, kDirEntrySize);
      CfbEntry entry;
      // Unused slots are kept as entries too, because the links between entries are positions in
      // this list.
      entry.Id = static_cast<std::uint32_t>(entries_.size());
      unsigned type = static_cast<unsigned char>(e[66]);
      entry.Kind = type == 5 ? CfbEntryKind::Root : type == 1 ? CfbEntryKind::Storage : CfbEntryKind::Stream;
      // The length counts bytes with the terminating zero and is capped at the 64 bytes of the
      // field: "Book" is stored as 10, and the loop stops at the zero.
      std::size_t nameBytes = std::min<std::size_t>(LoadU16(e, 64), 64);
      std::u16string name;
      for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
        char16_t c = static_cast<char16_t>(LoadU16(e, i));
        if (c == 0) break;
        name.push_back(c);
      }
      entry.Name = Core::Text::FromUtf16(name);
      entry.Left = LoadU32(e, 68);
      entry.Right = LoadU32(e, 72);
      entry.Child = LoadU32(e, 76);
      std::copy(e.begin() + 80, e.begin() + 96, entry.Clsid.begin());
      entry.StateBits = LoadU32(e, 96);
      entry.Created = LoadU64(e, 100);
      entry.Modified = LoadU64(e, 108);
      entry.StartSector = LoadU32(e, 116);
      // In version 3 the upper half of the size field is ignored, as it may hold leftover data.
      entry.Size = major_ == 3 ? LoadU32(e, 120) : LoadU64(e, 120);
      // Unused slots and unknown types become empty streams, so ReadStream returns nothing for
      // them and never follows their start sector.
      if (type != 1 && type != 2 && type != 5) entry.Kind = CfbEntryKind::Stream, entry.Size = 0;
      if (type == 0) entry.Name.clear();
      entries_.push_back(std::move(entry));
    }
  }
  if (entries_[0].Kind != CfbEntryKind::Root) Corrupt("no root entry");

  if (miniFatSectors_ > 0 && firstMiniFatSector_ != kEndOfChain) {
    std::vector<std::uint32_t> miniChain = Chain(firstMiniFatSector_, fat_, sectorCount_, "MiniFAT");
    for (std::uint32_t sector : miniChain) {
      std::string_view s = Sector(sector);
      for (std::size_t i = 0; i + 4 <= s.size(); i += 4) miniFat_.push_back(LoadU32(s, i));
    }
  }
  // The root entry's own chain holds the mini stream. It is copied into one contiguous string, so
  // that mini sector n is found at n x 64.
  const CfbEntry& root = entries_[0];
  if (root.Size > 0) {
    if (root.Size > bytes_.size()) Corrupt("mini stream larger than the file");
    std::uint64_t sectors = (root.Size + sectorSize_ - 1) / sectorSize_;
    std::vector<std::uint32_t> chain = Chain(root.StartSector, fat_, sectorCount_, "mini stream");
    if (chain.size() < sectors) Corrupt("mini stream chain is truncated");
    miniStream_.reserve(static_cast<std::size_t>(root.Size));
    for (std::uint64_t i = 0; i < sectors; ++i) {
      std::string_view s = Sector(chain[i]);
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sectorSize_, root.Size - miniStream_.size()));
      if (s.size() < want) Corrupt("mini stream runs past the end of the file");
      miniStream_.append(s.substr(0, want));
    }
  }
}

// Appends the siblings under id to out, left subtree first, then the entry, then the right
// subtree. The caller sizes seen to the entries; a link to an entry already marked there counts as
// a cycle. Entry 0 is the root and cannot be anyone's child. The pointers refer to elements of
// entries_, so that list must not grow while they are in use.
void CompoundFile::CollectChildren(std::uint32_t id, std::vector<const CfbEntry*>& out, std::vector<bool>& seen) const {
  // In-order walk of the sibling tree, iterative so that a degenerate tree
  // cannot exhaust the stack.
  std::vector<std::uint32_t> stack;
  while (id != kNoStream || !stack.empty()) {
    while (id != kNoStream) {
      if (id >= entries_.size() || id == 0) Corrupt("directory link out of range");
      if (seen[id]) Corrupt("directory tree has a cycle");
      seen[id] = true;
      stack.push_back(id);
      id = entries_[id].Left;
    }
    id = stack.back();
    stack.pop_back();
    out.push_back(&entries_[id]);
    id = entries_[id].Right;
  }
}

// Visits the storages from a work list instead of by recursion, so deep nesting uses no stack. One
// seen list serves the whole tree, which also catches an entry that hangs below two storages; the
// list in Children covers one storage alone.
void CompoundFile::CheckTree() {
  std::vector<bool> seen(entries_.size(), false);
  seen[0] = true;
  std::vector<std::uint32_t> storages{0};
  while (!storages.empty()) {
    std::uint32_t s = storages.back();
    storages.pop_back();
    std::vector<const CfbEntry*> children;
    CollectChildren(entries_[s].Child, children, seen);
    for (const CfbEntry* c : children) {
      if (c->Kind == CfbEntryKind::Root) Corrupt("second root entry");
      if (c->Kind == CfbEntryKind::Storage) storages.push_back(c->Id);
    }
  }
}

std::vector<const CfbEntry*> CompoundFile::Children(const CfbEntry& storage) const {
  std::vector<const CfbEntry*> out;
  if (storage.Kind == CfbEntryKind::Stream) return out;
  std::vector<bool> seen(entries_.size(), false);
  CollectChildren(storage.Child, out, seen);
  return out;
}

// Compares the names of the direct children one by one, so a lookup does not depend on the
// siblings being sorted. The tree is walked anew on each call.
const CfbEntry* CompoundFile::Find(const CfbEntry& storage, std::string_view name) const {
  for (const CfbEntry* e : Children(storage)) {
    if (e->Name == name) return e;
  }
  return nullptr;
}

std::string CompoundFile::ReadStream(const CfbEntry& stream) const { return ReadStream(stream, stream.Size); }

// The full size, not maxBytes, decides where the stream lies: below 4096 bytes in the mini stream,
// from 4096 on in regular sectors. The chain must cover the full size even when just the beginning
// is wanted. The root is refused, since its data is the mini stream.
std::string CompoundFile::ReadStream(const CfbEntry& stream, std::uint64_t maxBytes) const {
  if (stream.Kind != CfbEntryKind::Stream) throw std::invalid_argument("stream");
  std::string out;
  if (stream.Size == 0 || maxBytes == 0) return out;
  const std::uint64_t wanted = std::min(stream.Size, maxBytes);
  if (stream.Size < miniCutoff_) {
    if (stream.Size > miniStream_.size()) Corrupt("stream '" + stream.Name + "' larger than the mini stream");
    std::uint64_t sectors = (stream.Size + kMiniSectorSize - 1) / kMiniSectorSize;
    std::vector<std::uint32_t> chain = Chain(stream.StartSector, miniFat_, miniFat_.size(), "mini");
    if (chain.size() < sectors) Corrupt("stream '" + stream.Name + "' chain is truncated");
    out.reserve(static_cast<std::size_t>(wanted));
    // wanted is at most the stream's size, so i stays below the checked chain length. A stream of
    // 100 bytes needs 2 mini sectors and takes 64 bytes from the first and 36 from the second.
    for (std::uint64_t i = 0; out.size() < wanted; ++i) {
      std::uint64_t at = static_cast<std::uint64_t>(chain[i]) * kMiniSectorSize;
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kMiniSectorSize, wanted - out.size()));
      if (at + want > miniStream_.size()) Corrupt("mini sector out of range");
      out.append(miniStream_, static_cast<std::size_t>(at), want);
    }
    return out;
  }
  // Checked before the reserve below, so a wrong size in the directory cannot ask for more memory
  // than the file itself takes.
  if (stream.Size > bytes_.size()) Corrupt("stream '" + stream.Name + "' larger than the file");
  std::uint64_t sectors = (stream.Size + sectorSize_ - 1) / sectorSize_;
  std::vector<std::uint32_t> chain = Chain(stream.StartSector, fat_, sectorCount_, "stream");
  if (chain.size() < sectors) Corrupt("stream '" + stream.Name + "' chain is truncated");
  out.reserve(static_cast<std::size_t>(wanted));
  for (std::uint64_t i = 0; out.size() < wanted; ++i) {
    std::string_view s = Sector(chain[i]);
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sectorSize_, wanted - out.size()));
    // A short last sector is accepted as long as it holds the bytes still wanted.
    if (s.size() < want) Corrupt("stream '" + stream.Name + "' runs past the end of the file");
    out.append(s.substr(0, want));
  }
  return out;
}

}  // namespace Ruvex::Excel::Formats
