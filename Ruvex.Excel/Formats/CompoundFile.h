#pragma once
// A reader of compound files (the container of legacy workbooks, encrypted
// packages and VBA projects), versions 3 and 4: header, FAT, DIFAT, MiniFAT
// and the directory tree. The file is held in memory; every sector number,
// chain and tree link is checked, so a cycle, a sector beyond the end or a
// chain shorter than its stream raises CompoundFileException, never a hang or
// a read out of bounds.

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Excel::Formats {

class CompoundFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // A stream that cannot be read, named by its path in the file as the user may be told it.
  CompoundFileException(const std::string& message, std::string stream)
      : std::runtime_error(message + ": " + stream), stream_(std::move(stream)) {}
  // The path of the stream that could not be read; empty when the failure is not one stream's.
  const std::string& Stream() const noexcept { return stream_; }

 private:
  std::string stream_;
};

enum class CfbEntryKind { Storage, Stream, Root };

struct CfbEntry {
  std::string Name;  // UTF-8
  CfbEntryKind Kind = CfbEntryKind::Stream;
  std::uint32_t Id = 0;
  std::uint64_t Size = 0;
  std::uint32_t StartSector = 0;
  std::uint32_t Left = 0, Right = 0, Child = 0;
  // Kept so that a rewritten file says what the original said.
  std::array<unsigned char, 16> Clsid{};
  std::uint32_t StateBits = 0;
  std::uint64_t Created = 0, Modified = 0;
};

class CompoundFile {
 public:
  static constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

  static bool StartsWithSignature(std::string_view bytes) noexcept;
  // Signature, byte order and a version with its sector size (3 with 512-byte,
  // 4 with 4096-byte sectors), judged on the first 512 bytes.
  static bool HasValidHeader(std::string_view bytes) noexcept;

  // Parses the container and its directory tree; streams are read on demand.
  static std::unique_ptr<CompoundFile> Read(std::string bytes);

  const CfbEntry& Root() const noexcept { return entries_[0]; }
  // The entries of a storage in directory order.
  std::vector<const CfbEntry*> Children(const CfbEntry& storage) const;
  // Exact, case-sensitive name lookup among a storage's children.
  const CfbEntry* Find(const CfbEntry& storage, std::string_view name) const;
  std::string ReadStream(const CfbEntry& stream) const;
  // At most the first `maxBytes` of a stream.
  std::string ReadStream(const CfbEntry& stream, std::uint64_t maxBytes) const;

 private:
  CompoundFile() = default;
  void ParseHeader();
  void ReadFat();
  void ReadDirectory();
  void CheckTree();
  std::vector<std::uint32_t> Chain(std::uint32_t start, const std::vector<std::uint32_t>& table, std::uint64_t limit,
                                   const char* what) const;
  std::string_view Sector(std::uint32_t id) const;
  void CollectChildren(std::uint32_t id, std::vector<const CfbEntry*>& out, std::vector<bool>& seen) const;

  std::string bytes_;
  std::uint32_t sectorSize_ = 512;
  std::uint32_t sectorCount_ = 0;
  std::uint16_t major_ = 3;
  std::uint32_t miniCutoff_ = 4096;
  std::uint32_t firstDirSector_ = 0, firstMiniFatSector_ = 0, miniFatSectors_ = 0;
  std::uint32_t firstDifatSector_ = 0, difatSectors_ = 0, fatSectors_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<CfbEntry> entries_;
  std::string miniStream_;
};

}  // namespace Ruvex::Excel::Formats
