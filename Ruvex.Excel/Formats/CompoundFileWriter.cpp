/*
 * Lays a tree of nodes out as one compound file in memory. The constructor flattens the tree into
 * entries_, where an entry's position is its directory id. Write then appends whole sectors to
 * out_ and one link for each to fat_, so the two must grow in step. Large streams come first, then
 * the mini stream, the directory and the mini FAT; the allocation tables follow because they need
 * the final sector count, and the header is filled last, once the start sectors are known. A
 * Layout serves a single Write, since its tables are not reset and the buffer is moved out.
 */
#include "Ruvex.Excel/Formats/CompoundFileWriter.h"

#include <algorithm>
#include <stdexcept>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"

namespace Ruvex::Excel::Formats {

namespace {

constexpr std::uint32_t kChainEnd = 0xFFFFFFFEu;
constexpr std::uint32_t kUnusedSector = 0xFFFFFFFFu;
constexpr std::uint32_t kFatMark = 0xFFFFFFFDu;
constexpr std::uint32_t kDifatMark = 0xFFFFFFFCu;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
// Sector ids must stay below this value; the numbers from here up are reserved for marks such as
// those above.
constexpr std::uint32_t kRegularLimit = 0xFFFFFFFAu;
constexpr std::size_t kMiniStreamCutoff = 4096;
constexpr std::size_t kMiniSectorLength = 64;
constexpr std::size_t kEntryLength = 128;
constexpr std::size_t kHeaderDifatSlots = 109;
// The directory entry's name field: 64 bytes, a full one without terminator.
constexpr std::size_t kNameUnits = 32;

// One directory entry in the making. Left, Right and Child are indexes into entries_, so they
// survive the vector's growth; Node points into the caller's tree, which must outlive the layout.
struct FlatEntry {
  const CfbNode* Node = nullptr;
  std::u16string Name;
  std::u16string Upper;
  std::uint32_t Left = kNoEntry, Right = kNoEntry, Child = kNoEntry;
  bool Red = false;
  std::uint32_t Start = kChainEnd;
  std::uint64_t Size = 0;
};

// The directory's name order: shorter names first, then unit by unit after
// simple upper-casing.
int CompareNames(const FlatEntry& a, const FlatEntry& b) {
  // Length decides before spelling, so "ZZ" sorts ahead of "AAA". A result of 0 means the names
  // are equal apart from case.
  if (a.Name.size() != b.Name.size()) return a.Name.size() < b.Name.size() ? -1 : 1;
  return a.Upper.compare(b.Upper);
}

FlatEntry MakeEntry(const CfbNode& node, bool root) {
  FlatEntry entry;
  entry.Node = &node;
  entry.Name = Core::Text::ToUtf16(node.Name);
  entry.Upper = Core::Text::ToUtf16(Core::Text::ToUpperInvariant(node.Name));
  // The limit counts UTF-16 units, so a character outside the basic plane uses two of the 32.
  if (entry.Name.size() > kNameUnits) throw CompoundFileLayoutException("compound file entry name too long");
  if (root && !node.IsStorage) throw std::invalid_argument("the root of a compound file is a storage");
  return entry;
}

class Layout {
 public:
  Layout(const CfbNode& root, std::uint16_t major) : major_(major), sectorBytes_(major == 4 ? 4096u : 512u) {
    if (major != 3 && major != 4) throw std::invalid_argument("compound file major version");
    entries_.push_back(MakeEntry(root, true));
    Flatten(0);
  }

  std::string Write() {
    out_.assign(sectorBytes_, '\0');  // the header sector, filled last
    // Streams of 4096 bytes and more get sector chains of their own; one of 4095 is left to
    // MiniStream(). An empty stream keeps the default size 0 and the end mark as its start.
    for (FlatEntry& e : entries_) {
      if (e.Node->IsStorage || e.Node->Data.size() < kMiniStreamCutoff) continue;
      e.Size = e.Node->Data.size();
      e.Start = AddChain(e.Node->Data);
    }
    std::string mini = MiniStream();
    // The root entry's start and size describe the mini stream, so both must be set before
    // Directory() serializes the entries.
    entries_[0].Size = mini.size();
    entries_[0].Start = mini.empty() ? kChainEnd : AddChain(mini);
    mini = std::string();
    const std::uint32_t firstDirectory = AddChain(Directory());
    const std::uint32_t directorySectors = SectorsFor(entries_.size() * kEntryLength);
    std::uint32_t firstMiniFat = kChainEnd, miniFatSectors = 0;
    if (!miniFat_.empty()) {
      std::string table;
      for (std::uint32_t v : miniFat_) AppendLE(table, v);
      // The table is filled up with the unused mark before AddChain, whose zero padding would read
      // as links to mini sector 0. With 512-byte sectors, 130 links take 520 bytes, hence two
      // sectors and 1024 bytes.
      miniFatSectors = SectorsFor(table.size());
      while (table.size() < static_cast<std::size_t>(miniFatSectors) * sectorBytes_) AppendLE(table, kUnusedSector);
      firstMiniFat = AddChain(table);
    }
    // No chain may be added after this call: it sizes the FAT from the sectors present and appends
    // the tables behind them.
    WriteAllocationTables();
    WriteHeader(firstDirectory, major_ == 4 ? directorySectors : 0, firstMiniFat, miniFatSectors);
    return std::move(out_);
  }

 private:
  void Flatten(std::size_t index) {
    // This refers to the caller's node, not to an element of entries_, so it stays valid when
    // push_back moves the vector.
    const CfbNode& node = *entries_[index].Node;
    if (!node.IsStorage) return;
    std::vector<FlatEntry> children;
    children.reserve(node.Children.size());
    for (const CfbNode& child : node.Children) children.push_back(MakeEntry(child, false));
    std::sort(children.begin(), children.end(),
              [](const FlatEntry& a, const FlatEntry& b) { return CompareNames(a, b) < 0; });
    // Sorting has put names that differ only in case side by side, so comparing neighbours finds
    // every duplicate.
    for (std::size_t i = 1; i < children.size(); ++i) {
      if (CompareNames(children[i - 1], children[i]) == 0)
        throw CompoundFileLayoutException("duplicate compound file name");
    }
    const std::size_t first = entries_.size();
    // The children of a storage form one unbroken run, which lets Balance turn a sorted position
    // into a directory id by adding `first`. Descending only after the run is complete keeps it
    // unbroken.
    for (FlatEntry& child : children) {
      if (!child.Node->IsStorage && major_ == 3 && child.Node->Data.size() > 0x80000000ull) {
        throw CompoundFileLayoutException("stream too large for a version 3 compound file");
      }
      entries_.push_back(std::move(child));
    }
    const std::size_t count = entries_.size() - first;
    int deepest = 0;
    std::vector<int> depth(count, 0);
    entries_[index].Child = Balance(first, 0, count, 0, depth, deepest);
    // Every path from a storage's child to a leaf then passes the same number
    // of black entries: all levels but the last are full, and the last is red.
    for (std::size_t i = 0; i < count; ++i) entries_[first + i].Red = deepest > 0 && depth[i] == deepest;
    for (std::size_t i = 0; i < count; ++i) Flatten(first + i);
  }

  // The middle of [lo, hi) as the subtree's top, its halves below it.
  std::uint32_t Balance(std::size_t first, std::size_t lo, std::size_t hi, int level, std::vector<int>& depth,
                        int& deepest) {
    // An empty range ends the recursion, and gives a storage without children the "no entry" link.
    if (lo >= hi) return kNoEntry;
    // With four entries the top is 2, its halves are headed by 1 and 3, and 0 hangs below 1. The
    // deepest level is 2, so only entry 0 becomes red; a lone child stays black.
    const std::size_t mid = lo + (hi - lo) / 2;
    depth[mid] = level;
    deepest = std::max(deepest, level);
    // The reference holds through the recursive calls because Balance never adds to entries_.
    FlatEntry& e = entries_[first + mid];
    e.Left = Balance(first, lo, mid, level + 1, depth, deepest);
    e.Right = Balance(first, mid + 1, hi, level + 1, depth, deepest);
    return static_cast<std::uint32_t>(first + mid);
  }

  // Rounds up to whole sectors: with 512-byte sectors, 513 bytes need 2 and 0 bytes need none.
  std::uint32_t SectorsFor(std::uint64_t bytes) const {
    return static_cast<std::uint32_t>((bytes + sectorBytes_ - 1) / sectorBytes_);
  }

  // Appends the data as consecutive sectors and returns the first id, or the end mark for empty
  // data. Sector n starts at (n + 1) * sectorBytes_ in out_, as the header takes the first place.
  std::uint32_t AddChain(std::string_view data) {
    const std::uint64_t count = SectorsFor(data.size());
    if (count == 0) return kChainEnd;
    if (fat_.size() + count >= kRegularLimit) throw CompoundFileLayoutException("compound file too large");
    const auto first = static_cast<std::uint32_t>(fat_.size());
    // Each link names the next sector: three sectors from 10 on get 11, 12 and the end mark.
    for (std::uint64_t k = 0; k < count; ++k) fat_.push_back(k + 1 < count ? first + k + 1 : kChainEnd);
    out_.append(data);
    out_.append(static_cast<std::size_t>(count * sectorBytes_ - data.size()), '\0');
    return first;
  }

  // Packs the small streams into 64-byte mini sectors and records their links in miniFat_. The
  // Start set here counts mini sectors, not file sectors; a reader tells the two apart by the
  // stream's size against the cutoff.
  std::string MiniStream() {
    std::string mini;
    for (FlatEntry& e : entries_) {
      const std::string& data = e.Node->Data;
      if (e.Node->IsStorage || data.empty() || data.size() >= kMiniStreamCutoff) continue;
      // A stream of 100 bytes takes 2 mini sectors, the second closed with 28 zeros, so the next
      // stream begins on a boundary.
      const std::size_t count = (data.size() + kMiniSectorLength - 1) / kMiniSectorLength;
      const auto first = static_cast<std::uint32_t>(miniFat_.size());
      for (std::size_t k = 0; k < count; ++k) miniFat_.push_back(k + 1 < count ? first + k + 1 : kChainEnd);
      e.Start = first;
      e.Size = data.size();
      mini += data;
      mini.append(count * kMiniSectorLength - data.size(), '\0');
    }
    return mini;
  }

  std::string Directory() const {
    std::string dir;
    dir.reserve(static_cast<std::size_t>(SectorsFor(entries_.size() * kEntryLength)) * sectorBytes_);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const FlatEntry& e = entries_[i];
      std::string entry(kEntryLength, '\0');
      // MakeEntry has limited the name to 32 units, so it ends before the length field at offset
      // 64.
      for (std::size_t k = 0; k < e.Name.size(); ++k) StoreLE(entry, 2 * k, static_cast<std::uint16_t>(e.Name[k]));
      // The length counts the terminator, which a full field has no room for.
      StoreLE(entry, 64, static_cast<std::uint16_t>(2 * std::min(e.Name.size() + 1, kNameUnits)));
      entry[66] = static_cast<char>(i == 0 ? 5 : e.Node->IsStorage ? 1 : 2);
      entry[67] = static_cast<char>(e.Red ? 0 : 1);
      StoreLE(entry, 68, e.Left);
      StoreLE(entry, 72, e.Right);
      StoreLE(entry, 76, e.Child);
      std::copy(e.Node->Clsid.begin(), e.Node->Clsid.end(), entry.begin() + 80);
      StoreLE(entry, 96, e.Node->StateBits);
      StoreLE(entry, 100, e.Node->Created);
      StoreLE(entry, 108, e.Node->Modified);
      // Only streams and the root own data. Other storages write zeros here instead of the end
      // mark that their Start still holds.
      const bool plainStorage = i != 0 && e.Node->IsStorage;
      StoreLE(entry, 116, plainStorage ? 0u : e.Start);
      StoreLE(entry, 120, plainStorage ? std::uint64_t{0} : e.Size);
      dir += entry;
    }
    // The last sector is completed with free entries: type 0, and links that say "no entry", since
    // zero would point at the root.
    while (dir.size() % sectorBytes_ != 0) {
      std::string unused(kEntryLength, '\0');
      StoreLE(unused, 68, kNoEntry);
      StoreLE(unused, 72, kNoEntry);
      StoreLE(unused, 76, kNoEntry);
      dir += unused;
    }
    return dir;
  }

  // FAT sectors (and DIFAT sectors, when more than the header's 109 are
  // needed) come last; their number depends on itself, so it is found by
  // raising it until everything fits.
  void WriteAllocationTables() {
    const std::uint64_t perSector = sectorBytes_ / 4;
    const std::uint64_t used = fat_.size();
    std::uint64_t fatCount = 0, difatCount = 0;
    // Example with 128 links per sector and 128 sectors used: the first pass finds 1 FAT sector,
    // the second 2 because that one needs a link too, and the third confirms 2.
    for (;;) {
      const std::uint64_t needFat = (used + fatCount + difatCount + perSector - 1) / perSector;
      // The last slot of a DIFAT sector links to the next one, so a 512-byte sector holds 127 ids.
      // Thus 236 FAT sectors need one DIFAT sector and 237 need two.
      const std::uint64_t needDifat =
          needFat > kHeaderDifatSlots ? (needFat - kHeaderDifatSlots + perSector - 2) / (perSector - 1) : 0;
      if (needFat == fatCount && needDifat == difatCount) break;
      fatCount = needFat;
      difatCount = needDifat;
    }
    if (used + fatCount + difatCount >= kRegularLimit) throw CompoundFileLayoutException("compound file too large");
    fatIds_.clear();
    // The tables' sectors are entered in the FAT themselves, so their ids must be assigned before
    // the FAT is written out. FAT ids come before DIFAT ids, the order in which the bytes follow.
    for (std::uint64_t k = 0; k < fatCount; ++k) {
      fatIds_.push_back(static_cast<std::uint32_t>(fat_.size()));
      fat_.push_back(kFatMark);
    }
    std::vector<std::uint32_t> difatIds;
    for (std::uint64_t k = 0; k < difatCount; ++k) {
      difatIds.push_back(static_cast<std::uint32_t>(fat_.size()));
      fat_.push_back(kDifatMark);
    }
    // The loop above made room for every link, so this only pads and never cuts.
    fat_.resize(fatCount * perSector, kUnusedSector);
    out_.reserve(out_.size() + (fatCount + difatCount) * sectorBytes_);
    for (std::uint32_t v : fat_) AppendLE(out_, v);
    // The first 109 FAT sector ids belong in the header; the DIFAT sectors take up from there.
    std::size_t next = kHeaderDifatSlots;
    for (std::size_t k = 0; k < difatIds.size(); ++k) {
      for (std::uint64_t slot = 0; slot + 1 < perSector; ++slot) {
        AppendLE(out_, next < fatIds_.size() ? fatIds_[next] : kUnusedSector);
        ++next;
      }
      AppendLE(out_, k + 1 < difatIds.size() ? difatIds[k + 1] : kChainEnd);
    }
    firstDifat_ = difatIds.empty() ? kChainEnd : difatIds[0];
    difatCount_ = static_cast<std::uint32_t>(difatIds.size());
  }

  void WriteHeader(std::uint32_t firstDirectory, std::uint32_t directorySectors, std::uint32_t firstMiniFat,
                   std::uint32_t miniFatSectors) {
    static constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(kSignature), std::end(kSignature), out_.begin());
    StoreLE(out_, 24, std::uint16_t{0x003E});
    StoreLE(out_, 26, major_);
    StoreLE(out_, 28, std::uint16_t{0xFFFE});
    // Sector sizes are stored as powers of two: 12 for 4096 bytes, 9 for 512, and below it 6 for
    // the 64-byte mini sector.
    StoreLE(out_, 30, static_cast<std::uint16_t>(major_ == 4 ? 12 : 9));
    StoreLE(out_, 32, std::uint16_t{6});
    StoreLE(out_, 40, directorySectors);
    StoreLE(out_, 44, static_cast<std::uint32_t>(fatIds_.size()));
    StoreLE(out_, 48, firstDirectory);
    StoreLE(out_, 56, static_cast<std::uint32_t>(kMiniStreamCutoff));
    StoreLE(out_, 60, firstMiniFat);
    StoreLE(out_, 64, miniFatSectors);
    StoreLE(out_, 68, firstDifat_);
    StoreLE(out_, 72, difatCount_);
    for (std::size_t k = 0; k < kHeaderDifatSlots; ++k) {
      StoreLE(out_, 76 + 4 * k, k < fatIds_.size() ? fatIds_[k] : kUnusedSector);
    }
  }

  std::uint16_t major_;
  std::uint32_t sectorBytes_;
  std::vector<FlatEntry> entries_;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<std::uint32_t> fatIds_;
  std::uint32_t firstDifat_ = kChainEnd;
  std::uint32_t difatCount_ = 0;
  std::string out_;
};

}  // namespace

std::string CompoundFileWriter::Write(const CfbNode& root, Options options) {
  return Layout(root, options.MajorVersion).Write();
}

}  // namespace Ruvex::Excel::Formats
