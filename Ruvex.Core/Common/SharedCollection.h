#pragma once
// A read-only collection shared between records and compared by identity:
// two records are equal only when they hold the very same collection object.
// Never null: a default-built one is the process-wide shared empty instance,
// so every default-built record refers to the same empties.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace Ruvex::Core::Common {

template <class C>
class SharedCollection {
 public:
  using value_type = typename C::value_type;
  using const_iterator = typename C::const_iterator;

  SharedCollection() : items_(EmptyInstance()) {}
  explicit SharedCollection(C items) : items_(std::make_shared<const C>(std::move(items))) {}
  SharedCollection(std::initializer_list<value_type> items) : items_(std::make_shared<const C>(items)) {}

  static const SharedCollection& Empty() {
    static const SharedCollection empty;
    return empty;
  }

  const C& operator*() const noexcept { return *items_; }
  const C* operator->() const noexcept { return items_.get(); }
  const_iterator begin() const noexcept { return items_->begin(); }
  const_iterator end() const noexcept { return items_->end(); }
  std::size_t size() const noexcept { return items_->size(); }
  bool empty() const noexcept { return items_->empty(); }
  // True when both are the same object.
  bool IsSameAs(const SharedCollection& other) const noexcept { return items_ == other.items_; }
  const void* Identity() const noexcept { return items_.get(); }

  friend bool operator==(const SharedCollection& a, const SharedCollection& b) noexcept { return a.items_ == b.items_; }

 private:
  static const std::shared_ptr<const C>& EmptyInstance() {
    static const std::shared_ptr<const C> empty = std::make_shared<const C>();
    return empty;
  }

  std::shared_ptr<const C> items_;
};

}  // namespace Ruvex::Core::Common

template <class C>
struct std::hash<Ruvex::Core::Common::SharedCollection<C>> {
  std::size_t operator()(const Ruvex::Core::Common::SharedCollection<C>& c) const noexcept {
    return std::hash<const void*>{}(c.Identity());
  }
};
