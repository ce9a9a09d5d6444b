#pragma once
// A long key derivation (a protected book asking for millions of rounds, up
// to seconds) shown on a run's progress, within the part of it that reading
// takes, so that the run does not seem to stand still. Two books derived side
// by side move it as the further of the two.

#include <memory>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::UseCase {

class KeyDerivationProgress {
 public:
  // Reports to `progress` (none: nothing) from `from` to `to` while it lives,
  // for the calling run and the tasks it starts.
  KeyDerivationProgress(Core::Common::IProgress* progress, double from, double to);
  KeyDerivationProgress(const KeyDerivationProgress&) = delete;
  KeyDerivationProgress& operator=(const KeyDerivationProgress&) = delete;

 private:
  struct Shown;
  std::shared_ptr<Shown> shown_;
  Core::Common::RunBinding binding_;
};

}  // namespace Ruvex::UseCase
