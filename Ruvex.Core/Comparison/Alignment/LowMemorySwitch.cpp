/*
 * Picks the memory settings of each solve and records fallbacks, per axis for the settings but
 * once per pair for the event.
 */
#include "Ruvex.Core/Comparison/Alignment/LowMemorySwitch.h"

#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"

namespace Ruvex::Core::Comparison {

std::pair<MemoryMode, bool> LowMemorySwitch::SettingsFor(Axis axis, const ComparisonOptions& options) const noexcept {
  if (HasSwitched(axis)) return {MemoryMode::SaveMemory, true};
  return {options.MemoryMode, options.DisableBandedSolve};
}

void LowMemorySwitch::Switched(Axis axis, LowMemoryReason reason, std::exception_ptr cause) {
  // Set before the early return, so the second axis to fall back switches too, though it raises
  // nothing.
  FlagOf(axis).store(true, std::memory_order_release);
  if (raised_.exchange(true, std::memory_order_acq_rel)) return;
  LowMemoryFallback::Raise(
      LowMemoryFallbackEvent{sheetA_, sheetB_, reason, std::move(cause), std::nullopt, std::nullopt});
}

}  // namespace Ruvex::Core::Comparison
