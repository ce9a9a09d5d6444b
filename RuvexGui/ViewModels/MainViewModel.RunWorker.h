#pragma once
// The workers of a run. None starts once the main window has closed, and one
// that ends after the close delivers nothing: both end the run with
// OperationCancelled, which it takes without a message. The work itself stops
// early only where it watches the run's token (RunFrame::Cancellation).

#include <type_traits>
#include <utility>

#include "RuvexGui/Services/WorkerAwait.h"
#include "RuvexGui/ViewModels/MainViewModel.h"

namespace Ruvex::Gui {

template <class F>
auto MainViewModel::AwaitRunWorker(F&& work) -> std::invoke_result_t<F> {
  const auto closed = closing_.Token();
  closed.ThrowIfCancellationRequested();
  if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
    AwaitWorker(std::forward<F>(work));
    closed.ThrowIfCancellationRequested();
  } else {
    auto result = AwaitWorker(std::forward<F>(work));
    closed.ThrowIfCancellationRequested();
    return result;
  }
}

}  // namespace Ruvex::Gui
