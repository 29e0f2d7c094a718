// The process's memory policy, through the C library's allocator settings, and large blocks
// with large pages where the system offers them.
#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Large blocks given back, kept whole for the next model. The C library's heap would take
// them back too, but aligned blocks split its free space so that the next model's blocks
// come from fresh memory, faulted in page by page again.
struct LargeBlockCache {
    std::mutex mutex;
    std::vector<std::pair<void*, size_t>> blocks;
    size_t kept = 0;
    size_t budget = 0;  // bytes the cache may hold: the memory policy's
};

LargeBlockCache& largeBlocks() {
    static LargeBlockCache* cache = new LargeBlockCache;  // outlives every static model
    return *cache;
}

}  // namespace

void platformKeepFreedMemory(size_t bytes) {
    const size_t kept = std::min<size_t>(bytes, INT_MAX);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kept));
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    LargeBlockCache& cache = largeBlocks();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.budget = bytes;
    while (cache.kept > cache.budget && !cache.blocks.empty()) {
        cache.kept -= cache.blocks.back().second;
        std::free(cache.blocks.back().first);
        cache.blocks.pop_back();
    }
}

void* platformAllocateLarge(size_t size) {
    if (size == 0 || size % kLargeBlockUnit != 0) return nullptr;
    {
        LargeBlockCache& cache = largeBlocks();
        std::lock_guard<std::mutex> lock(cache.mutex);
        for (size_t i = cache.blocks.size(); i-- > 0;) {
            if (cache.blocks[i].second != size) continue;
            void* block = cache.blocks[i].first;
            cache.blocks[i] = cache.blocks.back();
            cache.blocks.pop_back();
            cache.kept -= size;
            return block;
        }
    }
    // Aligned to the unit, so that a large page can back each unit.
    void* block = std::aligned_alloc(kLargeBlockUnit, size);
    if (block == nullptr) return nullptr;
    platformPreferLargePages(block, size);
    return block;
}

void platformFreeLarge(void* block, size_t size) {
    if (block == nullptr) return;
    LargeBlockCache& cache = largeBlocks();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (size != 0 && cache.kept + size <= cache.budget) {
            cache.blocks.emplace_back(block, size);
            cache.kept += size;
            return;
        }
    }
    std::free(block);
}

void platformPreferLargePages(void* block, size_t bytes) {
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLargePage - 1);
    if (block == nullptr || end <= start) return;
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}
