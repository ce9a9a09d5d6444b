#pragma once
// How XmlSaxParser reads: through its own fast scanner first (the default) or
// libxml2 alone, and the scanner's buffer sizes. Only tests change these, to
// compare both paths and to put buffer boundaries everywhere.

#include <cstddef>

namespace Ruvex::Excel::Formats {

struct XmlScanOptions {
  bool FastPath = true;
  std::size_t BlockBytes = 256u << 10;   // read from the source at a time
  std::size_t MaxTokenBytes = 4u << 20;  // a longer tag or text run goes to libxml2
};

}  // namespace Ruvex::Excel::Formats
