#pragma once
// Runs work on a thread of its own and hands back its result. Unlike
// std::async, dropping the future does not wait for the work: a caller may
// start something long (a window arrangement) and walk away.

#include <future>
#include <thread>
#include <type_traits>
#include <utility>

namespace Ruvex::UseCase {

template <class F>
auto StartBackground(F work) -> std::future<std::invoke_result_t<F>> {
  std::packaged_task<std::invoke_result_t<F>()> task(std::move(work));
  auto result = task.get_future();
  std::thread(std::move(task)).detach();
  return result;
}

}  // namespace Ruvex::UseCase
