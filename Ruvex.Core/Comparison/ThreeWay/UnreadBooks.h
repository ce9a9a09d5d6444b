#pragma once
// Which of the three books' items of one kind (defined names, modules,
// queries) could not be read, from the unread items of the two halves: the
// origin is the two-way side A of both.

#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"

namespace Ruvex::Core::Comparison::ThreeWay {

struct UnreadBooks {
  bool O = false;
  bool A = false;
  bool B = false;

  template <class T>
  static UnreadBooks Of(const std::optional<UnreadItems<T>>& oa, const std::optional<UnreadItems<T>>& ob) {
    return {(oa && oa->UnreadA()) || (ob && ob->UnreadA()), oa && oa->UnreadB(), ob && ob->UnreadB()};
  }
  // "O", "A", "B" of the unreadable ones, in that order.
  std::string Letters() const {
    std::string out;
    if (O) out += 'O';
    if (A) out += 'A';
    if (B) out += 'B';
    return out;
  }
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
