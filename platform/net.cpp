// TCP sockets over POSIX.
#include "platform/net.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool isDottedQuad(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

}  // namespace

int platformTcpListen(int port, int* failure) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        if (failure != nullptr) *failure = 1;
        return -1;
    }
    const int yes = 1;
    // A port left in TIME_WAIT by the previous link is taken again at once.
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Socket addresses carry the port in network byte order: 8080 (0x1F90) is stored as the bytes
    // 1F, 90 on any machine.
    address.sin_port = htons(static_cast<uint16_t>(port));
    // errno stays as the failing call left it, for the caller to say why.
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Closing the socket may set errno itself, so the code of the failed step is held across
        // the close.
        const int error = errno;
        ::close(s);
        errno = error;
        if (failure != nullptr) *failure = 2;
        return -1;
    }
    if (::listen(s, 1) != 0) {
        const int error = errno;
        ::close(s);
        errno = error;
        if (failure != nullptr) *failure = 3;
        return -1;
    }
    return s;
}

int platformTcpAccept(int listening, std::string* peerAddress) {
    sockaddr_in address{};
    // In and out: accept4 reads the room available here and writes back the length of the peer's
    // address.
    socklen_t length = sizeof address;
    int s;
    // A signal arriving during the wait is no failure, so the wait starts again; any other error,
    // such as the one after a shutdown, ends it.
    do s = ::accept4(listening, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    while (s < 0 && errno == EINTR);
    if (s < 0) return -1;
    if (peerAddress != nullptr) {
        char text[INET_ADDRSTRLEN] = "";
        if (address.sin_family == AF_INET) inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        *peerAddress = text;
    }
    return s;
}

int platformTcpConnect(const std::string& address, int port, const std::atomic<bool>* cancel, std::string* error,
                       const char* localAddress, int timeoutMs) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        if (error != nullptr) *error = "not an IPv4 address";
        return -1;
    }
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        if (error != nullptr) *error = std::strerror(errno);
        return -1;
    }
    // Shared exit once the socket exists. The code comes in by value, so errno is read before the
    // close can change it, and the result is always -1 so that callers can return it directly.
    auto fail = [&](int code) {
        if (error != nullptr) *error = std::strerror(code);
        ::close(s);
        return -1;
    };
    if (localAddress != nullptr) {
        // The port stays 0, which leaves the choice of the local port to the system; only the
        // address is fixed.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, localAddress, &local.sin_addr) != 1) return fail(EINVAL);
        if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return fail(errno);
    }
    // Connect without blocking, then wait for the answer at most timeoutMs, in slices so that
    // a cancel is seen soon.
    const int flags = ::fcntl(s, F_GETFL, 0);
    ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
    // A connection made at once skips the whole wait and goes straight to restoring the flags.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        // In both of these cases the attempt goes on in the background, and its outcome is
        // collected below.
        if (errno != EINPROGRESS && errno != EINTR) return fail(errno);
        pollfd wait{};
        wait.fd = s;
        wait.events = POLLOUT;
        constexpr int kSliceMs = 100;
        int ready = 0;
        // With timeoutMs 250 the slices are 100, 100 and 50 ms, the cancel flag being looked at
        // before each. A timeout of 0 or less never polls and ends as ETIMEDOUT.
        for (int waited = 0; ready == 0 && waited < timeoutMs; waited += kSliceMs) {
            if (cancel != nullptr && cancel->load()) return fail(ECANCELED);
            do ready = ::poll(&wait, 1, std::min(kSliceMs, timeoutMs - waited));
            while (ready < 0 && errno == EINTR);
        }
        if (ready == 0) return fail(ETIMEDOUT);
        if (ready < 0) return fail(errno);
        // The socket also turns ready when the attempt was refused, so readiness alone proves
        // nothing: SO_ERROR holds 0 for a connection or the reason for the failure.
        int code = 0;
        socklen_t length = sizeof code;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &code, &length) != 0) code = errno;
        if (code != 0) return fail(code);
    }
    ::fcntl(s, F_SETFL, flags);
    return s;
}

std::vector<std::string> platformResolveHost(const std::string& host) {
    std::vector<std::string> addresses;
    if (host.empty()) return addresses;
    if (isDottedQuad(host)) {
        addresses.push_back(host);
        return addresses;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return addresses;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = "";
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) continue;
        // Repeated addresses are dropped while the resolver's order is kept, so the first entry
        // stays its first choice.
        bool known = false;
        for (const std::string& seen : addresses) known = known || seen == text;
        if (!known) addresses.push_back(text);
    }
    ::freeaddrinfo(list);
    return addresses;
}

int platformSocketWaitReadable(const std::vector<int>& sockets, int timeoutMs) {
    std::vector<pollfd> waits;
    // Maps each polled entry back to the caller's list: for {-1, 5, 7} it holds {1, 2}, so socket
    // 7 being ready gives 2.
    std::vector<int> positions;
    for (size_t i = 0; i < sockets.size(); ++i) {
        if (sockets[i] < 0) continue;
        pollfd wait{};
        wait.fd = sockets[i];
        wait.events = POLLIN;
        waits.push_back(wait);
        positions.push_back(static_cast<int>(i));
    }
    int ready;
    do ready = ::poll(waits.data(), waits.size(), timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) return -2;
    // Errors and hang-ups count as ready too, although only POLLIN was asked for; the caller's
    // next receive or accept then meets them.
    for (size_t i = 0; i < waits.size(); ++i)
        if (waits[i].revents != 0) return positions[i];
    return -1;
}

bool platformSocketSend(int socket, const void* bytes, size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        // MSG_NOSIGNAL makes a vanished peer an ordinary error instead of a SIGPIPE that would end
        // the process. The call may take only part of the bytes, hence the loop.
        const ssize_t sent = ::send(socket, p, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        p += sent;
        count -= static_cast<size_t>(sent);
    }
    return true;
}

long platformSocketReceive(int socket, void* bytes, size_t count) {
    ssize_t got;
    // One successful call is enough even when it brings fewer bytes than asked for; a caller that
    // needs an exact amount has to repeat it.
    do got = ::recv(socket, bytes, count, 0);
    while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

void platformSocketShutdown(int socket) {
    // The descriptor stays open, so its number cannot be handed to a new socket while another
    // thread is still inside a call on it.
    if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
}

void platformSocketClose(int socket) {
    if (socket >= 0) ::close(socket);
}
