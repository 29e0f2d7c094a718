// The process's memory policy, through the C library's allocator settings, and large blocks
// with large pages where the system offers them.
#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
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
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void platformFreeLarge(void* block, size_t /*size*/) { std::free(block); }
