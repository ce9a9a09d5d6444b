#pragma once
// The window platform of this process, or none where windows cannot be
// arranged (outputs are then opened one by one).

#include "Ruvex.UseCase/Windows/IWindowPlatform.h"

namespace Ruvex::UseCase {

struct WindowPlatform {
  // The one macOS window platform, made on first use; null on other systems.
  static IWindowPlatform* Current();
};

}  // namespace Ruvex::UseCase
