#pragma once
// The full alignment table of two lists would exceed the size limit of one array.

#include <stdexcept>

namespace Ruvex::Core::Matching {

class TableCapacityExceededException : public std::runtime_error {
 public:
  TableCapacityExceededException(long long n, long long m);
  long long N() const noexcept { return n_; }
  long long M() const noexcept { return m_; }

 private:
  long long n_;
  long long m_;
};

}  // namespace Ruvex::Core::Matching
