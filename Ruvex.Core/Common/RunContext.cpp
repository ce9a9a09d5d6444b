#include "Ruvex.Core/Common/RunContext.h"

#include <algorithm>

namespace Ruvex::Core::Common {

namespace {

thread_local std::shared_ptr<const detail::RunBindings> t_current;

// The current bindings with `key` set to `value` (removed when null).
std::shared_ptr<const detail::RunBindings> With(const void* key, std::shared_ptr<const void> value) {
  auto next = std::make_shared<detail::RunBindings>();
  if (t_current) next->entries = t_current->entries;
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

RunContext RunContext::Capture() { return RunContext(t_current); }

RunScope::RunScope(const RunContext& context) : previous_(RunContext::Capture()) { t_current = context.bindings_; }

RunScope::~RunScope() { t_current = std::move(previous_.bindings_); }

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
    t_current = With(key_, std::move(previous_));
  } catch (...) {
    // Only allocation can fail here; the later value then stays, which is no
    // worse than a leaked scope and must not take the process down.
  }
}

RunBinding RunBinding::Bind(const void* key, std::shared_ptr<const void> value) {
  RunBinding binding;
  binding.key_ = key;
  binding.previous_ = Current(key);
  t_current = With(key, std::move(value));
  binding.active_ = true;
  return binding;
}

std::shared_ptr<const void> RunBinding::Current(const void* key) noexcept {
  if (!t_current) return nullptr;
  for (const auto& [k, v] : t_current->entries)
    if (k == key) return v;
  return nullptr;
}

}  // namespace Ruvex::Core::Common
