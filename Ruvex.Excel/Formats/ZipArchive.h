#pragma once
// Read-only access to a zip archive (a workbook package): its entries in
// archive order, lookup by name, and streaming of an entry's inflated bytes.
// Every entry is read under a byte limit and no further than the size it
// declares, and an entry whose declared sizes make it a zip bomb (over the
// limit, or a large one packed far tighter than any real part) is refused
// before anything is inflated: a small file that would inflate to gigabytes is
// reported as damaged data at once instead of costing time or memory.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Ruvex.Excel/Formats/ByteSource.h"

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

namespace Ruvex::Excel::Formats {

struct ZipEntryInfo {
  std::string Name;  // as stored; "\" is not rewritten here
  std::uint64_t Index = 0;
  std::uint64_t Size = 0;  // declared inflated size
  bool SizeKnown = false;  // the archive declares Size
  std::uint64_t CompressedSize = 0;
  // The central directory's external file attributes (MS-DOS bits below,
  // a Unix mode in the upper 16 bits when the archiver wrote one).
  std::uint32_t ExternalAttributes = 0;
  std::uint32_t Crc = 0;
  // Deflated without encryption: read through our own inflater (and copyable
  // as it is stored).
  bool PlainDeflate = false;
};

// Sequential reader of one entry's inflated bytes, or of its deflated bytes
// as stored, which are then inflated on the side only to be checked.
class ZipEntryReader final : public ByteSource {
 public:
  enum class Mode { LibzipInflates, Inflate, CheckedCompressed };
  ZipEntryReader(zip_file_t* file, std::string name, std::uint64_t limit);
  // `file` opened for its compressed bytes; `crc` and `size` are the entry's
  // declared checksum and inflated size, which the data must match;
  // `compressedSize` its declared compressed size.
  ZipEntryReader(zip_file_t* file, std::string name, std::uint64_t limit, Mode mode, std::uint32_t crc,
                 std::uint64_t size, std::uint64_t compressedSize);
  ~ZipEntryReader() override;
  ZipEntryReader(const ZipEntryReader&) = delete;
  ZipEntryReader& operator=(const ZipEntryReader&) = delete;

  // Up to n bytes; 0 at the end. Damaged data, a bad checksum or more bytes
  // than the limit raise InvalidDataException.
  std::size_t Read(void* buffer, std::size_t n) override;
  std::optional<std::uint64_t> SizeHint() const override { return sizeHint_; }
  const std::string& Name() const noexcept { return name_; }

 private:
  struct Inflater;
  std::size_t ReadInflated(void* buffer, std::size_t n);
  std::size_t ReadCompressed(void* buffer, std::size_t n);
  std::size_t ReadRaw(void* buffer, std::size_t n);
  void Count(std::size_t n);
  void CheckEnd();
  [[noreturn]] void Damaged(int zipError) const;

  zip_file_t* file_;
  std::string name_;
  std::uint64_t limit_;
  std::uint64_t total_ = 0;
  std::optional<std::uint64_t> sizeHint_;
  Mode mode_ = Mode::LibzipInflates;
  std::unique_ptr<Inflater> inflater_;
};

class ZipArchive {
 public:
  // An inflated part larger than this is damaged data (a zip bomb, or a part no
  // spreadsheet application writes).
  static constexpr std::uint64_t DefaultEntryLimit = 4ull << 30;
  // Deflate packs at most about 1032:1, and only runs of one repeated pattern
  // come near that; package parts compress some 5:1 to 50:1. A part that
  // declares more than LargeEntryBytes at a ratio above MaxLargeEntryRatio is a
  // zip bomb (inflating it would take seconds), and refused unread.
  static constexpr std::uint64_t LargeEntryBytes = 256ull << 20;
  static constexpr std::uint64_t MaxLargeEntryRatio = 200;

  // Takes ownership of an open, readable file descriptor (closed also on failure).
  // Data that is no zip archive raises InvalidDataException.
  static std::unique_ptr<ZipArchive> FromDescriptor(int fd);
  static std::unique_ptr<ZipArchive> FromBytes(std::shared_ptr<const std::string> bytes);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  const std::vector<ZipEntryInfo>& Entries() const noexcept { return entries_; }
  // The first entry whose stored name equals `name` exactly.
  const ZipEntryInfo* FindExact(std::string_view name) const;
  // The first entry, in archive order, whose name (with "\" read as "/") equals
  // `name` ignoring case (ordinal, invariant upper-casing).
  const ZipEntryInfo* FindIgnoringCase(std::string_view name) const;

  // The entry's inflated bytes. An entry that declares more than `limit`
  // bytes, or a zip bomb's sizes, raises InvalidDataException here; its reader
  // raises it as soon as the data passes `limit` or the declared size.
  std::unique_ptr<ZipEntryReader> Open(const ZipEntryInfo& entry, std::uint64_t limit = DefaultEntryLimit) const;
  // The deflated bytes of a PlainDeflate entry as stored, checked as they
  // pass (refused up front, damaged data, a bad checksum or more inflated
  // bytes than `limit` or than declared raise InvalidDataException, as Open
  // and its reader do).
  std::unique_ptr<ZipEntryReader> OpenCompressed(const ZipEntryInfo& entry,
                                                 std::uint64_t limit = DefaultEntryLimit) const;
  // The whole inflated entry; InvalidDataException beyond `limit` bytes.
  std::string ReadAll(const ZipEntryInfo& entry, std::uint64_t limit) const;

  // What readers derive from an entry once and share while the archive lives
  // (parsed relationships, for one): `make` runs at most once per key that
  // succeeds, and the value stays put. Keys name the kind of value.
  template <class T, class Make>
  const T& Derived(const std::string& key, Make make) const {
    {
      std::lock_guard lock(derivedLock_);
      if (auto it = derived_.find(key); it != derived_.end()) return *static_cast<const T*>(it->second.get());
    }
    std::shared_ptr<const void> made = std::make_shared<const T>(make());
    std::lock_guard lock(derivedLock_);
    return *static_cast<const T*>(derived_.try_emplace(key, std::move(made)).first->second.get());
  }

 private:
  ZipArchive(zip_t* archive, std::shared_ptr<const std::string> keepAlive);
  void Index();
  // Refuses an entry by its declared sizes; gives the limit its reader keeps.
  static std::uint64_t ReadLimit(const ZipEntryInfo& entry, std::uint64_t limit);

  zip_t* archive_;
  std::shared_ptr<const std::string> keepAlive_;
  std::vector<ZipEntryInfo> entries_;
  std::unordered_map<std::string, std::size_t> exact_;
  mutable std::optional<std::unordered_map<std::string, std::size_t>> folded_;
  mutable std::mutex derivedLock_;
  mutable std::unordered_map<std::string, std::shared_ptr<const void>> derived_;
};

// The entry's name with every "\" turned into "/".
std::string EntryPath(const ZipEntryInfo& entry);

}  // namespace Ruvex::Excel::Formats
