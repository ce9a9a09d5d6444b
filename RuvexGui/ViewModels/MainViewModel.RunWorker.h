#pragma once
// The workers of a run. None starts once the main window has closed, and one
// that ends after the close delivers nothing: both end the run with
// OperationCancelled, which it takes without a message. The work runs with the
// window's closing bound as its run's cancellation, so that a runner stops at
// its next step once the window has closed.

#include <type_traits>
#include <utility>

#include "Ruvex.Core/Common/RunCancellation.h"
#include "RuvexGui/Services/WorkerAwait.h"
#include "RuvexGui/ViewModels/MainViewModel.h"

namespace Ruvex::Gui {

template <class F>
auto MainViewModel::AwaitRunWorker(F&& work) -> std::invoke_result_t<F> {
  const auto closed = closing_.Token();
  closed.ThrowIfCancellationRequested();
  auto bound = [&work, closed]() -> decltype(auto) {
    const auto binding = Core::Common::RunCancellation::Bind(closed);
    return work();
  };
  if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
    AwaitWorker(bound);
    closed.ThrowIfCancellationRequested();
  } else {
    auto result = AwaitWorker(bound);
    closed.ThrowIfCancellationRequested();
    return result;
  }
}

}  // namespace Ruvex::Gui
