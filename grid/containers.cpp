// The grid library's arrays and rings.
#include "grid/containers.h"

#include "platform/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "data/sv_alloc.h"

// ---- Growth ---------------------------------------------------------------------------

uint32_t arrayGrowthStep(uint32_t base, uint32_t n) {
    // Computed in double and truncated toward zero: at least 256, about 15 percent.
    uint32_t step = (static_cast<uint32_t>(static_cast<double>(base) * 0.15) | 255u) + 1u;
    return n > step ? n : step;
}

void arrayGrowthFailed(uint64_t bytes) {
    std::fprintf(stderr, "Unable to extend array by allocating an additional %llu bytes.\nTerminating program.\n",
                 static_cast<unsigned long long>(bytes));
    printAllocHint();
    std::fflush(stderr);
    std::exit(-1);
}

namespace {

// base + step when it fits 32 bits.
bool addCapacity(uint32_t base, uint32_t step, uint32_t* result) {
    uint64_t sum = static_cast<uint64_t>(base) + step;
    if (sum > std::numeric_limits<uint32_t>::max()) return false;
    *result = static_cast<uint32_t>(sum);
    return true;
}

}  // namespace

// ---- ArrayBase ------------------------------------------------------------------------

ArrayBase::ArrayBase(int32_t elementSize, uint32_t n) : elementSize_(elementSize) {
    if (n == 0) return;
    data_ = std::malloc(static_cast<size_t>(n) * static_cast<size_t>(elementSize_));
    if (data_ != nullptr) capacity_ = count_ = n;
}

ArrayBase::ArrayBase(const ArrayBase& other) : elementSize_(other.elementSize_) {
    if (other.count_ == 0) return;
    size_t bytes = static_cast<size_t>(other.count_) * static_cast<size_t>(elementSize_);
    data_ = SvMalloc(bytes);
    std::memcpy(data_, other.data_, bytes);
    capacity_ = count_ = other.count_;
}

ArrayBase::~ArrayBase() { std::free(data_); }

ArrayBase& ArrayBase::assign(const ArrayBase& other) {
    if (&other == this) return *this;
    if (elementSize_ != other.elementSize_ && elementSize_ > 0 && other.elementSize_ > 0) {
        // Keep the capacity true to the block when the element size changes.
        capacity_ = static_cast<uint32_t>(static_cast<uint64_t>(capacity_) * elementSize_ / other.elementSize_);
    }
    elementSize_ = other.elementSize_;
    count_ = other.count_;
    if (other.count_ == 0) return *this;
    size_t bytes = static_cast<size_t>(other.count_) * static_cast<size_t>(elementSize_);
    if (capacity_ < other.count_) {
        std::free(data_);
        data_ = SvMalloc(bytes);
        capacity_ = other.count_;
    }
    std::memcpy(data_, other.data_, bytes);
    return *this;
}

void ArrayBase::clear() {
    destroyElements(0, count_);
    std::free(data_);
    data_ = nullptr;
    count_ = capacity_ = 0;
}

bool ArrayBase::reallocate(uint32_t newCapacity) {
    void* block = std::realloc(data_, static_cast<size_t>(newCapacity) * static_cast<size_t>(elementSize_));
    if (block == nullptr) return false;
    data_ = block;
    capacity_ = newCapacity;
    return true;
}

void ArrayBase::destroyElements(uint32_t, uint32_t) {}

int ArrayBase::grow(uint32_t n) {
    uint64_t wanted = static_cast<uint64_t>(count_) + n;
    if (wanted <= capacity_) return 0;
    uint32_t newCapacity;
    if (!addCapacity(capacity_, arrayGrowthStep(count_, n), &newCapacity)) return 3;
    return reallocate(newCapacity) ? 0 : 3;
}

void* ArrayBase::tryExtend(uint32_t n) {
    if (static_cast<uint64_t>(count_) + n > std::numeric_limits<uint32_t>::max()) return nullptr;
    if (count_ + n >= capacity_ && grow(n) != 0) return nullptr;
    if (data_ == nullptr) {
        // Only n = 0 on an empty array comes here: there is no element to point at.
        return nullptr;
    }
    void* first = static_cast<char*>(data_) + static_cast<size_t>(count_) * static_cast<size_t>(elementSize_);
    count_ += n;
    return first;
}

void* ArrayBase::extendGrowing(uint32_t n) {
    if (n == 0 && data_ == nullptr) return nullptr;
    void* first = tryExtend(n);
    if (first == nullptr) {
        arrayGrowthFailed(static_cast<uint64_t>(arrayGrowthStep(count_, n)) * static_cast<uint64_t>(elementSize_));
    }
    return first;
}

int ArrayBase::setCount(uint32_t n) {
    if (n <= count_) {
        destroyElements(n, count_);
        count_ = n;
        return 0;
    }
    return tryExtend(n - count_) != nullptr ? 0 : 3;
}

// ---- ArrayMove ------------------------------------------------------------------------

namespace {

// Blocks from this size on are taken as large blocks: the C library maps each of them
// afresh and gives it back to the system when freed, so that a surface made again (a new
// isosurface of a large grid) would fault in every page once more; large blocks given back
// are kept for the next of their size, and are backed by large pages where the system can.
constexpr size_t kLargeRecordBlock = size_t{32} << 20;

size_t largeBlockBytes(size_t bytes) { return (bytes + kLargeBlockUnit - 1) / kLargeBlockUnit * kLargeBlockUnit; }

}  // namespace

ArrayMove::~ArrayMove() { freeBlock(); }

void ArrayMove::moved(void*, void*) {}

void ArrayMove::freeBlock() {
    if (largeBytes_ != 0) {
        platformFreeLarge(items_, largeBytes_);
    } else {
        std::free(items_);
    }
    items_ = nullptr;
    largeBytes_ = 0;
}

int ArrayMove::grow(uint32_t n) {
    uint32_t newCapacity;
    if (!addCapacity(capacity_, arrayGrowthStep(capacity_, n), &newCapacity)) return 3;
    // A new block, the elements copied, the owner told while the old block is still there
    // (so that nothing ever looks at freed memory), then the old block freed.
    const size_t bytes = static_cast<size_t>(newCapacity) * static_cast<size_t>(elementSize_);
    size_t blockBytes = 0;
    void* block;
    if (bytes >= kLargeRecordBlock) {
        blockBytes = largeBlockBytes(bytes);
        block = platformAllocateLarge(blockBytes);
    } else {
        block = std::malloc(bytes);
    }
    if (block == nullptr) return 3;
    if (items_ != nullptr) {
        std::memcpy(block, items_, static_cast<size_t>(count_) * static_cast<size_t>(elementSize_));
        moved(block, items_);
        freeBlock();
    }
    items_ = block;
    largeBytes_ = blockBytes;
    capacity_ = newCapacity;
    return 0;
}

void ArrayMove::clear() {
    freeBlock();
    count_ = capacity_ = 0;
}

// ---- Rings ----------------------------------------------------------------------------

void ListElementBase::unlink() {
    if (next != nullptr) next->prev = prev;
    if (prev != nullptr) prev->next = next;
    next = prev = this;
}

ListBase::~ListBase() { deleteAll(); }

void ListBase::deleteAll() {
    while (head.next != nullptr && head.next != &head) delete head.next;
}

void ListBase::append(ListElementBase* element) {
    if (element == nullptr || element == &head) return;
    element->unlink();
    ListElementBase* last = head.prev;
    last->next = element;
    element->prev = last;
    element->next = &head;
    head.prev = element;
}

size_t ListBase::size() const {
    size_t n = 0;
    for (const ListElementBase* e = head.next; e != nullptr && e != &head; e = e->next) ++n;
    return n;
}
