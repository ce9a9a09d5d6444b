#pragma once
// The module sources of a VBA project held in a compound file: finds the VBA
// storage (at the root of a vbaProject part, or one storage down in a legacy
// workbook's macro storage), reads its dir stream and decompresses and decodes
// each module's source.

#include <cstddef>
#include <string>
#include <vector>

#include "Ruvex.Excel/Formats/VbaDirStream.h"

namespace Ruvex::Excel::Formats {

class CompoundFile;

struct VbaModuleSource {
  std::string Name;
  VbaModuleType Type = VbaModuleType::Procedural;
  std::string Source;  // UTF-8, attribute lines included
};

class VbaProject {
 public:
  // All module sources of one project together stay below this.
  static constexpr std::size_t DefaultSourceLimit = 256u << 20;

  // The modules in dir-stream order; none when the file holds no VBA storage.
  // Raises InvalidDataException when the dir stream or a module is damaged or
  // a module's stream is missing, and CompoundFileException from the file.
  static std::vector<VbaModuleSource> ReadSources(const CompoundFile& file,
                                                  std::size_t sourceLimit = DefaultSourceLimit);
};

}  // namespace Ruvex::Excel::Formats
