// The grid library: 3D grids, their node values, files and rendering.
//
// This header holds the library's own containers, on which every grid class is built:
//   ArrayBase / ArrayQ<T>   a growable block of plain elements (bytes, no constructors)
//   Array<T>                a growable block of objects (constructed and destroyed)
//   ArrayMove               a growable block whose owner is told when the block moves
//   ListSv<T>               an intrusive ring of heap elements with a head sentinel
// The counts, capacities and growth steps are part of the library's behaviour: arrays grow
// by at least 256 elements and by about 15 percent once large, so that appending one
// element at a time stays cheap. Growth that the library asks for itself ends the program
// when memory runs out; setCount, which callers use for sizes read from files, fails with
// 3 instead. Elements that refer to one another store 32-bit indices, not pointers.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

// ---- ArrayBase ------------------------------------------------------------------------

class ArrayBase {
public:
    // n elements of elementSize bytes, not cleared. When the block cannot be had the array
    // is left empty (count and capacity 0), so a caller can test count().
    ArrayBase(int32_t elementSize, uint32_t n);
    // A copy of other's count elements (capacity = count), taken through SvMalloc.
    ArrayBase(const ArrayBase& other);
    ArrayBase& operator=(const ArrayBase& other) { return assign(other); }
    virtual ~ArrayBase();

    // Element size and count from other; its elements copied. An empty other sets the count
    // to 0 and keeps the block. The block is replaced only when it is too small.
    ArrayBase& assign(const ArrayBase& other);
    // Frees the block: count and capacity 0.
    void clear();
    // Address of n new elements at the end (not cleared). The block grows when count + n
    // exceeds the capacity; when it cannot, the program ends with the growth message.
    // Inline while the block has room: counts are appended one by one by the million.
    void* extend(uint32_t n) {
        if (static_cast<uint64_t>(count_) + n >= capacity_) return extendGrowing(n);
        void* first = static_cast<char*>(data_) + static_cast<size_t>(count_) * static_cast<size_t>(elementSize_);
        count_ += n;
        return first;
    }
    // n <= count: count = n, the block stays. n > count: grows like extend. 0, or 3 when
    // the block cannot grow (nothing is changed then).
    int setCount(uint32_t n);

    int32_t elementSize() const { return elementSize_; }
    uint32_t capacity() const { return capacity_; }
    uint32_t count() const { return count_; }
    void* data() { return data_; }
    const void* data() const { return data_; }

protected:
    // Makes room for n more elements: 0, or 3 when the block cannot grow. The step is at
    // least 256 elements and about 15 percent of the count.
    int grow(uint32_t n);
    // extend without ending the program: null when the block cannot grow.
    void* tryExtend(uint32_t n);
    // extend where the block may have to grow.
    void* extendGrowing(uint32_t n);
    // Moves the block to one of newCapacity elements. Plain elements are moved by realloc;
    // arrays of objects move them one by one.
    virtual bool reallocate(uint32_t newCapacity);
    // Destroys elements [from, to) before they are dropped; plain elements need nothing.
    virtual void destroyElements(uint32_t from, uint32_t to);
    void setCountField(uint32_t n) { count_ = n; }

    int32_t elementSize_;
    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
    void* data_ = nullptr;
};

// The growth step of an array: (trunc(base x 0.15) | 255) + 1 elements, or n when larger.
uint32_t arrayGrowthStep(uint32_t base, uint32_t n);
// Writes "Unable to extend array by allocating an additional <bytes> bytes." and
// "Terminating program." to standard error, then the data library's allocation hint, and
// ends the program with status -1. For the library's own growth only.
[[noreturn]] void arrayGrowthFailed(uint64_t bytes);

// ---- ArrayQ<T>: plain elements ---------------------------------------------------------

template <class T>
class ArrayQ : public ArrayBase {
    static_assert(std::is_trivially_copyable<T>::value, "ArrayQ holds plain elements; use Array<T> for objects");

public:
    ArrayQ() : ArrayBase(static_cast<int32_t>(sizeof(T)), 0) {}
    explicit ArrayQ(uint32_t n) : ArrayBase(static_cast<int32_t>(sizeof(T)), n) {}

    T& operator[](uint32_t i) { return static_cast<T*>(data_)[i]; }
    const T& operator[](uint32_t i) const { return static_cast<const T*>(data_)[i]; }
    T* begin() { return static_cast<T*>(data_); }
    T* end() { return static_cast<T*>(data_) + count_; }
    const T* begin() const { return static_cast<const T*>(data_); }
    const T* end() const { return static_cast<const T*>(data_) + count_; }
    // Appends one element (growing like extend).
    void append(const T& value) { *static_cast<T*>(extend(1)) = value; }
};

// ---- Array<T>: objects ----------------------------------------------------------------

template <class T>
class Array : public ArrayBase {
public:
    Array() : ArrayBase(static_cast<int32_t>(sizeof(T)), 0) {}
    Array(const Array& other) : ArrayBase(static_cast<int32_t>(sizeof(T)), 0) { assign(other); }
    Array& operator=(const Array& other) { return assign(other); }
    ~Array() override { destroyElements(0, count_); }

    // Copies other's elements (the existing ones are destroyed first).
    Array& assign(const Array& other) {
        if (&other == this) return *this;
        setCount(0);
        if (other.count_ == 0) return *this;
        if (capacity_ < other.count_ && !reallocate(other.count_)) {
            arrayGrowthFailed(static_cast<uint64_t>(other.count_) * sizeof(T));
        }
        for (uint32_t i = 0; i < other.count_; ++i) new (item(i)) T(other[i]);
        count_ = other.count_;
        return *this;
    }
    // Address of n new default-constructed elements; the program ends when memory runs out.
    T* extend(uint32_t n) {
        T* first = static_cast<T*>(ArrayBase::extend(n));
        for (uint32_t i = 0; i < n; ++i) new (first + i) T();
        return first;
    }
    // Larger: new default elements; smaller: the dropped ones destroyed. 0, or 3 when the
    // block cannot grow.
    int setCount(uint32_t n) {
        if (n <= count_) return ArrayBase::setCount(n);
        uint32_t old = count_;
        T* first = static_cast<T*>(tryExtend(n - old));
        if (first == nullptr) return 3;
        for (uint32_t i = 0; i < n - old; ++i) new (first + i) T();
        return 0;
    }

    T& operator[](uint32_t i) { return *item(i); }
    const T& operator[](uint32_t i) const { return static_cast<const T*>(data_)[i]; }
    T* begin() { return item(0); }
    T* end() { return item(count_); }

protected:
    bool reallocate(uint32_t newCapacity) override {
        T* block = static_cast<T*>(std::malloc(static_cast<size_t>(newCapacity) * sizeof(T)));
        if (block == nullptr) return false;
        for (uint32_t i = 0; i < count_; ++i) {
            new (block + i) T(std::move(*item(i)));
            item(i)->~T();
        }
        std::free(data_);
        data_ = block;
        capacity_ = newCapacity;
        return true;
    }
    void destroyElements(uint32_t from, uint32_t to) override {
        for (uint32_t i = from; i < to; ++i) item(i)->~T();
    }

private:
    T* item(uint32_t i) { return static_cast<T*>(data_) + i; }
};

// ---- ArrayMove ------------------------------------------------------------------------

// A growable block whose elements may refer into the block itself: after a growth has
// moved the block, moved(new, old) lets the owner shift what it stores. Elements are
// plain bytes. An ArrayMove keeps at least one spare element.
class ArrayMove {
public:
    explicit ArrayMove(int32_t elementSize) : elementSize_(elementSize) {}
    ArrayMove(const ArrayMove&) = delete;
    ArrayMove& operator=(const ArrayMove&) = delete;
    virtual ~ArrayMove();

    // Called when a growth moves a non-empty block: the elements are already copied to
    // newBase and oldBase is still readable (it is freed right after). The default does
    // nothing.
    virtual void moved(void* newBase, void* oldBase);

    // Grows by (trunc(capacity x 0.15) | 255) + 1 elements, or n when larger, whatever the
    // count. 0, or 3 when the block cannot grow (the array is unchanged then).
    int grow(uint32_t n);
    // Address of n new elements at the end, growing first when count + n is not below the
    // capacity; null when the block cannot grow. Inline: surfaces append records one by one.
    void* extend(uint32_t n) {
        if (static_cast<uint64_t>(count_) + n >= capacity_ && grow(n) != 0) return nullptr;
        void* first = static_cast<char*>(items_) + static_cast<size_t>(count_) * static_cast<size_t>(elementSize_);
        count_ += n;
        return first;
    }
    // Frees the block: count and capacity 0.
    void clear();

    void* items() { return items_; }
    const void* items() const { return items_; }
    uint32_t count() const { return count_; }
    int32_t elementSize() const { return elementSize_; }
    uint32_t capacity() const { return capacity_; }
    // Drops elements from the end (n <= count).
    void truncate(uint32_t n) {
        if (n < count_) count_ = n;
    }

private:
    // Gives the block back the way it was taken; items null.
    void freeBlock();

    void* items_ = nullptr;
    uint32_t count_ = 0;
    int32_t elementSize_;
    uint32_t capacity_ = 0;
    size_t largeBytes_ = 0;  // the block's size when it is a large block, else 0
};

// ---- Intrusive rings ------------------------------------------------------------------

// An element of a ring: a new element is a ring of one; destroying it unlinks it.
class ListElementBase {
public:
    ListElementBase() : next(this), prev(this) {}
    ListElementBase(const ListElementBase&) = delete;
    ListElementBase& operator=(const ListElementBase&) = delete;
    virtual ~ListElementBase() { unlink(); }

    // Takes the element out of its ring (next.prev = prev, prev.next = next); it is then a
    // ring of one.
    void unlink();

    ListElementBase* next;
    ListElementBase* prev;
};

// A ring with a head sentinel; it owns its elements (heap objects) and deletes them.
class ListBase {
public:
    ListBase() = default;
    ListBase(const ListBase&) = delete;
    ListBase& operator=(const ListBase&) = delete;
    // Deletes every element, then the head leaves the ring.
    virtual ~ListBase();

    // Splices a heap element in after the last one (taking it out of any other ring first);
    // the list owns it from then on.
    void append(ListElementBase* element);
    bool empty() const { return head.next == &head; }
    // Elements from head.next to the head (or a null link).
    size_t size() const;
    // Deletes every element.
    void deleteAll();

    ListElementBase head;
};

template <class T>
class ListElement : public ListElementBase {};

class ListIterBase {
public:
    ListIterBase(ListElementBase* current, const ListElementBase* head) : current_(current), head_(head) {}
    virtual ~ListIterBase() = default;
    // True while the walk has not come back to the head (or met a null link).
    bool valid() const { return current_ != nullptr && current_ != head_; }
    void advance() {
        if (valid()) current_ = current_->next;
    }

protected:
    ListElementBase* current_;
    const ListElementBase* head_;
};

template <class T>
class ListIter : public ListIterBase {
public:
    using ListIterBase::ListIterBase;
    T& operator*() const { return *static_cast<T*>(current_); }
    T* operator->() const { return static_cast<T*>(current_); }
    ListIter& operator++() {
        advance();
        return *this;
    }
    // Two walks are equal when both have ended or both stand on the same element.
    bool operator!=(const ListIter& other) const {
        return valid() != other.valid() || (valid() && current_ != other.current_);
    }
};

// A ring of T, where T derives from ListElement<T>.
template <class T>
class ListSv : public ListBase {
public:
    void append(T* element) { ListBase::append(element); }
    T* first() { return empty() ? nullptr : static_cast<T*>(head.next); }
    T* last() { return empty() ? nullptr : static_cast<T*>(head.prev); }
    ListIter<T> begin() { return ListIter<T>(head.next, &head); }
    ListIter<T> end() { return ListIter<T>(&head, &head); }
};
