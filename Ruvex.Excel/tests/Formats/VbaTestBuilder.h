#pragma once
// Builds VBA project pieces for tests: compressed containers made of literal
// tokens only (valid, if not small), dir streams and whole project files.

#include <cstdint>
#include <string>
#include <vector>

#include "Ruvex.Excel/tests/Formats/CfbTestBuilder.h"

namespace Ruvex::Excel::Formats::Testing {

// Full 4096-byte blocks go into raw chunks, the rest into chunks of literal
// tokens (at most 3640 bytes each, so that a chunk stays within 4098 bytes).
inline std::string CompressLiterals(const std::string& data) {
  std::string out = "\x01";
  auto chunk = [&](std::uint16_t header, const std::string& body) {
    out.push_back(static_cast<char>(header & 0xFF));
    out.push_back(static_cast<char>(header >> 8));
    out += body;
  };
  std::size_t start = 0;
  while (start < data.size()) {
    if (data.size() - start >= 4096) {
      chunk(0x3FFF, data.substr(start, 4096));
      start += 4096;
      continue;
    }
    const std::string part = data.substr(start, 3640);
    std::string body;
    for (std::size_t i = 0; i < part.size(); i += 8) {
      body.push_back('\0');  // up to eight literals follow
      body += part.substr(i, 8);
    }
    chunk(static_cast<std::uint16_t>(0xB000 | (body.size() - 1)), body);
    start += part.size();
  }
  return out;
}

inline void AppendRecord(std::string& s, std::uint16_t id, const std::string& data) {
  s.push_back(static_cast<char>(id & 0xFF));
  s.push_back(static_cast<char>(id >> 8));
  const auto n = static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  s += data;
}

inline std::string U16Bytes(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string U32Bytes(std::uint32_t v) {
  return U16Bytes(static_cast<std::uint16_t>(v)) + U16Bytes(static_cast<std::uint16_t>(v >> 16));
}

inline std::string Utf16Le(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += U16Bytes(static_cast<std::uint16_t>(c));
  return out;
}

struct DirEntry {
  std::string Name;            // in the project's code page
  std::u16string NameUnicode;  // empty: no unicode record
  std::string Stream;
  std::uint32_t Offset = 0;
  bool Procedural = true;
};

// A dir stream with the records a spreadsheet application writes, in order.
inline std::string BuildDir(const std::vector<DirEntry>& modules, std::uint16_t codePage = 1252,
                            int declaredCount = -1) {
  std::string s;
  AppendRecord(s, 0x0001, U32Bytes(1));      // SysKind
  AppendRecord(s, 0x0002, U32Bytes(0x409));  // LCID
  AppendRecord(s, 0x0014, U32Bytes(0x409));  // LCIDINVOKE
  AppendRecord(s, 0x0003, U16Bytes(codePage));
  AppendRecord(s, 0x0004, "VBAProject");
  AppendRecord(s, 0x0005, "");  // doc string
  AppendRecord(s, 0x0040, "");
  AppendRecord(s, 0x0006, "");  // help file
  AppendRecord(s, 0x003D, "");
  AppendRecord(s, 0x0007, U32Bytes(0));
  AppendRecord(s, 0x0008, U32Bytes(0));
  // Version: its size field says 4 but 6 bytes follow.
  AppendRecord(s, 0x0009, U32Bytes(0x5B6F2AD8));
  s += U16Bytes(0x0006);
  AppendRecord(s, 0x000C, "");  // constants
  AppendRecord(s, 0x003C, "");
  AppendRecord(s, 0x0016, "stdole");  // a reference
  AppendRecord(s, 0x003E, Utf16Le(u"stdole"));
  AppendRecord(s, 0x000D, U32Bytes(0) + "\x00\x00");
  AppendRecord(s, 0x000F, U16Bytes(static_cast<std::uint16_t>(declaredCount < 0 ? modules.size() : declaredCount)));
  AppendRecord(s, 0x0013, U16Bytes(0xFFFF));
  for (const auto& m : modules) {
    AppendRecord(s, 0x0019, m.Name);
    if (!m.NameUnicode.empty()) AppendRecord(s, 0x0047, Utf16Le(m.NameUnicode));
    AppendRecord(s, 0x001A, m.Stream);
    AppendRecord(s, 0x0032, m.NameUnicode.empty() ? "" : Utf16Le(std::u16string(m.Stream.begin(), m.Stream.end())));
    AppendRecord(s, 0x001C, "");
    AppendRecord(s, 0x0048, "");
    AppendRecord(s, 0x0031, U32Bytes(m.Offset));
    AppendRecord(s, 0x001E, U32Bytes(0));
    AppendRecord(s, 0x002C, U16Bytes(0xFFFF));
    AppendRecord(s, m.Procedural ? 0x0021 : 0x0022, "");
    AppendRecord(s, 0x002B, "");
  }
  AppendRecord(s, 0x0010, "");
  return s;
}

struct ProjectModule {
  DirEntry Dir;
  std::string Source;      // in the project's code page
  std::string Cache = "";  // bytes before the source (the offset is set from it)
};

// A vbaProject file: a PROJECT stream at the root and a VBA storage holding
// dir, _VBA_PROJECT and the module streams.
inline std::string BuildProject(std::vector<ProjectModule> modules, std::uint16_t codePage = 1252) {
  std::vector<DirEntry> dir;
  std::vector<CfbStreamInput> streams = {{"PROJECT", "ID=\"{00000000-0000-0000-0000-000000000000}\"\r\n"}};
  for (auto& m : modules) {
    m.Dir.Offset = static_cast<std::uint32_t>(m.Cache.size());
    dir.push_back(m.Dir);
    streams.push_back({m.Dir.Stream, m.Cache + CompressLiterals(m.Source), true});
  }
  streams.push_back({"dir", CompressLiterals(BuildDir(dir, codePage)), true});
  streams.push_back({"_VBA_PROJECT", std::string("\xCC\x61\xFF\xFF\x00\x00\x00", 7), true});
  return BuildCfb(streams, "VBA").Bytes;
}

}  // namespace Ruvex::Excel::Formats::Testing
