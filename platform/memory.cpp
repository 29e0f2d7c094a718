// The process's memory policy, through the C library's allocator settings, and large blocks
// with large pages where the system offers them.
#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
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
    int warming = 0;    // warming threads still at work
};

LargeBlockCache& largeBlocks() {
    static LargeBlockCache* cache = new LargeBlockCache;  // outlives every static model
    return *cache;
}

// The heap's trimming, the cache's mutex held: off while a warming thread reads its pages
// (-1 turns it off), so that none of them is handed back under it; the policy's otherwise.
void applyTrimThreshold(const LargeBlockCache& cache) {
    mallopt(M_TRIM_THRESHOLD, cache.warming > 0 ? -1 : static_cast<int>(std::min<size_t>(cache.budget, INT_MAX)));
}

// A warming thread starts: the heap is not trimmed until it is done.
void beginWarming() {
    LargeBlockCache& cache = largeBlocks();
    std::lock_guard<std::mutex> lock(cache.mutex);
    ++cache.warming;
    applyTrimThreshold(cache);
}

// A warming thread is done (or was never started): the policy's trimming holds again once
// no other one is at work.
void endWarming() {
    LargeBlockCache& cache = largeBlocks();
    std::lock_guard<std::mutex> lock(cache.mutex);
    --cache.warming;
    applyTrimThreshold(cache);
}

}  // namespace

void platformKeepFreedMemory(size_t bytes) {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    LargeBlockCache& cache = largeBlocks();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.budget = bytes;
    applyTrimThreshold(cache);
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

namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

// Maps every page of the block in one call: a single entry into the kernel instead of a
// fault per page. False where the system cannot (the pages then fault in as they are
// touched, as before).
bool populate(void* block, size_t bytes) {
    constexpr uintptr_t kPage = 4096;
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kPage - 1);
    if (block == nullptr || end <= start) return false;
    return madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) == 0;
}

// Reads a byte of each page of [start, end), memory the warming thread still owns: under a
// hypervisor a page the kernel has mapped can still cost a trap at its first access from the
// program, and read here, on the warming thread, that cost is paid ahead too. The value read
// is thrown away.
void touchPages(uintptr_t start, uintptr_t end) {
    constexpr uintptr_t kPage = 4096;
    unsigned sum = 0;
    for (uintptr_t page = (start + kPage - 1) & ~(kPage - 1); page < end; page += kPage)
        sum += *reinterpret_cast<const volatile unsigned char*>(page);
    static std::atomic<unsigned> sink;
    sink.store(sum, std::memory_order_relaxed);
}

}  // namespace

void platformWarmHeap(size_t bytes) {
    // Pieces below the size that goes to a mapping of its own, so that all of it is heap,
    // each given back once it is warmed: they join the heap's free top, which the policy
    // keeps, and the program's next allocations come from them. Their pages are mapped on a
    // thread of their own while the program goes on.
    constexpr size_t kPiece = size_t{8} << 20;
    // No more than half of what the heap keeps when it is given back (a free top of the
    // policy's size goes straight back to the system, warmed or not) nor a quarter of the
    // machine's memory: a model that fails to load early must not have made most of the
    // memory resident.
    size_t kept = 0;
    {
        LargeBlockCache& cache = largeBlocks();
        std::lock_guard<std::mutex> lock(cache.mutex);
        kept = cache.budget / 2;
    }
    const long pages = sysconf(_SC_PHYS_PAGES), pageBytes = sysconf(_SC_PAGESIZE);
    const size_t quarter = pages > 0 && pageBytes > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageBytes) / 4 : 0;
    bytes = std::min({bytes, kept, quarter});
    std::vector<void*> pieces;
    // Whole pieces, to the nearest: a few hundred kilobytes more than a round figure are
    // not worth a piece of their own.
    for (size_t count = 0; count < (bytes + kPiece / 2) / kPiece; ++count) {
        void* piece = std::malloc(kPiece);
        if (piece == nullptr) break;
        pieces.push_back(piece);
    }
    if (pieces.empty()) return;
    // The pieces lie one after another at the heap's top: warmed as one span, so that large
    // pages can back it across the pieces' seams.
    std::sort(pieces.begin(), pieces.end());
    std::vector<std::pair<uintptr_t, uintptr_t>> spans;
    for (void* piece : pieces) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(piece);
        if (!spans.empty() && start - spans.back().second <= 64) spans.back().second = start + kPiece;
        else spans.emplace_back(start, start + kPiece);
    }
    beginWarming();
    constexpr uintptr_t kStep = uintptr_t{4} << 20;
    // The thread owns the pieces until each is warmed: it maps and reads a piece's pages,
    // then gives the piece back, from the bottom, where the program's next allocations come
    // from, so that warmed memory is there for them soon and stays ahead of them. Nothing
    // is read after its free: the next owner of a piece may be writing it.
    auto warm = [spans, pieces] {
        for (const auto& span : spans) platformPreferLargePages(reinterpret_cast<void*>(span.first), span.second - span.first);
        bool mapped = true;
        for (void* piece : pieces) {
            const uintptr_t start = reinterpret_cast<uintptr_t>(piece);
            for (uintptr_t step = start; mapped && step < start + kPiece; step += kStep) {
                const uintptr_t stepEnd = std::min(start + kPiece, step + kStep);
                mapped = populate(reinterpret_cast<void*>(step), stepEnd - step);
                if (mapped) touchPages(step, stepEnd);
            }
            // A system that cannot map ahead gives the rest back untouched.
            std::free(piece);
        }
        endWarming();
    };
    try {
        std::thread(warm).detach();
    } catch (const std::system_error&) {
        // No thread to be had: nothing is warmed.
        for (void* piece : pieces) std::free(piece);
        endWarming();
    }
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

// ---------------------------------------------------------------- the process's end

#if defined(__SANITIZE_ADDRESS__)
#define QUARRY_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define QUARRY_LEAK_CHECK 1
#endif
#endif

#ifdef QUARRY_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

LibraryStartAllocations::LibraryStartAllocations() {
#ifdef QUARRY_LEAK_CHECK
    __lsan_disable();
#endif
}

LibraryStartAllocations::~LibraryStartAllocations() {
#ifdef QUARRY_LEAK_CHECK
    __lsan_enable();
#endif
}

void platformEndProcessNow(int status) {
#ifdef QUARRY_LEAK_CHECK
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
