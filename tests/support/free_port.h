#pragma once
// Loopback ports for tests that listen. Tests run as parallel processes with
// neighbouring process ids; each process searches from its own block of ten
// ports so two tests started one after the other never probe the same port
// and then race to bind it.
#include "platform/net.h"
#include "platform/process.h"

namespace testsupport {

// The first port of this process's block.
inline int testPortBlock() { return 20000 + (platformProcessId() % 4000) * 10; }

// A port nobody listens on at the moment, searched upwards from `from`.
inline int freeTestPortFrom(int from) {
    for (int port = from; port < from + 2000 && port < 65536; ++port) {
        int failure = 0;
        const int s = platformTcpListen(port, &failure);
        if (s < 0) continue;
        platformSocketClose(s);
        return port;
    }
    return 0;
}

}  // namespace testsupport
