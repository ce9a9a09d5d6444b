#pragma once
// Where the folder and tree runners put the copies of one file pair: a folder
// and a name prefix per side.

#include <string>

namespace Ruvex::Excel {

struct PaintOutputSpec {
  std::string DirA;
  std::string PrefixA;
  std::string DirB;
  std::string PrefixB;

  friend bool operator==(const PaintOutputSpec&, const PaintOutputSpec&) = default;
};

}  // namespace Ruvex::Excel
