// Counting replacements of the global operator new and delete for the scatter tests (they pass
// to malloc and free); built into this folder's test program only.
#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace testsupport {

AllocationCount::AllocationCount() {
    gAllocations = 0;
    gCounting = true;
}
AllocationCount::~AllocationCount() { gCounting = false; }
long AllocationCount::stop() {
    gCounting = false;
    return gAllocations.load();
}

}  // namespace testsupport
