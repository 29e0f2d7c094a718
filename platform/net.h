// TCP sockets of the platform layer, for the viewers' synchronisation link: a listening
// socket, accepting one peer, connecting to a peer, sending and receiving bytes, and the
// IPv4 addresses of a host. A socket is a small integer handle (-1 for none). Blocking
// calls can be woken from another thread by platformSocketShutdown. Thread-safe: each
// socket is used by one thread at a time, apart from the shutdown.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// A stream socket bound to port on every local IPv4 address and listening with a backlog
// of 1. Returns the socket, or -1 with *failure set to the step that failed: 1 the socket,
// 2 the bind (the port is taken or not allowed), 3 the listen; errno then says why.
int platformTcpListen(int port, int* failure);
// Waits for one peer on a listening socket: the connected socket and the peer's dotted
// IPv4 address, or -1 when the wait fails or the socket was shut down.
int platformTcpAccept(int listening, std::string* peerAddress);
// Connects to a dotted IPv4 address and port, from the local address when one is given:
// the connected socket, or -1 with the system's text in *error. The attempt gives up after
// timeoutMs; *cancel (when given) set from another thread ends it within 100 ms.
int platformTcpConnect(const std::string& address, int port, const std::atomic<bool>* cancel, std::string* error,
                       const char* localAddress = nullptr, int timeoutMs = 10000);
// The IPv4 addresses of a host: a dotted quad is its own address; other names are
// resolved. Empty when the name does not resolve.
std::vector<std::string> platformResolveHost(const std::string& host);
// Waits at most timeoutMs for one of the sockets to have something to take: bytes or the
// end of a connection, or a peer waiting to be accepted on a listening socket. Returns the
// position of the first such socket in the list, -1 when none came in time, -2 when the
// wait failed. Negative handles in the list are passed over.
int platformSocketWaitReadable(const std::vector<int>& sockets, int timeoutMs);
// Sends all bytes; false when the connection fails.
bool platformSocketSend(int socket, const void* bytes, size_t count);
// Receives up to count bytes: the number read, 0 when the peer closed the connection, -1
// on failure (or after a shutdown).
long platformSocketReceive(int socket, void* bytes, size_t count);
// Ends every blocking call on the socket (accept, connect, receive, send); the socket must
// still be closed.
void platformSocketShutdown(int socket);
void platformSocketClose(int socket);
