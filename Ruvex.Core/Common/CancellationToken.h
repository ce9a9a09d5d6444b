#pragma once
// Cancellation of one piece of work: whoever started it holds the source and
// cancels it (a tool call withdrawn by its client, an update check given up by
// the window that asked); the work polls the token at convenient points and
// leaves by throwing OperationCancelled.

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

namespace Ruvex::Core::Common {

class OperationCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "The operation was cancelled."; }
};

class CancellationToken {
 public:
  // A token that is never cancelled.
  CancellationToken() = default;

  // False for the default token, which work may then ignore.
  bool CanBeCancelled() const noexcept { return flag_ != nullptr; }
  bool IsCancellationRequested() const noexcept { return flag_ && flag_->load(std::memory_order_acquire); }
  void ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCancelled();
  }

 private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<const std::atomic<bool>> flag) : flag_(std::move(flag)) {}

  std::shared_ptr<const std::atomic<bool>> flag_;
};

class CancellationSource {
 public:
  CancellationSource() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

  void Cancel() noexcept { flag_->store(true, std::memory_order_release); }
  bool IsCancellationRequested() const noexcept { return flag_->load(std::memory_order_acquire); }
  CancellationToken Token() const { return CancellationToken(flag_); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace Ruvex::Core::Common
