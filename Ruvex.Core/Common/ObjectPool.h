#pragma once
// Objects taken and given back across threads and reused with the room they
// grew (a chunk's buffers, say), so that a long stream of like pieces costs
// no fresh memory, and no fresh page faults, per piece. The pool owns every
// object it made until it is destroyed; a given-back object keeps its
// contents, so the giver clears what must not carry over.

#include <memory>
#include <mutex>
#include <vector>

namespace Ruvex::Core::Common {

template <class T>
class ObjectPool {
 public:
  // A given-back object, else a new default-constructed one.
  T* Take() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) return all_.emplace_back(std::make_unique<T>()).get();
    T* object = free_.back();
    free_.pop_back();
    return object;
  }

  // `object` came from Take on this pool; the most recently given is taken first.
  void Give(T* object) {
    std::lock_guard lock(mutex_);
    free_.push_back(object);
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<T>> all_;
  std::vector<T*> free_;
};

}  // namespace Ruvex::Core::Common
