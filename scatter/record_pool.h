// Memory of the scattered-data records: the per-model pool that points and their role
// records are carved from, and the owned, nullable text the records keep.
//
// A data model of a million points holds a point node, a coordinate record and its Z values
// for every point, and one record per further role. Taking each of them from the heap
// would cost a block and its bookkeeping per record; a pool takes large chunks and hands out
// blocks of a few fixed sizes, reusing freed blocks through a free list per size. Chunks
// grow with the model, from a few blocks for a small file to large blocks of the platform
// (platform/memory.h) for a large one. A model
// owns one pool; its points, their records and the copies its edit history keeps all come
// from it, and it outlives them. Built with AddressSanitizer, a freed block is poisoned, so
// that a use after its release is reported as it would be for the heap.
//
// Memory comes from SvMalloc (data/sv_alloc.h), which ends the program when none is left.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUARRY_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARRY_POOL_ASAN 1
#endif
#endif

#ifdef QUARRY_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define POOL_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define POOL_POISON(block, size) ((void)(block), (void)(size))
#define POOL_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------
// The pool
// ---------------------------------------------------------------------------------------

class RecordPool {
public:
    RecordPool() = default;
    // Frees every chunk. Blocks still taken are not destroyed: their owner must be gone.
    ~RecordPool();
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // A block of at least size bytes, aligned for any record; never null for size > 0.
    void* take(size_t size);
    // Gives a block back (size as it was taken with); null does nothing.
    void give(void* block, size_t size);
    // Blocks taken and not given back.
    size_t blocksInUse() const { return inUse_; }

private:
    // A block from a new chunk, or from the heap for large sizes.
    void* takeSlow(size_t size);

    struct SizeClass {
        void* freeList = nullptr;
        char* cursor = nullptr;  // the unused rest of the newest chunk
        char* end = nullptr;
        size_t nextChunk = 0;    // bytes of the next chunk (0: not yet chosen)
    };
    struct Chunk {
        void* memory;
        size_t size;
        bool large;  // from platformAllocateLarge
    };
    static constexpr size_t kGrain = 16;        // block sizes are multiples of this
    static constexpr size_t kLargest = 1024;    // larger blocks come from the heap
    SizeClass classes_[kLargest / kGrain];
    std::vector<Chunk> chunks_;
    size_t inUse_ = 0;
};

// Taken for every record of every point read: the common cases (a block given back, the
// next block of the newest chunk) without a call.
inline void* RecordPool::take(size_t size) {
    const size_t rounded = size == 0 ? kGrain : (size + kGrain - 1) / kGrain * kGrain;
    if (rounded <= kLargest) {
        SizeClass& sizeClass = classes_[rounded / kGrain - 1];
        void* block = sizeClass.freeList;
        if (block != nullptr) {
            POOL_UNPOISON(block, rounded);
            std::memcpy(&sizeClass.freeList, block, sizeof(void*));
            ++inUse_;
            return block;
        }
        if (sizeClass.cursor != nullptr && static_cast<size_t>(sizeClass.end - sizeClass.cursor) >= rounded) {
            block = sizeClass.cursor;
            sizeClass.cursor += rounded;
            POOL_UNPOISON(block, rounded);
            ++inUse_;
            return block;
        }
    }
    return takeSlow(size);
}

void* takeFromHeap(size_t size);

// Blocks of a pool, or of the heap when there is no pool (points made outside a model).
inline void* takeBlock(RecordPool* pool, size_t size) {
    return pool != nullptr ? pool->take(size) : takeFromHeap(size);
}
void giveBlock(RecordPool* pool, void* block, size_t size);

// A new T in a block of the pool (or the heap), and its destruction and release.
template <class T, class... Args>
T* makeInPool(RecordPool* pool, Args&&... args) {
    return new (takeBlock(pool, sizeof(T))) T(std::forward<Args>(args)...);
}
template <class T>
void dropInPool(RecordPool* pool, T* object) {
    if (object == nullptr) return;
    object->~T();
    giveBlock(pool, object, sizeof(T));
}

// ---------------------------------------------------------------------------------------
// Owned text
// ---------------------------------------------------------------------------------------

// A text owned by its record, or none (a null text): one pointer wide, copied deeply.
class OwnedText {
public:
    OwnedText() = default;
    explicit OwnedText(const char* text) { set(text); }
    OwnedText(const OwnedText& other) { set(other.text_); }
    OwnedText(OwnedText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    OwnedText& operator=(const OwnedText& other);
    OwnedText& operator=(OwnedText&& other) noexcept;
    ~OwnedText() { reset(); }

    // The text, or null for none.
    const char* get() const { return text_; }
    bool has() const { return text_ != nullptr; }
    // A copy of text (null: none).
    void set(const char* text);
    // A copy of the first length characters of text.
    void set(const char* text, size_t length);
    void reset();

private:
    char* text_ = nullptr;
};
