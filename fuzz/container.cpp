// Model containers: the header, the string table and the section chain.
#include <cstring>

#include "data/container.h"
#include "data/runtime.h"
#include "data/sv_error.h"
#include "fuzz/support/fuzz_input.h"

// Opens the input as a container, fetches its strings as a view, a buffer copy and a heap
// duplicate, then follows the section list before closing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzInputFile(data, size, ".cont");
    if (path == nullptr) return 0;
    clearErrors();
    Container* container = ContainerOpen(nullptr, path, "r", 0);
    if (container == nullptr) return 0;
    size_t total = 0;
    char buffer[64];
    // Runs one index past each end: with a stringCount of 3, i goes from -1 to 3.
    for (int i = -1; i <= container->stringCount; ++i) {
        total += std::strlen(ContainerStringView(container, i));
        total += std::strlen(ContainerString(buffer, sizeof buffer, container, i));
        char* copy = ContainerStringDup(container, i);
        if (copy != nullptr) MemFree(copy);
    }
    if (ContainerSectionsOpen(container) == 0) {
        // Reads the first words of every section through the big-endian reader.
        ContainerSection* section = container->sections;
        for (int32_t s = 0; section != nullptr && s < container->sectionCount; ++s) {
            uint32_t words[4];
            FileRdAt(container->file, static_cast<long>(section->offset), words, 4, 4);
            // The list may be a ring, so arriving back at the head ends the walk, as does a null
            // link or sectionCount steps.
            section = section->next == container->sections ? nullptr : section->next;
        }
    }
    ContainerClose(container);
    return total == static_cast<size_t>(-1);  // keeps the reads
}
