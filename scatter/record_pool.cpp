// Memory of the scattered-data records.
#include "scatter/record_pool.h"

#include <cstdlib>
#include <cstring>

#include "data/sv_alloc.h"
#include "platform/memory.h"

// ---------------------------------------------------------------------------------------
// The pool
// ---------------------------------------------------------------------------------------

RecordPool::~RecordPool() {
    // Heap blocks above kLargest were never entered in chunks_, so they are not freed here; each
    // must come back through give.
    for (const Chunk& chunk : chunks_) {
        if (chunk.large) platformFreeLarge(chunk.memory, chunk.size);
        else std::free(chunk.memory);
    }
}

// Reached from take when the size class has no free block and no room left in its chunk, or when
// the size is above kLargest.
void* RecordPool::takeSlow(size_t size) {
    if (size == 0) size = 1;
    // Rounds up to the grain: 20 bytes become 32, which is classes_[1].
    size_t rounded = (size + kGrain - 1) / kGrain * kGrain;
    if (rounded > kLargest) {
        ++inUse_;
        return SvMalloc(size);
    }
    SizeClass& sizeClass = classes_[rounded / kGrain - 1];
    void* block = sizeClass.freeList;
    if (block != nullptr) {
        POOL_UNPOISON(block, rounded);
        // A free block holds the pointer to the next free one in its first bytes, so it must be
        // unpoisoned before this read.
        std::memcpy(&sizeClass.freeList, block, sizeof(void*));
    } else {
        if (sizeClass.cursor == nullptr || static_cast<size_t>(sizeClass.end - sizeClass.cursor) < rounded) {
            // Chunks double from a few blocks up to the platform's large block, so that a
            // small file holds little and a large one faults in large pages.
            if (sizeClass.nextChunk == 0) sizeClass.nextChunk = rounded * 16;
            size_t bytes = sizeClass.nextChunk;
            // Blocks of 48 bytes get chunks of 768, 1536, 3072 and so on. Once nextChunk reaches
            // kLargeBlockUnit it stops growing, and each further chunk is exactly that unit.
            if (bytes < kLargeBlockUnit) sizeClass.nextChunk = bytes * 2;
            else bytes = kLargeBlockUnit;
            Chunk chunk{nullptr, bytes, false};
            if (bytes == kLargeBlockUnit) {
                chunk.memory = platformAllocateLarge(bytes);
                // When the platform has no large block, large stays false and the SvMalloc
                // fallback is later released with free.
                chunk.large = chunk.memory != nullptr;
            }
            if (chunk.memory == nullptr) chunk.memory = SvMalloc(bytes);
            chunks_.push_back(chunk);
            char* memory = static_cast<char*>(chunk.memory);
            POOL_POISON(memory, bytes);
            sizeClass.cursor = memory;
            // A chunk of kLargeBlockUnit need not be a multiple of the block size; the odd tail is
            // cut off so that no block runs past the chunk.
            sizeClass.end = memory + bytes / rounded * rounded;
        }
        block = sizeClass.cursor;
        sizeClass.cursor += rounded;
        POOL_UNPOISON(block, rounded);
    }
    ++inUse_;
    return block;
}

void RecordPool::give(void* block, size_t size) {
    if (block == nullptr) return;
    if (size == 0) size = 1;
    --inUse_;
    // The size must be the one given to take: it alone decides between free and a free list, and a
    // wrong one could free a pointer into a chunk.
    size_t rounded = (size + kGrain - 1) / kGrain * kGrain;
    if (rounded > kLargest) {
        std::free(block);
        return;
    }
    SizeClass& sizeClass = classes_[rounded / kGrain - 1];
    // The link is written before the block is poisoned. The block given back last is the next one
    // taken.
    std::memcpy(block, &sizeClass.freeList, sizeof(void*));
    sizeClass.freeList = block;
    POOL_POISON(block, rounded);
}

void* takeFromHeap(size_t size) { return SvMalloc(size == 0 ? 1 : size); }

void giveBlock(RecordPool* pool, void* block, size_t size) {
    // The pool must be the one the block was taken with, null included.
    if (pool != nullptr) pool->give(block, size);
    else std::free(block);
}

// ---------------------------------------------------------------------------------------
// Owned text
// ---------------------------------------------------------------------------------------

OwnedText& OwnedText::operator=(const OwnedText& other) {
    if (this != &other) set(other.text_);
    return *this;
}

OwnedText& OwnedText::operator=(OwnedText&& other) noexcept {
    // Without this test a self-move would free the text and end up with none.
    if (this != &other) {
        reset();
        text_ = other.text_;
        other.text_ = nullptr;
    }
    return *this;
}

void OwnedText::set(const char* text) {
    if (text == text_) return;
    set(text, text == nullptr ? 0 : std::strlen(text));
}

// A length of 0 with a non-null text stores an empty text, for which has() is true.
void OwnedText::set(const char* text, size_t length) {
    if (text == nullptr) {
        reset();
        return;
    }
    char* copy = static_cast<char*>(SvMalloc(length + 1));
    // The copy is made before reset because text may point into the text now held, such as its
    // tail.
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    reset();
    text_ = copy;
}

void OwnedText::reset() {
    std::free(text_);
    text_ = nullptr;
}
