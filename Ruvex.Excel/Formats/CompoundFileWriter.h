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
#include "Ruvex.Excel/Formats/CompoundFile.h"

namespace Ruvex::Excel::Formats {

// A tree that a compound file cannot hold: two entries of one storage whose
// names differ in case only, a name longer than the directory's 32 units, a
// stream or a file beyond the format's sizes. A tree read from a file can be
// such a tree, so its callers treat this as a damaged file.
class CompoundFileLayoutException : public CompoundFileException {
 public:
  using CompoundFileException::CompoundFileException;
};

class CompoundFileWriter {
 public:
  struct Options {
    std::uint16_t MajorVersion = 3;  // 3 or 4
  };

  // The whole file. Names are written as they are, as the reader gives them:
  // up to 32 UTF-16 units, whatever their characters (the format forbids
  // "/", "\", ":" and "!", but files that hold them read, and a rewritten
  // file must keep what it held). Names must be unique in their storage
  // ignoring case, and version 3 holds streams up to 2 GiB; a tree beyond
  // that raises CompoundFileLayoutException. A root that is no storage or an
  // unknown version is an std::invalid_argument.
  static std::string Write(const CfbNode& root, Options options);
  static std::string Write(const CfbNode& root) { return Write(root, Options{}); }
};

}  // namespace Ruvex::Excel::Formats
