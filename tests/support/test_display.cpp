// The X server a test that draws runs on. ctest gives each such test one of the servers
// scripts/test starts (the resource "xserver", named "x<display number>"), so that two tests
// that draw run at once without sharing a screen, a pointer or a focus; the test and every
// program it starts then use that server through DISPLAY. Without ctest's resources (a test
// program run by hand) DISPLAY stays as it is.
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct TestDisplay {
    TestDisplay() {
        const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
        const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_XSERVER");
        if (count == nullptr || given == nullptr) return;
        // "id:x90,slots:1"
        const char* id = std::strstr(given, "id:x");
        if (id == nullptr) return;
        id += 4;
        const size_t digits = std::strspn(id, "0123456789");
        if (digits == 0) return;
        setenv("DISPLAY", (":" + std::string(id, digits)).c_str(), 1);
    }
};
const TestDisplay gTestDisplay;

}  // namespace
