#pragma once
// What the window arranger needs of the desktop: make the files' applications
// ready, find windows by title, move one into a slot, raise one.

#include <string>
#include <vector>

#include "Ruvex.UseCase/Windows/WindowRef.h"
#include "Ruvex.UseCase/Windows/WindowSlot.h"

namespace Ruvex::UseCase {

class IWindowPlatform {
 public:
  virtual ~IWindowPlatform() = default;

  // False only when an application that would open the files runs but cannot
  // be controlled.
  virtual bool PrepareToOpen(const std::vector<std::string>& paths) = 0;
  virtual std::vector<WindowRef> FindByTitle(const std::string& title) = 0;
  // One list per title, in title order; a window may appear in several lists.
  virtual std::vector<std::vector<WindowRef>> FindByTitles(const std::vector<std::string>& titles) = 0;
  // True when the window was moved and resized.
  virtual bool Place(const WindowRef& window, WindowSlot slot) = 0;
  virtual void BringToFront(const WindowRef& window) = 0;
};

}  // namespace Ruvex::UseCase
