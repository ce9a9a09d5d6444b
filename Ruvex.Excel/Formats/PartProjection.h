#pragma once
// Refuses a large part as soon as reading it is bound to pass what is left of
// the reading's memory (its budget, and what the machine still has), instead
// of reading it to the end. Before the part is inflated, its declared size
// (which the zip gates have checked against its compressed size) is projected
// at the densest form its items take; then, once a block, at what the bytes
// read so far have cost: the reader's growth as its GrowthGuard counts it,
// and for every item, what comparing it will take later. The refusal is the
// out-of-memory failure every caller reports as the book's "Not enough memory".

#include <cstdint>
#include <exception>

#include "Ruvex.Excel/Formats/MemoryBudget.h"

namespace Ruvex::Excel::Formats {

class PartProjection {
 public:
  struct Form {
    // The fewest bytes one item takes in the part, as applications write it.
    std::uint64_t ItemXmlBytes = 1;
    // What one item costs in the model at the least.
    std::uint64_t ItemBytes = 0;
    // What each item read will take later, beyond the model (counted with
    // the reader's growth as items come).
    std::uint64_t ItemReserveBytes = 0;
  };
  // How many bytes of the part pass between two projections.
  static constexpr std::uint64_t BlockBytes = 4ull << 20;

  // `partSize`: the part's declared inflated size, 0 when unknown (nothing is
  // then projected, the growth alone is counted). `guard` counts the reader.
  PartProjection(std::uint64_t partSize, GrowthGuard& guard, Form form) noexcept
      : size_(partSize), guard_(guard), form_(form) {}

  // Before the part is inflated: its whole size at the densest form.
  void CheckUpFront() const;
  // After `bytesRead` bytes of the part gave `items` items in all.
  void Measured(std::uint64_t bytesRead, std::uint64_t items) {
    if (bytesRead >= next_) Project(bytesRead, items);
  }
  // Once every item is in: the reserve of the items not yet counted.
  void Finish(std::uint64_t items);
  // The part is read again from its start, counted afresh.
  void Restart() noexcept;
  // Raises again the refusal raised here, if any (for a reader that
  // swallowed it to try another way).
  void ThrowIfRefused() const {
    if (refusal_) std::rethrow_exception(refusal_);
  }

 private:
  void Project(std::uint64_t bytesRead, std::uint64_t items);
  void Reserve(std::uint64_t items);
  [[noreturn]] void Refuse(std::uint64_t need, std::uint64_t room) const;

  std::uint64_t size_;
  GrowthGuard& guard_;
  Form form_;
  std::uint64_t next_ = BlockBytes;
  std::uint64_t reserved_ = 0;  // items whose reserve is counted
  mutable std::exception_ptr refusal_;
};

}  // namespace Ruvex::Excel::Formats
