// Counts the allocations of this test program made through operator new while a count runs
// (one count at a time), so that a test can show that a loop allocates nothing per item.
#pragma once

namespace testsupport {

class AllocationCount {
public:
    // Starts counting from 0.
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    // Stops counting; the allocations counted.
    long stop();
};

}  // namespace testsupport
