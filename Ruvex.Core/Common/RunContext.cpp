#include "Ruvex.Core/Common/RunContext.h"

#include <algorithm>

namespace Ruvex::Core::Common {

namespace {

// The bindings current on this thread: those a scope installed (`t_view` then
// points into the scope's context) or those bound on this thread (`t_own`).
thread_local std::shared_ptr<const detail::RunBindings> t_own;
thread_local const std::shared_ptr<const detail::RunBindings>* t_view = nullptr;

const detail::RunBindings* CurrentBindings() noexcept { return t_view ? t_view->get() : nullptr; }

void SetOwn(std::shared_ptr<const detail::RunBindings> bindings) noexcept {
  t_own = std::move(bindings);
  t_view = &t_own;
}

// The current bindings with `key` set to `value` (removed when null).
std::shared_ptr<const detail::RunBindings> With(const void* key, std::shared_ptr<const void> value) {
  auto next = std::make_shared<detail::RunBindings>();
  if (const auto* current = CurrentBindings()) next->entries = current->entries;
  auto& entries = next->entries;
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
  if (value) {
    if (it != entries.end())
      it->second = std::move(value);
    else
      entries.emplace_back(key, std::move(value));
  } else if (it != entries.end()) {
    entries.erase(it);
  }
  if (entries.empty()) return nullptr;
  return next;
}

}  // namespace

RunContext RunContext::Capture() { return t_view ? RunContext(*t_view) : RunContext(); }

// Moving the thread's own bindings aside and back touches no share count.
RunScope::RunScope(const RunContext& context) : previousView_(t_view), previousOwn_(std::move(t_own)) {
  t_view = &context.bindings_;
}

RunScope::~RunScope() {
  t_own = std::move(previousOwn_);
  t_view = previousView_;
}

RunBinding::RunBinding(RunBinding&& other) noexcept
    : key_(other.key_), previous_(std::move(other.previous_)), active_(other.active_) {
  other.active_ = false;
}

RunBinding& RunBinding::operator=(RunBinding&& other) noexcept {
  if (this != &other) {
    Dispose();
    key_ = other.key_;
    previous_ = std::move(other.previous_);
    active_ = other.active_;
    other.active_ = false;
  }
  return *this;
}

RunBinding::~RunBinding() { Dispose(); }

void RunBinding::Dispose() noexcept {
  if (!active_) return;
  active_ = false;
  try {
    SetOwn(With(key_, std::move(previous_)));
  } catch (...) {
    // Only allocation can fail here; the later value then stays, which is no
    // worse than a leaked scope and must not take the process down.
  }
}

RunBinding RunBinding::Bind(const void* key, std::shared_ptr<const void> value) {
  RunBinding binding;
  binding.key_ = key;
  binding.previous_ = Current(key);
  SetOwn(With(key, std::move(value)));
  binding.active_ = true;
  return binding;
}

std::shared_ptr<const void> RunBinding::Current(const void* key) noexcept {
  const auto* current = CurrentBindings();
  if (!current) return nullptr;
  for (const auto& [k, v] : current->entries)
    if (k == key) return v;
  return nullptr;
}

const void* RunBinding::Peek(const void* key) noexcept {
  const auto* current = CurrentBindings();
  if (!current) return nullptr;
  for (const auto& [k, v] : current->entries)
    if (k == key) return v.get();
  return nullptr;
}

}  // namespace Ruvex::Core::Common
