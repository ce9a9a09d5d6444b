/*
 * Forwards key derivation progress to a run's sink, scaled into the given range, while the binding
 * lives.
 */
#include "Ruvex.UseCase/Runners/KeyDerivationProgress.h"

#include <mutex>

#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"

namespace Ruvex::UseCase {

struct KeyDerivationProgress::Shown {
  std::mutex Lock;
  double Done = 0;
};

KeyDerivationProgress::KeyDerivationProgress(Core::Common::IProgress* progress, double from, double to) {
  if (!progress) return;
  shown_ = std::make_shared<Shown>();
  binding_ = Excel::Crypto::PasswordKeyDerivation::Observe([shown = shown_, progress, from, to](double done) {
    std::lock_guard guard(shown->Lock);
    // Only a value beyond the furthest yet is passed on, so the bar never moves back when several
    // derivations report.
    if (done <= shown->Done) return;
    shown->Done = done;
    progress->Report(from + (to - from) * done);
  });
}

}  // namespace Ruvex::UseCase
