#pragma once

#include <cstddef>

namespace bench {

/// Counts the heap allocations of this process: malloc, calloc, realloc and the aligned forms, whoever calls
/// them (operator new included), replaced in AllocationCounter.cpp.
std::size_t AllocationCount();

/// Allocations made between construction and Count().
class AllocationScope {
  public:
    AllocationScope() : start_(AllocationCount()) {}
    std::size_t Count() const { return AllocationCount() - start_; }

  private:
    std::size_t start_;
};

}  // namespace bench
