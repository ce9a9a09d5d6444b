#pragma once
// Per sheet pair: once an axis has fallen back to the linear-memory aligner,
// every later solve of that axis saves memory without banding; the first
// fallback of the pair raises the pair's one low-memory event.

#include <atomic>
#include <exception>
#include <string>
#include <utility>

#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallbackEvent.h"
#include "Ruvex.Core/Comparison/Alignment/MemoryMode.h"
#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"

namespace Ruvex::Core::Comparison {

class LowMemorySwitch {
 public:
  LowMemorySwitch(std::string sheetA, std::string sheetB) : sheetA_(std::move(sheetA)), sheetB_(std::move(sheetB)) {}
  LowMemorySwitch(const LowMemorySwitch&) = delete;
  LowMemorySwitch& operator=(const LowMemorySwitch&) = delete;

  const std::string& SheetA() const noexcept { return sheetA_; }
  const std::string& SheetB() const noexcept { return sheetB_; }
  bool HasSwitched(Axis axis) const noexcept { return FlagOf(axis).load(std::memory_order_acquire); }

  // (memory mode, disable banding) of the next solve of that axis.
  std::pair<MemoryMode, bool> SettingsFor(Axis axis, const ComparisonOptions& options) const noexcept;
  void Switched(Axis axis, LowMemoryReason reason, std::exception_ptr cause);

 private:
  const std::atomic<bool>& FlagOf(Axis axis) const noexcept { return axis == Axis::Row ? rows_ : columns_; }
  std::atomic<bool>& FlagOf(Axis axis) noexcept { return axis == Axis::Row ? rows_ : columns_; }

  std::string sheetA_;
  std::string sheetB_;
  std::atomic<bool> rows_{false};
  std::atomic<bool> columns_{false};
  std::atomic<bool> raised_{false};
};

}  // namespace Ruvex::Core::Comparison
