// The process's memory policy, and large blocks for data that grows by the megabyte.
//
// Models are large sets of blocks freed and allocated again together (a model reloaded, a
// file cycled). Returning them to the system and touching them again costs a page fault per
// page, several microseconds each on a virtual machine: for a model of a million polygons
// most of its load time. The policy keeps freed memory with the process instead.
//
// A data model of a million points takes its records from chunks of a few megabytes. Where
// the system offers large pages, those chunks ask for them, so that filling a chunk costs a
// fault per two megabytes instead of one per four kilobytes; so do the colour caches of
// rendered grids, hundreds of megabytes each, on the blocks they already have.
#pragma once

#include <cstddef>

// Keeps up to `bytes` of freed memory mapped for reuse instead of returning it to the system
// at once; blocks up to 32 MB come from that reusable heap, and up to `bytes` of large blocks
// given back are kept whole for the next platformAllocateLarge of their size. Call once at
// start-up.
void platformKeepFreedMemory(size_t bytes);

// The size large blocks are made in (their sizes and alignment are multiples of it).
constexpr size_t kLargeBlockUnit = size_t{2} << 20;

// A block of size bytes (a multiple of kLargeBlockUnit), aligned to kLargeBlockUnit: one
// given back earlier when the policy above kept it, else from the C library's heap; its
// contents are undefined. Null when there is no memory or the size is no multiple.
void* platformAllocateLarge(size_t size);
// Gives a block back (size as it was allocated with); null does nothing.
void platformFreeLarge(void* block, size_t size);

// Asks the system to back the block with large pages where it can, before it is first
// touched: a block of hundreds of megabytes then costs a few hundred page faults instead of
// tens of thousands. Only the whole 2 MB pages inside the block are concerned; a system
// that cannot do it leaves the block as it is.
void platformPreferLargePages(void* block, size_t bytes);

// Has `bytes` of the heap's free memory mapped ahead of use, on a thread of its own while
// the caller goes on: each page would otherwise cost a fault when first touched (tens of
// microseconds on a virtual machine, where the GL driver's first frame alone touches tens
// of megabytes), while mapping ahead costs about a microsecond a page. Large pages back it
// where the system has them. The thread holds each piece of the memory while it maps it and
// reads a byte of each page (under a hypervisor a mapped page can still trap at its first
// access, and that is paid ahead too), and only then gives it back: the program reads
// nothing it has freed. The heap is not trimmed while the thread works. The memory stays with the process
// (call platformKeepFreedMemory first: no more than half of what it keeps is warmed, and
// never more than a quarter of the machine's memory) and is resident from then on. A system that
// cannot map ahead is left as it is. Call after any fork of the process's libraries at
// start-up (the video subsystem's), which would mark the pages for copying.
void platformWarmHeap(size_t bytes);

// While one lives, the leak check of a sanitized build passes over what this thread
// allocates (nothing changes in other builds): for the start of a library whose own
// bookkeeping (SDL's video subsystem and the hints it keeps) lasts as long as the process and
// is never handed back, since the program ends without tearing the library down. Windows,
// surfaces and whatever else the program asks of the library later are checked as ever.
class LibraryStartAllocations {
public:
    LibraryStartAllocations();
    ~LibraryStartAllocations();
    LibraryStartAllocations(const LibraryStartAllocations&) = delete;
    LibraryStartAllocations& operator=(const LibraryStartAllocations&) = delete;
};

// Ends the process at once with status, as _Exit does (no destructors, no atexit work: the
// program's state needs no tearing down). In a build with AddressSanitizer or
// LeakSanitizer the leak check runs first, which _Exit would skip: a leak then ends the
// process with the sanitizer's report and status.
[[noreturn]] void platformEndProcessNow(int status);
