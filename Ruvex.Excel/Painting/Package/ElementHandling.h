#pragma once
// What an element handler of the streaming rewrite did with the element the
// rewriter stands on.

namespace Ruvex::Excel {

enum class ElementHandling {
  // Nothing written: the rewriter copies the start tag; content follows as usual.
  Default = 0,
  // The handler wrote the start tag; content and end tag follow as usual.
  WroteInPlace = 1,
  // The handler took the whole element (skipped it, or read it to write it
  // again later); the rewriter copies nothing of it.
  ConsumedSubtree = 2,
};

}  // namespace Ruvex::Excel
