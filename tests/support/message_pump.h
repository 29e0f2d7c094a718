// Taking platform messages in tests that wait for the windowing system. Header only.
#pragma once

#include "platform/events.h"

namespace testsupport {

// Takes queued messages, dispatching each, until one of the type arrives (not dispatched,
// returned in found) or timeoutMs passes. False on the timeout.
inline bool takeMessageOfType(int type, PlatformMessage& found, int timeoutMs = 1000) {
    unsigned long long start = platformMilliseconds();
    while (platformMilliseconds() - start < static_cast<unsigned long long>(timeoutMs)) {
        if (!platformWaitMessage(20)) continue;
        PlatformMessage message;
        if (!platformPeekMessage(message, true)) continue;
        if (message.type == type) {
            found = message;
            return true;
        }
        platformDispatchMessage(message);
    }
    return false;
}

}  // namespace testsupport
