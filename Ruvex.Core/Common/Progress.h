#pragma once
// A progress sink: receives the done fraction of a task, 0 to 1. Sinks are
// passed by pointer and must outlive the synchronous call they are given to.

#include <functional>
#include <utility>

namespace Ruvex::Core::Common {

class IProgress {
 public:
  virtual ~IProgress() = default;
  virtual void Report(double value) = 0;
};

// A sink that forwards to a function.
class ProgressFunction final : public IProgress {
 public:
  explicit ProgressFunction(std::function<void(double)> fn) : fn_(std::move(fn)) {}
  void Report(double value) override {
    if (fn_) fn_(value);
  }

 private:
  std::function<void(double)> fn_;
};

}  // namespace Ruvex::Core::Common
