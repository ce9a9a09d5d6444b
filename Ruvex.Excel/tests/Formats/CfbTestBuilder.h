/*
 * Lays out a compound file in memory. BuildCfb sends each stream by its size to the mini stream or
 * to a chain of 512-byte sectors, appends the FAT behind them, and then fills in directory and
 * header from the sector numbers gathered on the way. Sector n starts at byte 512 + n * 512,
 * because the header takes the first 512 bytes. The returned layout pairs the image with the
 * sector numbers a test needs to damage a chosen link.
 */
#pragma once
// Builds small version-3 compound files for tests: streams in the root storage
// (and optionally one sub-storage), small streams in the mini stream.

#include <cstdint>
#include <string>
#include <vector>

namespace Ruvex::Excel::Formats::Testing {

struct CfbStreamInput {
  std::string Name;
  // The length decides the placement: 1 to 4095 bytes go to the mini stream, 4096 or more to
  // regular sectors, and an empty stream gets no sector.
  std::string Data;
  bool InSubStorage = false;
};

struct CfbLayout {
  std::string Bytes;
  // Sector numbers, for tests that damage them.
  std::uint32_t FirstDirSector = 0;
  std::vector<std::uint32_t> FatSectors;
  // Counts mini sectors for data below 4096 bytes and regular sectors from there on; an empty
  // stream has 0xFFFFFFFE.
  std::vector<std::uint32_t> StreamStart;  // by input index
};

// Little-endian and in place, so the string must already reach past `at + 1`: 0xFFFE is stored as
// FE FF.
inline void PutU16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
inline void PutU32(std::string& b, std::size_t at, std::uint32_t v) {
  PutU16(b, at, static_cast<std::uint16_t>(v));
  PutU16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// The header's 109 slots are the only place FAT sectors are listed, so the file must need no more
// than 109 of them, about 7 MB in all.
inline CfbLayout BuildCfb(const std::vector<CfbStreamInput>& streams, std::string subStorageName = "Sub") {
  const std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFat = 0xFFFFFFFD;
  bool hasSub = false;
  for (const auto& s : streams) hasSub |= s.InSubStorage;
  // Directory entries: 0 root, then streams, then the storage.
  std::size_t entryCount = 1 + streams.size() + (hasSub ? 1 : 0);
  // Four 128-byte entries fill a sector, rounded up: root, four streams and a storage make 6
  // entries, hence 2 sectors.
  std::size_t dirSectors = (entryCount + 3) / 4;

  std::string mini;
  std::vector<std::uint32_t> miniFat;
  std::vector<std::uint32_t> start(streams.size(), kEnd);
  std::vector<const CfbStreamInput*> big;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const auto& s = streams[i];
    if (s.Data.empty() || s.Data.size() >= 4096) continue;
    std::uint32_t first = static_cast<std::uint32_t>(miniFat.size());
    std::size_t n = (s.Data.size() + 63) / 64;
    // Each entry names the next mini sector and the last one ends the chain: 100 bytes as the
    // first stream take two, with the entries 1 and kEnd.
    for (std::size_t k = 0; k < n; ++k) miniFat.push_back(k + 1 < n ? first + k + 1 : kEnd);
    start[i] = first;
    std::string padded = s.Data;
    // Padding to whole mini sectors keeps mini sector k at byte k * 64 of the mini stream.
    padded.resize(n * 64, '\0');
    mini += padded;
  }
  std::size_t miniFatSectors = (miniFat.size() + 127) / 128;
  std::size_t miniStreamSectors = (mini.size() + 511) / 512;

  std::vector<std::string> sectors;
  std::vector<std::uint32_t> fat;
  // Grows `sectors` and `fat` in step, so that fat[i] always describes sector i. A count of 0 adds
  // nothing and returns kEnd, which serves as an empty chain's start.
  auto chain = [&](std::size_t count) {
    std::uint32_t first = static_cast<std::uint32_t>(sectors.size());
    for (std::size_t k = 0; k < count; ++k) {
      sectors.emplace_back(512, '\0');
      fat.push_back(k + 1 < count ? first + k + 1 : kEnd);
    }
    return count ? first : kEnd;
  };
  CfbLayout layout;
  // The order of these calls fixes the sector numbers: the directory starts at 0 and the mini FAT,
  // if there is one, comes right behind it.
  layout.FirstDirSector = chain(dirSectors);
  std::uint32_t miniFatStart = chain(miniFatSectors);
  std::uint32_t miniStreamStart = chain(miniStreamSectors);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (streams[i].Data.size() < 4096) continue;
    std::uint32_t first = chain((streams[i].Data.size() + 511) / 512);
    start[i] = first;
    for (std::size_t k = 0; k < streams[i].Data.size(); k += 512) {
      sectors[first + k / 512] = streams[i].Data.substr(k, 512);
      sectors[first + k / 512].resize(512, '\0');
    }
  }
  for (std::size_t k = 0; k < miniFatSectors; ++k) {
    std::string& s = sectors[miniFatStart + k];
    for (std::size_t j = 0; j < 128; ++j) {
      std::size_t idx = k * 128 + j;
      PutU32(s, j * 4, idx < miniFat.size() ? miniFat[idx] : kFree);
    }
  }
  for (std::size_t k = 0; k < miniStreamSectors; ++k) {
    std::string part = mini.substr(k * 512, 512);
    part.resize(512, '\0');
    sectors[miniStreamStart + k] = part;
  }
  // FAT sectors last; their count depends on the total.
  std::size_t fatSectors = 1;
  while ((sectors.size() + fatSectors) > fatSectors * 128) ++fatSectors;
  // The FAT also has to describe its own sectors: 127 other sectors still fit with one FAT sector,
  // 128 need two.
  for (std::size_t k = 0; k < fatSectors; ++k) {
    layout.FatSectors.push_back(static_cast<std::uint32_t>(sectors.size()));
    sectors.emplace_back(512, '\0');
    fat.push_back(kFat);
  }
  // A separate pass, since a FAT sector may hold the entries of FAT sectors added after it.
  for (std::size_t k = 0; k < fatSectors; ++k) {
    std::string& s = sectors[layout.FatSectors[k]];
    for (std::size_t j = 0; j < 128; ++j) {
      std::size_t idx = k * 128 + j;
      PutU32(s, j * 4, idx < fat.size() ? fat[idx] : kFree);
    }
  }
  // Directory.
  auto entry = [&](std::size_t id, const std::string& name, int type, std::uint32_t left, std::uint32_t right,
                   std::uint32_t child, std::uint32_t first, std::uint32_t size) {
    // Directory sectors are consecutive, so no chain is followed: entry 5 lies in the second one,
    // at byte 128.
    std::string& s = sectors[layout.FirstDirSector + id / 4];
    std::size_t at = (id % 4) * 128;
    for (std::size_t c = 0; c < name.size() && c < 31; ++c) PutU16(s, at + 2 * c, static_cast<unsigned char>(name[c]));
    // Counted in bytes with the terminator: "Root Entry" has 10 characters and gives 22.
    PutU16(s, at + 64, static_cast<std::uint16_t>((name.size() + 1) * 2));
    s[at + 66] = static_cast<char>(type);
    s[at + 67] = 1;
    PutU32(s, at + 68, left);
    PutU32(s, at + 72, right);
    PutU32(s, at + 76, child);
    PutU32(s, at + 116, first);
    PutU32(s, at + 120, size);
  };
  // Unused slots need explicit free links, as the 0 of a blank sector would point to the root
  // entry.
  for (std::size_t id = entryCount; id < dirSectors * 4; ++id) {
    entry(id, "", 0, kFree, kFree, kFree, 0, 0);
  }
  std::vector<std::uint32_t> rootKids, subKids;
  for (std::size_t i = 0; i < streams.size(); ++i) (streams[i].InSubStorage ? subKids : rootKids).push_back(1 + i);
  std::uint32_t subId = static_cast<std::uint32_t>(1 + streams.size());
  if (hasSub) rootKids.push_back(subId);
  // Siblings form a plain list through their right links, in input order, instead of a balanced
  // tree; left links stay free.
  auto rightOf = [&](const std::vector<std::uint32_t>& kids, std::uint32_t id) {
    for (std::size_t k = 0; k + 1 < kids.size(); ++k)
      if (kids[k] == id) return kids[k + 1];
    return kFree;
  };
  // The root entry's start and size describe the mini stream, which is how a reader finds the
  // small streams.
  entry(0, "Root Entry", 5, kFree, kFree, rootKids.empty() ? kFree : rootKids[0], miniStreamStart,
        static_cast<std::uint32_t>(mini.size()));
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const auto& kids = streams[i].InSubStorage ? subKids : rootKids;
    std::uint32_t id = static_cast<std::uint32_t>(1 + i);
    entry(id, streams[i].Name, 2, kFree, rightOf(kids, id), kFree, start[i],
          static_cast<std::uint32_t>(streams[i].Data.size()));
  }
  if (hasSub) entry(subId, subStorageName, 1, kFree, kFree, subKids.empty() ? kFree : subKids[0], 0, 0);

  std::string header(512, '\0');
  const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int k = 0; k < 8; ++k) header[k] = static_cast<char>(sig[k]);
  PutU16(header, 24, 0x3E);
  PutU16(header, 26, 3);
  PutU16(header, 28, 0xFFFE);
  // Sector sizes are stored as powers of two: 9 for 512 bytes, 6 for mini sectors of 64.
  PutU16(header, 30, 9);
  PutU16(header, 32, 6);
  PutU32(header, 44, static_cast<std::uint32_t>(fatSectors));
  PutU32(header, 48, layout.FirstDirSector);
  // Must match the 4096 that split the streams above, or a reader would look for them in the wrong
  // place.
  PutU32(header, 56, 4096);
  PutU32(header, 60, miniFatSectors ? miniFatStart : kEnd);
  PutU32(header, 64, static_cast<std::uint32_t>(miniFatSectors));
  PutU32(header, 68, kEnd);
  PutU32(header, 72, 0);
  for (std::size_t k = 0; k < 109; ++k) PutU32(header, 76 + 4 * k, k < fatSectors ? layout.FatSectors[k] : kFree);
  layout.Bytes = header;
  for (const auto& s : sectors) layout.Bytes += s;
  layout.StreamStart = start;
  return layout;
}

}  // namespace Ruvex::Excel::Formats::Testing
