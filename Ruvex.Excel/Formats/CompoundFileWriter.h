#pragma once
// Writes a compound file (version 3 with 512-byte sectors, or version 4 with
// 4096-byte sectors) from a tree of CfbNode: streams under 4096 bytes in the
// mini stream, the rest in sector chains, the directory as balanced red-black
// trees in the format's name order, and the DIFAT when the FAT outgrows the
// header. The layout depends only on the tree (children are written in the
// format's name order, whatever order they are given in), so a file written
// here, read back and written again comes out byte for byte the same.

#include <cstdint>
#include <string>

#include "Ruvex.Excel/Formats/CfbNode.h"

namespace Ruvex::Excel::Formats {

class CompoundFileWriter {
 public:
  struct Options {
    std::uint16_t MajorVersion = 3;  // 3 or 4
  };

  // The whole file. The root must be a storage; names must be 1 to 31 UTF-16
  // units without "/", "\", ":" or "!", and unique in their storage ignoring
  // case; version 3 holds streams up to 2 GiB. Anything else is an
  // std::invalid_argument.
  static std::string Write(const CfbNode& root, Options options);
  static std::string Write(const CfbNode& root) { return Write(root, Options{}); }
};

}  // namespace Ruvex::Excel::Formats
