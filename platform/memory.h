// The process's memory policy.
//
// Models are large sets of blocks freed and allocated again together (a model reloaded, a
// file cycled). Returning them to the system and touching them again costs a page fault per
// page, several microseconds each on a virtual machine: for a model of a million polygons
// most of its load time. The policy keeps freed memory with the process instead.
#pragma once

#include <cstddef>

// Keeps up to `bytes` of freed memory mapped for reuse instead of returning it to the system
// at once; blocks up to 32 MB come from that reusable heap. Call once at start-up.
void platformKeepFreedMemory(size_t bytes);
