#pragma once
// The values one logical run carries: low-memory observers, side labels and
// book names, decryption reuse, the path-case rule, the passwords of one call.
//
// They live on the thread that runs the run. Every task started for the run
// captures them (`RunContext::Capture`, or `RunContext::Wrap` around the task's
// body) and re-installs them with a `RunScope`, so two runs working side by side
// never see each other's values, and a value set inside a task never reaches
// the code that started it.
//
// A subsystem declares one `RunSlot<T>` per kind of value, as an inline static
// object; the slot's address is its identity, so new kinds of values need no
// edit here:
//
//   inline const RunSlot<Observer> kObserverSlot;
//   RunBinding bound = kObserverSlot.Set(handler);   // until `bound` is disposed
//   std::shared_ptr<const Observer> now = kObserverSlot.Get();
//
//   tbb::parallel_for(range, RunContext::Wrap([&](const auto& r) { ... }));

#include <memory>
#include <utility>
#include <vector>

namespace Ruvex::Core::Common {

namespace detail {
struct RunBindings {
  std::vector<std::pair<const void*, std::shared_ptr<const void>>> entries;
};
}  // namespace detail

// An immutable snapshot of the values of one run. Cheap to copy.
class RunContext {
 public:
  RunContext() = default;  // holds no value

  // The values current on the calling thread.
  static RunContext Capture();

  // `f` made to run under the values current now, whichever thread calls it.
  template <class F>
  static auto Wrap(F f);

  // True when both are the same snapshot.
  friend bool operator==(const RunContext&, const RunContext&) = default;

 private:
  friend class RunScope;
  friend class RunBinding;
  explicit RunContext(std::shared_ptr<const detail::RunBindings> bindings) : bindings_(std::move(bindings)) {}

  std::shared_ptr<const detail::RunBindings> bindings_;
};

// Installs a captured context on the calling thread; the destructor puts the
// thread's earlier values back. The thread refers to `context` rather than
// holding a share of it: a parallel loop opens a scope for every index, and
// counting shares of the one snapshot from every thread made them all contend
// for one cache line. So `context` must outlive the scope.
class RunScope {
 public:
  explicit RunScope(const RunContext& context);
  explicit RunScope(RunContext&&) = delete;
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  const std::shared_ptr<const detail::RunBindings>* previousView_;
  std::shared_ptr<const detail::RunBindings> previousOwn_;
};

template <class F>
auto RunContext::Wrap(F f) {
  return [context = Capture(), f = std::move(f)](auto&&... args) -> decltype(auto) {
    RunScope scope(context);
    return f(std::forward<decltype(args)>(args)...);
  };
}

// One value bound to a slot on the calling thread. Disposing it (or its
// destruction) puts the slot's earlier value back, once; other slots keep
// whatever they hold by then. Dispose on the thread that bound it.
class RunBinding {
 public:
  RunBinding() = default;
  RunBinding(RunBinding&& other) noexcept;
  RunBinding& operator=(RunBinding&& other) noexcept;
  RunBinding(const RunBinding&) = delete;
  RunBinding& operator=(const RunBinding&) = delete;
  ~RunBinding();

  void Dispose() noexcept;

  // Binds `value` (null: no value) to `key` on the calling thread.
  static RunBinding Bind(const void* key, std::shared_ptr<const void> value);
  // The value bound to `key` on the calling thread, or null.
  static std::shared_ptr<const void> Current(const void* key) noexcept;
  // The same without taking a share: for checks made often, by threads that
  // would otherwise all count shares of one value.
  static const void* Peek(const void* key) noexcept;

 private:
  const void* key_ = nullptr;
  std::shared_ptr<const void> previous_;
  bool active_ = false;
};

// A kind of value that a run carries. Declare each slot once, as an inline
// static object; its address identifies it.
template <class T>
class RunSlot {
 public:
  constexpr RunSlot() = default;
  RunSlot(const RunSlot&) = delete;
  RunSlot& operator=(const RunSlot&) = delete;

  // The value of the current run, or null when none is bound.
  std::shared_ptr<const T> Get() const { return std::static_pointer_cast<const T>(RunBinding::Current(this)); }
  // The same as a plain pointer, valid while the binding stays (the run's own code).
  const T* Peek() const noexcept { return static_cast<const T*>(RunBinding::Peek(this)); }

  [[nodiscard]] RunBinding Set(T value) const {
    return RunBinding::Bind(this, std::make_shared<const T>(std::move(value)));
  }

  // Binds a shared value; null hides any value bound further out.
  [[nodiscard]] RunBinding Set(std::shared_ptr<const T> value) const {
    return RunBinding::Bind(this, std::move(value));
  }
};

}  // namespace Ruvex::Core::Common
