#pragma once
// One storage or stream of a compound file, held whole in memory with
// everything below it: what CompoundFileWriter writes, and what a read file
// becomes when it is to be changed (a stream replaced, an entry dropped) and
// written out again.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Formats/CompoundFile.h"

namespace Ruvex::Excel::Formats {

struct CfbNode {
  // Storages deeper than this are refused when a file is read into nodes: no
  // writer nests anywhere near it, and the walks over the tree stay shallow.
  static constexpr int MaxDepth = 64;

  std::string Name;  // UTF-8
  bool IsStorage = false;
  std::string Data;  // a stream's bytes
  std::array<unsigned char, 16> Clsid{};
  std::uint32_t StateBits = 0;
  std::uint64_t Created = 0, Modified = 0;
  std::vector<CfbNode> Children;  // a storage's entries

  static CfbNode Storage(std::string name);
  static CfbNode Stream(std::string name, std::string data);
  // The root of a read file with every storage and stream below it, streams
  // read whole. A broken chain raises CompoundFileException, too deep a
  // nesting too; a file larger than the memory can hold, std::bad_alloc.
  static CfbNode FromFile(const CompoundFile& file);

  // The child of this name (exact, case-sensitive), or null.
  CfbNode* Find(std::string_view name);
  const CfbNode* Find(std::string_view name) const;
  // Drops the child of this name; false when there was none.
  bool Remove(std::string_view name);
  // A stream child of this name holding `data`, added or put in place of an
  // existing child of that name.
  CfbNode& PutStream(std::string name, std::string data);
};

}  // namespace Ruvex::Excel::Formats
