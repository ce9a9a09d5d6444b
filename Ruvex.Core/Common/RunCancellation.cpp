/*
 * Keeps a run's token in one run-context slot: Bind sets it for the calling thread, and the checks
 * read whichever token is current on theirs.
 */
#include "Ruvex.Core/Common/RunCancellation.h"

namespace Ruvex::Core::Common {

namespace {

inline const RunSlot<CancellationToken> kCancellationSlot;

}  // namespace

RunBinding RunCancellation::Bind(CancellationToken token) { return kCancellationSlot.Set(std::move(token)); }

bool RunCancellation::IsRequested() noexcept {
  const CancellationToken* token = kCancellationSlot.Peek();
  return token != nullptr && token->IsCancellationRequested();
}

void RunCancellation::ThrowIfRequested() {
  if (IsRequested()) throw OperationCancelled();
}

}  // namespace Ruvex::Core::Common
