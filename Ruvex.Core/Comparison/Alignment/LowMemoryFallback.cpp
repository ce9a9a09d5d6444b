/*
 * Keeps the observer, the books by side label and the pair of labels as values of the run, and
 * joins them when an event is raised. Raise reads whatever is bound at that moment, so the
 * bindings must be in place before the work that may fall back.
 */
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"

#include <map>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Comparison {

namespace {
using BookMap = std::map<std::string, std::string>;
using SidePair = std::pair<std::string, std::string>;

inline const Common::RunSlot<LowMemoryFallback::Observer> kObserver;
inline const Common::RunSlot<BookMap> kBooks;
inline const Common::RunSlot<SidePair> kPair;
}  // namespace

Common::RunBinding LowMemoryFallback::WithBooks(const std::vector<BookLabel>& books) {
  BookMap map;
  for (const auto& [label, book] : books)
    if (!map.emplace(label, book).second)
      throw Common::ArgumentException("books", "The side label \"" + label + "\" is given twice.");
  return kBooks.Set(std::move(map));
}

Common::RunBinding LowMemoryFallback::WithPair(std::string labelA, std::string labelB) {
  return kPair.Set(SidePair(std::move(labelA), std::move(labelB)));
}

Common::RunBinding LowMemoryFallback::Observe(Observer handler) {
  if (!handler) throw Common::ArgumentNullException("handler");
  if (auto earlier = kObserver.Get()) {
    // The earlier observer is captured here, so chains nest in order of registration; if it
    // throws, the later handler is not called.
    return kObserver.Set(Observer([earlier, handler = std::move(handler)](const LowMemoryFallbackEvent& e) {
      (*earlier)(e);
      handler(e);
    }));
  }
  return kObserver.Set(std::move(handler));
}

void LowMemoryFallback::Raise(LowMemoryFallbackEvent event) {
  // When no books are bound, BookA and BookB stay as the caller filled them.
  if (const auto books = kBooks.Get()) {
    const auto pair = kPair.Get();
    const SidePair labels = pair ? *pair : SidePair("A", "B");
    const auto bookOf = [&](const std::string& label) -> std::optional<BookLabel> {
      const auto it = books->find(label);
      // A label without a book leaves that side empty and the event is still delivered.
      if (it == books->end()) return std::nullopt;
      return BookLabel(label, it->second);
    };
    event.BookA = bookOf(labels.first);
    event.BookB = bookOf(labels.second);
  }
  if (const auto observer = kObserver.Get()) (*observer)(event);
}

}  // namespace Ruvex::Core::Comparison
