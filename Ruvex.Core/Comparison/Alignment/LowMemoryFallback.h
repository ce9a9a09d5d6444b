#pragma once
// Delivers low-memory notices to whoever observes the current run, naming the
// books of that run. Observers, book names and the side pair are values of the
// run (RunContext): tasks started for the run see them, other runs never do.
// Each call returns a binding that puts the earlier value back when disposed
// (once); dispose them in reverse order, on the thread that made them.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallbackEvent.h"

namespace Ruvex::Core::Comparison {

class LowMemoryFallback {
 public:
  using Observer = std::function<void(const LowMemoryFallbackEvent&)>;
  using BookLabel = LowMemoryFallbackEvent::BookLabel;

  // (side label, book) pairs; labels are "A", "B" and "O" for the origin.
  // Throws ArgumentException naming "books" for a repeated label.
  [[nodiscard]] static Common::RunBinding WithBooks(const std::vector<BookLabel>& books);
  // The labels whose books the events of a two-way comparison name, e.g. ("O", "B").
  [[nodiscard]] static Common::RunBinding WithPair(std::string labelA, std::string labelB);
  // The observer is called after any observer already set (the earlier one first).
  [[nodiscard]] static Common::RunBinding Observe(Observer handler);

  // Adds the run's books to the event and passes it to the run's observer;
  // dropped when nobody observes. Observers run on the raising thread.
  static void Raise(LowMemoryFallbackEvent event);
};

}  // namespace Ruvex::Core::Comparison
