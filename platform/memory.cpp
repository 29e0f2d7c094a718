// The process's memory policy, through the C library's allocator settings, and large blocks
// with large pages where the system offers them.
#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

void platformKeepFreedMemory(size_t bytes) {
    const size_t kept = std::min<size_t>(bytes, INT_MAX);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kept));
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

void* platformAllocateLarge(size_t size) {
    if (size == 0 || size % kLargeBlockUnit != 0) return nullptr;
    // Aligned to the unit, so that a large page can back each unit.
    void* block = std::aligned_alloc(kLargeBlockUnit, size);
    if (block == nullptr) return nullptr;
    platformPreferLargePages(block, size);
    return block;
}

void platformFreeLarge(void* block, size_t /*size*/) { std::free(block); }

void platformPreferLargePages(void* block, size_t bytes) {
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLargePage - 1);
    if (block == nullptr || end <= start) return;
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}
