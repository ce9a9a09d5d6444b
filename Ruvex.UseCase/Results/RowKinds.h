#pragma once
// The row kind word of each kind of result line ("Line.Cell" gives "cell").

#include <string>
#include <string_view>

namespace Ruvex::UseCase {

class RowKinds {
 public:
  // Throws ArgumentOutOfRangeException naming "kindKey" for a key that is no line kind.
  static std::string Of(std::string_view kindKey);
};

}  // namespace Ruvex::UseCase
