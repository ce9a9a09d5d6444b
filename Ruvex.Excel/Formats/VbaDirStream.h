#pragma once
// The decompressed "dir" stream of a VBA project: a flat run of records
// (2-byte id, 4-byte size, data) that name the project's code page and, for
// each module, its name, the stream that holds it, where the source starts in
// that stream and whether it is a standard module or a class-like one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Excel::Formats {

enum class VbaModuleType {
  Procedural,     // a standard module
  NonProcedural,  // a class, document or form module
};

struct VbaDirModule {
  std::string Name;              // UTF-8
  std::string StreamName;        // UTF-8
  std::uint32_t TextOffset = 0;  // where the compressed source starts in the stream
  VbaModuleType Type = VbaModuleType::Procedural;
};

struct VbaDirInfo {
  int CodePage = 1252;
  std::vector<VbaDirModule> Modules;  // in stream order
};

class VbaDirStream {
 public:
  // Raises InvalidDataException for a record that runs past the end, a module
  // without a name, stream name or offset, a module count that disagrees with
  // the modules found, or a code page ICU cannot convert.
  static VbaDirInfo Parse(std::string_view decompressed);
};

}  // namespace Ruvex::Excel::Formats
