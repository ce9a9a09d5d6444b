#include "Ruvex.Excel/Formats/PartProjection.h"

#include <algorithm>

#include "Ruvex.Core/Common/MemoryGuard.h"

namespace Ruvex::Excel::Formats {

namespace {

// What the reading may still take: what is left of its budget, or, outside
// any budget, what the machine has.
std::uint64_t RoomLeft() {
  if (const auto budget = ReadBudget::Current()) return budget->Left();
  return MemoryBudget::Room();
}

}  // namespace

void PartProjection::CheckUpFront() const {
  if (size_ == 0) return;
  // Whether the items are values to compare shows only as they come: the
  // comparison's reserve is projected from the items read.
  const double need = static_cast<double>(size_) / static_cast<double>(std::max<std::uint64_t>(form_.ItemXmlBytes, 1)) *
                      static_cast<double>(form_.ItemBytes);
  const std::uint64_t room = RoomLeft();
  if (need > static_cast<double>(room)) Refuse(static_cast<std::uint64_t>(need), room);
}

void PartProjection::Reserve(std::uint64_t items) {
  if (items <= reserved_) return;
  const std::uint64_t more = items - reserved_;
  reserved_ = items;
  try {
    guard_.Add(more * form_.ItemReserveBytes);
  } catch (...) {
    refusal_ = std::current_exception();
    throw;
  }
}

void PartProjection::Project(std::uint64_t bytesRead, std::uint64_t items) {
  next_ = bytesRead + BlockBytes;
  Reserve(items);
  if (size_ == 0 || bytesRead == 0 || bytesRead >= size_) return;
  // The rest of the part at what its bytes have cost so far.
  const double held = static_cast<double>(guard_.Total());
  const double need = held / static_cast<double>(bytesRead) * static_cast<double>(size_ - bytesRead);
  const std::uint64_t room = RoomLeft();
  if (need > static_cast<double>(room)) Refuse(static_cast<std::uint64_t>(need), room);
}

void PartProjection::Finish(std::uint64_t items) { Reserve(items); }

void PartProjection::Restart() noexcept {
  next_ = BlockBytes;
  reserved_ = 0;
  refusal_ = nullptr;
}

void PartProjection::Refuse(std::uint64_t need, std::uint64_t room) const {
  refusal_ = std::make_exception_ptr(Core::Common::InsufficientMemoryException(need, room));
  std::rethrow_exception(refusal_);
}

}  // namespace Ruvex::Excel::Formats
