#pragma once
// The processor count the engine plans its parallel work by (tile sizes, when
// to use the thread pool). Results never depend on it; tests and benchmarks
// override it to show that 1 and N processors give identical answers.

namespace Ruvex::Core::Common {

class ProcessorCount {
 public:
  // The override when one is active, else the concurrency of the thread
  // pool's arena the caller runs in.
  static int Get();

  // Process-wide override for the lifetime of the object; nests.
  class Override {
   public:
    explicit Override(int count);
    ~Override();
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

   private:
    int previous_;
  };
};

}  // namespace Ruvex::Core::Common
