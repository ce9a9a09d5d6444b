#pragma once
// The cancellation of a run: the token its front end gave it, carried in the
// run context, so that every step of the run (and every task started for it)
// sees it without passing it along. Long work checks it at its step
// boundaries (between sheet pairs, between reading, comparing, painting and
// the report, and inside the long steps between their pieces: a block of a
// part inflated or written, a solve of an alignment) and leaves by throwing
// OperationCancelled, which nothing on the way reports or turns into a result.
//
// A front end binds its token on the thread that runs the run, for as long as
// the run lasts, and cancels the source when the user withdraws the work:
//
//   CancellationSource source;                 // kept by the window or the call
//   RunBinding bound = RunCancellation::Bind(source.Token());
//   auto result = BookComparisonRunner::Run(...);   // OperationCancelled once
//                                                    // source.Cancel() was called

#include "Ruvex.Core/Common/CancellationToken.h"
#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Core::Common {

class RunCancellation {
 public:
  // The run's token from here on, until the binding is disposed.
  [[nodiscard]] static RunBinding Bind(CancellationToken token);
  // True once the run's token was cancelled; false when none is bound.
  static bool IsRequested() noexcept;
  // Throws OperationCancelled once the run's token was cancelled.
  static void ThrowIfRequested();
};

}  // namespace Ruvex::Core::Common
