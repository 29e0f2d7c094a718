// Off-screen drawing targets for tests that draw and read the pixels back, and the colour
// texts their failure messages print. Header only: shared by the drawing test programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/offscreen.h"

namespace testsupport {

struct OffscreenTargetDeleter {
    void operator()(OffscreenTarget* target) const { destroyOffscreenTarget(target); }
};
using OffscreenTargetPtr = std::unique_ptr<OffscreenTarget, OffscreenTargetDeleter>;

// Makes target a new width x height off-screen target (no shared lists) and makes it current.
// Result: success, or failure with the platform's reason.
inline testing::AssertionResult openOffscreenTarget(OffscreenTargetPtr& target, int width, int height) {
    std::string error;
    target.reset(createOffscreenTarget(width, height, false, &error));
    if (!target) return testing::AssertionFailure() << "no off-screen target: " << error;
    if (!makeOffscreenCurrent(target.get())) return testing::AssertionFailure() << "cannot make the target current";
    return testing::AssertionSuccess();
}

// An RGBA pixel (4 bytes) as 0xRRGGBBAA with alpha forced to 0xFF.
inline uint32_t packedColour(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
           0xFFu;
}

// colour as eight upper-case hex digits, for failure messages.
inline std::string hexColour(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", colour);
    return text;
}

}  // namespace testsupport
