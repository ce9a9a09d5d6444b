#pragma once
// Runs one piece of work on a worker thread and waits for it without freezing
// the windows: on the user-interface thread the wait spins a local event loop,
// so the windows keep painting and answering; elsewhere (tests, workers) it
// simply blocks. The work's value is returned and its exception rethrown on
// the waiting thread. The work must not touch widgets.

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace Ruvex::Gui {

// Runs `work` (which must not throw) on a new thread and returns when it has ended.
void RunOnWorkerAndWait(const std::function<void()>& work);

template <class F>
auto AwaitWorker(F&& work) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  std::exception_ptr failure;
  if constexpr (std::is_void_v<R>) {
    RunOnWorkerAndWait([&] {
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
    });
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<R> value;
    RunOnWorkerAndWait([&] {
      try {
        value.emplace(work());
      } catch (...) {
        failure = std::current_exception();
      }
    });
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
  }
}

}  // namespace Ruvex::Gui
