#pragma once
// The sizes a chunked reader or writer cuts by: one process-wide value per
// kind of sizes, read at the start of each run, that tests may replace for a
// while (to put cuts everywhere) and that nests.

#include <mutex>

namespace Ruvex::Excel::Formats {

template <class Sizes>
class SizesSetting {
 public:
  static Sizes Current() {
    std::lock_guard lock(Mutex());
    return Value();
  }

  // Other sizes while it lives.
  class Override {
   public:
    explicit Override(const Sizes& next) {
      std::lock_guard lock(Mutex());
      previous_ = Value();
      Value() = next;
    }
    ~Override() {
      std::lock_guard lock(Mutex());
      Value() = previous_;
    }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

   private:
    Sizes previous_;
  };

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static Sizes& Value() {
    static Sizes value;
    return value;
  }
};

}  // namespace Ruvex::Excel::Formats
