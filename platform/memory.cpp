// The process's memory policy, through the C library's allocator settings.
#include "platform/memory.h"

#include <malloc.h>

#include <algorithm>
#include <climits>

void platformKeepFreedMemory(size_t bytes) {
    const size_t kept = std::min<size_t>(bytes, INT_MAX);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kept));
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}
