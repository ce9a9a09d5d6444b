#pragma once
// The refers-to formula of a defined name as shown to the user: always with
// its leading "=" (an empty formula shows as "=").

#include <string>

#include "Ruvex.Core/Model/DefinedName.h"

namespace Ruvex::Core::Model {

class NameDisplayText {
 public:
  static std::string RefersTo(const DefinedName& name) {
    return !name.RefersTo.empty() && name.RefersTo[0] == '=' ? name.RefersTo : "=" + name.RefersTo;
  }
};

}  // namespace Ruvex::Core::Model
