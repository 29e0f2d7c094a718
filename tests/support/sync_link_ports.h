#pragma once
// The ports of a test of the synchronisation link, given through the environment the link
// reads: the link listens on `listen` and sends to the test's peer on `peer`, both on the
// loopback address.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net.h"
#include "support/free_port.h"

namespace testsupport {

struct SyncLinkPorts {
    int listen = 0, peer = 0;

    // Picks two free ports of this process's block and sets the link's environment to
    // them; false when no port is free.
    bool choose() {
        listen = freeTestPortFrom(testPortBlock());
        peer = listen != 0 ? freeTestPortFrom(listen + 1) : 0;
        if (listen == 0 || peer == 0) return false;
        setenv("SV_SYNC_DEFAULT_IP", "127.0.0.1", 1);
        setenv("SV_SYNC_DEFAULT_PORT", std::to_string(peer).c_str(), 1);
        setenv("QUARRY_SYNC_LISTEN_PORT", std::to_string(listen).c_str(), 1);
        return true;
    }
    static void clearEnvironment() {
        for (const char* name : {"SV_SYNC_DEFAULT_IP", "SV_SYNC_DEFAULT_PORT", "QUARRY_SYNC_LISTEN_PORT"}) unsetenv(name);
    }
};

// Fills the queue of waiting connections of a peer that listens on the loopback port but
// accepts nobody: a further connection to it is then not answered, as from a host that is
// not there. Returns the queued connections (the caller closes them); the queue is full
// when fewer than eight were made.
inline std::vector<int> fillListenQueue(int port) {
    std::vector<int> queued;
    for (int i = 0; i < 8; ++i) {
        std::string error;
        const int s = platformTcpConnect("127.0.0.1", port, nullptr, &error, nullptr, 300);
        if (s < 0) break;
        queued.push_back(s);
    }
    return queued;
}

}  // namespace testsupport
