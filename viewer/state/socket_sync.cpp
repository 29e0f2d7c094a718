// The TCP synchronisation link: the wire, the two threads, the hand-over directories, the
// FILE menu's entries, output and polling.
#include "viewer/state/socket_sync.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/events.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/private_directory.h"
#include "platform/process.h"
#include "platform/temp_files.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/state/sync.h"
#include "viewer/state/vue_reader.h"
#include "viewer/state/vue_writer.h"

namespace fs = std::filesystem;

int gSyncState = 2;

// ---------------------------------------------------------------- the wire

namespace {

constexpr size_t kBlockSize = 1024;
constexpr char kEndOfFile = static_cast<char>(0xFF);
// A vue file is a few kilobytes; a peer that sends more than this without ending a file is
// not sending one, and is not let fill the memory.
constexpr size_t kLargestFile = 16u << 20;

}  // namespace

bool encodeSyncFile(const std::string& bytes, std::vector<std::string>* blocks) {
    blocks->clear();
    if (bytes.find(kEndOfFile) != std::string::npos) return false;
    for (size_t at = 0; at < bytes.size(); at += kBlockSize) blocks->push_back(bytes.substr(at, kBlockSize));
    blocks->push_back(std::string(1, kEndOfFile));
    return true;
}

void SyncWireDecoder::feed(const char* bytes, size_t count, std::vector<std::string>* complete) {
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != kEndOfFile) continue;
        pending_.append(bytes + start, i - start);
        complete->push_back(std::move(pending_));
        pending_.clear();
        start = i + 1;
    }
    pending_.append(bytes + start, count - start);
}

bool isValidSyncAddress(const std::string& address) {
    if (address.empty() || address.size() > 63) return false;
    for (char ch : address) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':') return false;
    }
    return true;
}

int parseSyncPort(const std::string& text) {
    if (text.empty() || text.size() > 5) return 0;
    int port = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return 0;
        port = port * 10 + (ch - '0');
    }
    return port >= 1 && port <= 65535 ? port : 0;
}

int syncListenPort(int configuredPort) {
    const char* listen = std::getenv("QUARRY_SYNC_LISTEN_PORT");
    if (listen == nullptr) return configuredPort;
    return parseSyncPort(listen);
}

// ---------------------------------------------------------------- the link's state

namespace {

struct SocketLink {
    // Set on the main thread before the threads start.
    std::string address;
    int port = 0;
    int id = 0;  // the process id: the number in the names of the exchanged files

    std::string inputDir, outputDir;
    // The two directories, each made for the user alone and held by its descriptor from its
    // making to its removal: views are made, renamed, read and removed inside them through the
    // descriptor, whatever another user renames or puts at their names in a start folder
    // others can write.
    PlatformPrivateDirectory input, output;
    int inputActive = 0, outputActive = 0;
    int outputCounter = 1;
    // A view that could not go over the wire has been said (until a view goes again).
    bool unsentViewSaid = false;

    // Shared with the threads.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> sendQueue;   // output files to send (names in the output folder), oldest first
    std::deque<std::string> received;    // complete input files (names in the input folder), oldest first
    std::vector<std::string> notices;    // what the threads have to say, posted by the main thread
    std::set<std::string> ownFiles;      // every output file the link wrote (names in the output folder)
    bool stopping = false;
    bool linkEnded = false;              // a thread ended the link
    // The sender's connection, made on its own thread (a host that does not answer takes
    // up to 10 s): 0 while it is being made, 1 made, -1 failed; the text to say so, and
    // whether the main thread has said it.
    int connectOutcome = 0;
    std::string connectText;
    bool connectSaid = true;
    std::atomic<bool> cancelConnect{false};
    // Received views dropped for a newer one before they were applied (said in the log
    // when the newer one is), and connections refused since the status last said so.
    size_t droppedViews = 0;
    int refusedCount = 0;
    std::string refusedFrom;
    bool refusedFurther = false;
    std::atomic<int> reading{0};
    std::atomic<int> listening{-1};
    std::atomic<int> receiving{-1};
    std::atomic<int> sending{-1};
    std::thread receiver, sender;
};

SocketLink& link() {
    static SocketLink instance;
    return instance;
}

// From a link thread: a message for the main thread, and the link to end.
void noticeFromThread(const std::string& text, bool endLink) {
    SocketLink& l = link();
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.notices.push_back(text);
        if (endLink) l.linkEnded = true;
    }
    // A main thread waiting for input (the link only listening) comes to say it.
    platformWakeMainQueue();
}

void logText(const std::string& text) {
    if (isLogging()) logLine(text.c_str());
}

// The FILE menu rebuilt when built, shown again when on show.
void rebuildFileMenu() {
    if (!isMenuBuilt(4)) return;
    initMenu(4, 0);
    if (gCurrentMenu == 4) showMenu(4, 0);
}

// The name of an exchanged file: "sv" + the process id + the counter in five digits.
std::string exchangeFileName(int id, int counter) {
    char name[64];
    std::snprintf(name, sizeof name, "sv%d%05d.vue", id, counter);
    return name;
}

// Reads the whole of one view the link wrote into its output folder, through the folder held
// and as a regular file only.
bool readOutputFile(const std::string& name, std::string* bytes) {
    FILE* in = link().output.openFile(name);
    if (in == nullptr) return false;
    bytes->clear();
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes->append(buffer, got);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    return !failed;
}

// A hand-over folder that has been removed (by anyone) while the link used it: said, and the
// link ended, since nothing can be made in it any more.
void noticeRemovedFolder(const std::string& directory) {
    logText("Sync: " + directory + " has been removed; the link is ended");
    noticeFromThread("Sync: \"" + fs::path(directory).filename().string() + "\"~has been removed. The link is ended.",
                     true);
}

// ---------------------------------------------------------------- the receiver

// Whether the receiver is being stopped.
bool isStopping() {
    SocketLink& l = link();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.stopping;
}

// From the receiver: a connection that was refused, to be said in the status. Refusals
// that come faster than the main thread says them are counted into one notice.
void noteRefusedConnection(const std::string& from, bool further) {
    SocketLink& l = link();
    logText("Sync: connection from " + from + " refused: " +
            (further ? std::string("the link already has its peer") : std::string("not the configured peer")));
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        ++l.refusedCount;
        l.refusedFrom = from;
        l.refusedFurther = further;
    }
    platformWakeMainQueue();
}

// Takes a connection waiting on the listening socket and closes it at once, unless it is
// the configured peer's and no peer is connected yet: then it is returned. -1 when nobody
// is taken as the peer; *failed when the listening socket fails (or is shut down).
int acceptOrRefuse(const std::vector<std::string>& peers, bool connected, bool* failed) {
    SocketLink& l = link();
    std::string from;
    const int connection = platformTcpAccept(l.listening, &from);
    if (connection < 0) {
        *failed = true;
        return -1;
    }
    const bool isPeer = std::find(peers.begin(), peers.end(), from) != peers.end();
    if (isPeer && !connected) return connection;
    noteRefusedConnection(from, isPeer);
    platformSocketClose(connection);
    return -1;
}

// Stores one received view as the file waiting to be applied. Only the newest view waits:
// each holds the whole view, so one not yet applied when a newer one comes is dropped (and
// counted, for the log), and a peer that floods the link never fills the disk or the memory.
// Made, filled and renamed inside the input folder through its descriptor: nothing another
// user renames or puts at the folder's name is written through.
void storeReceivedView(const std::string& bytes, int* counter) {
    SocketLink& l = link();
    const std::string final = exchangeFileName(l.id, (*counter)++);
    if (l.input.isRemoved()) {
        noticeRemovedFolder(l.inputDir);
        return;
    }
    const std::string temporary = final + ".tmp";
    l.input.remove(temporary);
    FILE* out = l.input.createFile(temporary, 0600);
    bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const int code = errno;
    if (out != nullptr && std::fclose(out) != 0) written = false;
    if (!written) {
        logText("Sync: failed to open receiving Vue file " + l.input.pathOf(temporary) + ": " + std::strerror(code));
        l.input.remove(temporary);
        return;
    }
    // The main thread applies complete files only; none is renamed while it reads.
    while (l.reading.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool stored = l.input.rename(temporary, final);
    std::lock_guard<std::mutex> lock(l.mutex);
    if (!stored) {
        l.input.remove(temporary);
        l.notices.push_back("Sync: a received file~could not be stored.");
        return;
    }
    for (const std::string& older : l.received) {
        if (older == final) continue;
        l.input.remove(older);
        ++l.droppedViews;
    }
    l.received.clear();
    l.received.push_back(final);
}

void runSyncReceiver() {
    SocketLink& l = link();
    // The configured peer's addresses, found once: a refusal costs no look-up.
    const std::vector<std::string> peers = platformResolveHost(l.address);
    int connection = -1;
    SyncWireDecoder decoder;
    int counter = 1;
    char block[kBlockSize];
    for (;;) {
        // The peer's bytes and further connections are both heard: a connection that comes
        // while the peer is connected is refused at once and said, not left waiting.
        const int ready = platformSocketWaitReadable({l.listening.load(), connection}, 200);
        if (ready == -1) {
            if (isStopping()) return;
            continue;
        }
        if (ready == 0) {
            bool failed = false;
            const int accepted = acceptOrRefuse(peers, connection >= 0, &failed);
            if (failed) {
                if (!isStopping()) noticeFromThread("Sync: accept failed!~The link is ended.", true);
                return;
            }
            if (accepted >= 0) {
                connection = accepted;
                l.receiving = connection;
            }
            continue;
        }
        if (ready < 0) {
            if (!isStopping()) noticeFromThread("Sync: accept failed!~The link is ended.", true);
            return;
        }
        const long got = platformSocketReceive(connection, block, sizeof block);
        if (got <= 0) break;
        std::vector<std::string> files;
        decoder.feed(block, static_cast<size_t>(got), &files);
        if (decoder.pending().size() > kLargestFile) {
            noticeFromThread("Sync: the other viewer sent~more than 16 MB as one file.~The link is ended.", true);
            return;
        }
        // Of the views a block ends only the last is kept; the others count as dropped.
        if (files.empty()) continue;
        {
            std::lock_guard<std::mutex> lock(l.mutex);
            l.droppedViews += files.size() - 1;
        }
        counter += static_cast<int>(files.size()) - 1;
        storeReceivedView(files.back(), &counter);
    }
    if (!isStopping()) noticeFromThread("Sync: the other viewer closed~its connection. The link is ended.", true);
}

// ---------------------------------------------------------------- the sender

// From the sender: how its connection went.
void connectOutcomeFromThread(int outcome, const std::string& text) {
    SocketLink& l = link();
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.connectOutcome = outcome;
        l.connectText = text;
    }
    l.wake.notify_all();
}

// Connects the sender to the peer. False when it cannot (the outcome says why) or when the
// link is being stopped.
bool connectSender() {
    SocketLink& l = link();
    const std::vector<std::string> addresses = platformResolveHost(l.address);
    if (addresses.empty()) {
        connectOutcomeFromThread(-1, "Error: host " + l.address + "~cannot be resolved.~Connection failed.");
        return false;
    }
    std::string error;
    const int connection = platformTcpConnect(addresses.front(), l.port, &l.cancelConnect, &error);
    if (connection < 0) {
        if (l.cancelConnect.load()) return false;
        logText("Sync: connect(client) failed: " + error);
        // Where to and why: nobody listening there yet, a firewall, a wrong port.
        connectOutcomeFromThread(-1, "connect(client) failed~" + l.address + " port " + std::to_string(l.port) +
                                         ":~" + error);
        return false;
    }
    l.sending = connection;
    connectOutcomeFromThread(1, "Connection established.");
    return true;
}

void runSyncSender() {
    SocketLink& l = link();
    if (!connectSender()) return;
    for (;;) {
        std::string name;
        {
            std::unique_lock<std::mutex> lock(l.mutex);
            l.wake.wait(lock, [&] { return l.stopping || !l.sendQueue.empty(); });
            if (l.stopping) return;
            name = l.sendQueue.front();
            l.sendQueue.pop_front();
        }
        std::string bytes;
        bool opened = false;
        for (int attempt = 0; attempt < 11 && !opened; ++attempt) {
            opened = readOutputFile(name, &bytes);
            if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (!opened) {
            logText("Sync: failed to open sending Vue file");
            continue;
        }
        std::vector<std::string> blocks;
        if (!encodeSyncFile(bytes, &blocks)) {
            logText("Sync: " + l.output.pathOf(name) + " holds the byte 0xFF and is not sent");
        } else {
            for (const std::string& b : blocks) {
                if (platformSocketSend(l.sending, b.data(), b.size())) continue;
                bool stopping;
                {
                    std::lock_guard<std::mutex> lock(l.mutex);
                    stopping = l.stopping;
                }
                if (!stopping) noticeFromThread("Sync: sending failed!~The link is ended.", true);
                return;
            }
        }
        l.output.remove(name);
        std::lock_guard<std::mutex> lock(l.mutex);
        l.ownFiles.erase(name);
    }
}

// ---------------------------------------------------------------- directories

// A hand-over folder of the given stem made in the current directory for the user alone,
// named stem_<pid>_ and six characters drawn at random (another user who sees the process id
// cannot take every name it could get beforehand), and held by its descriptor. Its name, or ""
// after the log said why none could be made.
std::string makeHandOverFolder(PlatformPrivateDirectory& folder, const char* stem, int id) {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error) {
        logText(std::string("Sync: the current directory cannot be known: ") + error.message());
        return "";
    }
    // Marked, so that a later run may prove it the program's own and remove it when this run
    // is killed before it does.
    if (!folder.make(current.string(), std::string(stem) + "_" + std::to_string(id) + "_", true)) {
        logText("Sync: " + folder.failureText());
        return "";
    }
    return folder.path();
}

}  // namespace

void removeStaleSyncDirs() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error) return;
    // The names the link writes in its folders: the exchanged views and their temporary names.
    const std::vector<std::string> ownNames = {"sv*"};
    for (const char* stem : {"synci_", "synco_"}) {
        std::vector<std::string> removed, left;
        platformRemoveStaleDirectories(current.string(), stem, ownNames, &removed, &left);
        for (const std::string& path : removed) logText("Removed " + path + ", left by a run that has ended");
        for (const std::string& why : left) logText("Left " + why);
    }
}

int createSyncDirs() {
    SocketLink& l = link();
    l.id = platformProcessId();
    l.unsentViewSaid = false;
    l.inputDir = makeHandOverFolder(l.input, "synci", l.id);
    if (l.inputDir.empty()) {
        const std::string text = "Error: input vue directory\"~synci_" + std::to_string(l.id) +
                                 "\" failed to be created.~Cancelling Connection.";
        postMessage(1, text.c_str(), 1);
        return 1;
    }
    l.inputActive = 1;
    l.outputDir = makeHandOverFolder(l.output, "synco", l.id);
    if (l.outputDir.empty()) {
        const std::string text = "Error: output vue directory\"~synco_" + std::to_string(l.id) +
                                 "\" failed to be created.~Cancelling Connection.";
        postMessage(1, text.c_str(), 1);
        removeSyncDirs();
        return 1;
    }
    l.outputActive = 1;
    l.outputCounter = 1;
    return 0;
}

void removeSyncDirs() {
    SocketLink& l = link();
    std::set<std::string> files;
    std::deque<std::string> received;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        files.swap(l.ownFiles);
        received.swap(l.received);
        l.sendQueue.clear();
    }
    // The input folder through what is held: the views it received go, then the folder
    // itself while it is empty and its name still is it (one renamed away is left where it
    // was put, and what stands at its name is not touched).
    if (l.input.isOpen()) {
        for (const std::string& name : received) {
            l.input.remove(name);
            l.input.remove(name + ".tmp");
        }
        if (!l.input.removeFolder()) logText("Sync: " + l.input.failureText());
    }
    // The output folder the same way: the views the link wrote, then the folder.
    if (l.output.isOpen()) {
        for (const std::string& name : files) {
            l.output.remove(name);
            l.output.remove(name + ".tmp");
        }
        if (!l.output.removeFolder()) logText("Sync: " + l.output.failureText());
    }
    l.inputDir.clear();
    l.outputDir.clear();
    l.inputActive = l.outputActive = 0;
}

const std::string& getSocketSyncInputDir() { return link().inputDir; }
const std::string& getSocketSyncOutputDir() { return link().outputDir; }
int isSocketSyncReading() { return link().reading.load(); }
int isSocketSyncInputActive() { return link().inputActive; }
int isSocketSyncOutputActive() { return link().outputActive; }

// ---------------------------------------------------------------- threads

void stopSyncThreads() {
    SocketLink& l = link();
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.stopping = true;
    }
    l.cancelConnect = true;
    l.wake.notify_all();
    platformSocketShutdown(l.listening);
    platformSocketShutdown(l.receiving);
    platformSocketShutdown(l.sending);
    if (l.receiver.joinable()) l.receiver.join();
    if (l.sender.joinable()) l.sender.join();
    for (std::atomic<int>* socket : {&l.listening, &l.receiving, &l.sending}) {
        platformSocketClose(socket->load());
        *socket = -1;
    }
    l.cancelConnect = false;
    std::lock_guard<std::mutex> lock(l.mutex);
    l.stopping = false;
    l.linkEnded = false;
    l.notices.clear();
    l.connectOutcome = 0;
    l.connectSaid = true;
    l.droppedViews = 0;
    l.refusedCount = 0;
}

void disconnectSocketSync() {
    stopSyncThreads();
    removeSyncDirs();
    gSyncState = 2;
}

// ---------------------------------------------------------------- output and input

void writeSocketSyncOutput() {
    SocketLink& l = link();
    if (l.reading.load() || !l.outputActive || gSyncState != 1) return;
    if (l.output.isRemoved()) {
        noticeRemovedFolder(l.outputDir);
        l.outputActive = 0;
        return;
    }
    // The wire ends a file with the byte 0xFF: a text shown in the window that holds it goes
    // in UTF-8, as the same letters. A view that still holds it (a name of a file or a field
    // holding that byte) cannot go: said once on standard error and in the log, until a view
    // goes again, and in the box after every action whose redraw made such a view, beside what
    // that action said (a drag says nothing, a key its own message).
    const std::string view = vueFileText(0, VueShownTexts::WithoutEndByte);
    if (const size_t at = view.find(kEndOfFile); at != std::string::npos) {
        // The keyword of the entry that holds it (a list's continued line begins blank).
        size_t start = view.rfind('\n', at);
        while (start != std::string::npos && start > 0 && start + 1 < view.size() &&
               (view[start + 1] == '\t' || view[start + 1] == ' '))
            start = view.rfind('\n', start - 1);
        const std::string line = view.substr(start == std::string::npos ? 0 : start + 1);
        const std::string keyword = line.substr(0, line.find_first_of(" \t\n"));
        const std::string text = "Sync: the view was not sent:~its \"" + keyword +
                                 "\" holds the byte~0xFF, which ends a file~on the link.";
        if (!l.unsentViewSaid) {
            l.unsentViewSaid = true;
            writeProgramLine(text, true);
        }
        noteAfterAction(text);
        return;
    }
    l.unsentViewSaid = false;
    // Made anew beside its final name through the folder held, following no link, then
    // renamed onto it: the sender never reads a view half written.
    const std::string final = exchangeFileName(l.id, l.outputCounter++);
    const std::string temporary = final + ".tmp";
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.ownFiles.insert(final);
    }
    l.output.remove(temporary);
    errno = 0;
    FILE* file = l.output.createFile(temporary, 0600);
    bool written = file != nullptr && writeVueText(file, l.output.pathOf(temporary).c_str(), view) != 0;
    int reason = errno != 0 ? errno : EIO;
    if (file != nullptr && std::fclose(file) != 0 && written) {
        written = false;
        reason = errno;
    }
    const bool renamed = written && l.output.rename(temporary, final);
    if (written && !renamed) reason = errno;
    std::lock_guard<std::mutex> lock(l.mutex);
    if (!renamed) {
        logText((!written ? "Error: writing " + l.output.pathOf(temporary)
                          : "Error: Renaming " + l.output.pathOf(temporary) + " to " + l.output.pathOf(final)) +
                ": " + std::strerror(reason));
        l.output.remove(temporary);
        l.ownFiles.erase(final);
        return;
    }
    // Every file holds the whole view: one still waiting for a sender held up by the peer is
    // out of date now, and goes rather than pile up.
    for (const std::string& stale : l.sendQueue) {
        l.output.remove(stale);
        l.ownFiles.erase(stale);
    }
    l.sendQueue.clear();
    l.sendQueue.push_back(final);
    l.wake.notify_one();
}

namespace {

// The status text of refused connections: count of them, the last one's address, and
// whether it was the peer's address (a further connection) or a stranger's.
std::string refusalNotice(int count, const std::string& from, bool further) {
    const std::string reason = further ? "~the link already has its peer." : "~it is not the configured peer.";
    if (count == 1) return "Sync: a connection from~" + from + " was refused:" + reason;
    return "Sync: " + std::to_string(count) + " connections were refused,~the last from " + from + ":" + reason;
}

// Posts what the threads had to say; ends the link when one of them ended it. 1 when the
// link was ended.
int takeThreadNotices() {
    SocketLink& l = link();
    std::vector<std::string> notices;
    bool ended;
    int connected = 0;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        notices.swap(l.notices);
        ended = l.linkEnded;
        if (!l.connectSaid && l.connectOutcome != 0) {
            l.connectSaid = true;
            connected = l.connectOutcome;
            notices.insert(notices.begin(), l.connectText);
        }
        if (l.refusedCount > 0) {
            notices.push_back(refusalNotice(l.refusedCount, l.refusedFrom, l.refusedFurther));
            l.refusedCount = 0;
        }
    }
    if (connected < 0 && !ended) {
        // The connection was never made: the receiver listens on, " Connect" may be
        // pressed again. The notice comes after the FILE menu shown again.
        if (l.sender.joinable()) l.sender.join();
        gSyncState = 0;
        rebuildFileMenu();
        beep();
    }
    for (const std::string& text : notices) postMessage(1, text.c_str(), 1);
    if (ended) {
        disconnectSocketSync();
        // The FILE menu shown again clears the status box: the notice comes after it.
        rebuildFileMenu();
    }
    if (!notices.empty()) postMessage(1, nullptr, 0);
    return ended ? 1 : 0;
}

}  // namespace

int takeSocketSyncNotices() { return takeThreadNotices(); }

int pollSocketSyncInput(int* found) {
    if (found != nullptr) *found = 0;
    SocketLink& l = link();
    // A view received before the link ended (a peer that sends its last view and closes at
    // once) is applied first; the end of the link is taken at the next poll.
    bool viewWaits;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        viewWaits = !l.received.empty();
    }
    if (!(viewWaits && gSyncState == 1) && takeThreadNotices()) return 1;
    if (gSyncState != 1) return 0;
    std::string name;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        if (l.received.empty()) return 0;
        name = l.received.front();
        l.received.pop_front();
        if (found != nullptr) *found = static_cast<int>(l.received.size()) + 1;
        std::swap(dropped, l.droppedViews);
    }
    if (dropped > 0)
        logText("Sync: " + std::to_string(dropped) + " received views were dropped unapplied for a newer one");
    l.reading = 1;
    int status = 1;
    // Read through the folder held, as a regular file only.
    const std::string shown = l.input.pathOf(name);
    if (FILE* file = l.input.openFile(name)) {
        readVueStream(file, shown.c_str(), &status, VueRequester::Peer);
    } else {
        logText("Sync: " + shown + " cannot be read: " + std::strerror(errno));
    }
    l.input.remove(name);
    if (status == 0) {
        // What the read refused is said after the frame, below.
        HeldMessages said;
        gFrameDrawn = 0;
        redrawModelWindows(-1);
    }
    l.reading = 0;
    if (hasPendingMessage()) postMessage(1, nullptr, 0);
    if (found != nullptr) *found -= 1;
    return 1;
}

// ---------------------------------------------------------------- the FILE menu's entries

namespace {

// The address and port: the environment's, or the user's answers. False after posting why.
bool askPeer(std::string* address, std::string* portText) {
    if (const char* value = std::getenv("SV_SYNC_DEFAULT_IP")) {
        *address = value;
    } else if (!promptText("Please enter IP address~or hostname of connecting~machine:", 0, 957, 8, nullptr, 0,
                           address)) {
        postMessage(1, "Synchronization discontinued", 1);
        return false;
    }
    if (!isValidSyncAddress(*address)) {
        beep();
        postMessage(1, "Error: an address or host name~of 1 to 63 letters, digits,~'.', '-' or ':'.~Synchronization discontinued", 1);
        return false;
    }
    if (const char* value = std::getenv("SV_SYNC_DEFAULT_PORT")) {
        *portText = value;
    } else if (!promptText("Please specify port number~or just press <return>~to have one assigned:", 0, 957, 8,
                           nullptr, 0, portText)) {
        *portText = "2001";
    }
    if (parseSyncPort(*portText) == 0) {
        beep();
        postMessage(1, "Error: the port is a number~from 1 to 65535.~Synchronization discontinued", 1);
        return false;
    }
    return true;
}

}  // namespace

void initSyncSocket() {
    SocketLink& l = link();
    if (gSyncState == 1) {
        std::string answer;
        const int answered = promptText("Connection already established.~Disconnect and~reinitialize? (y/n) >", 0,
                                        957, 8, nullptr, 0, &answer);
        if (!answered || answer.empty() || (answer[0] != 'y' && answer[0] != 'Y')) {
            postMessage(1, "Cancelling initialization", 1);
            return;
        }
    }
    if (!isWritableDirectory(".")) {
        beep();
        postMessage(0, "Error: Write permission~required in directory.~Cancelling Connection", 1);
        return;
    }
    std::string address, portText;
    if (!askPeer(&address, &portText)) return;
    const int port = parseSyncPort(portText);
    const int listenPort = syncListenPort(port);
    if (listenPort == 0) {
        beep();
        postMessage(1, "Error: QUARRY_SYNC_LISTEN_PORT is not~a port from 1 to 65535.~Synchronization discontinued", 1);
        return;
    }
    // A link in place (connected, or left listening) ends before the new one starts.
    if (gSyncState != 2 || l.inputActive || l.outputActive) disconnectSocketSync();
    if (createSyncDirs() != 0) return;
    int failure = 0;
    const int listening = platformTcpListen(listenPort, &failure);
    if (listening < 0) {
        static const char* const kTexts[4] = {"", "Socket unsuccessful!", "Bind failed!", "listen failed!"};
        // The step that failed, then the port and why (a port another program holds).
        const std::string text = std::string(kTexts[failure >= 1 && failure <= 3 ? failure : 1]) + "~port " +
                                 std::to_string(listenPort) + ": " + std::strerror(errno);
        removeSyncDirs();
        beep();
        postMessage(1, text.c_str(), 1);
        gSyncState = 2;
        rebuildFileMenu();
        return;
    }
    l.address = address;
    l.port = port;
    l.listening = listening;
    try {
        l.receiver = std::thread(runSyncReceiver);
    } catch (const std::system_error&) {
        platformSocketClose(listening);
        l.listening = -1;
        removeSyncDirs();
        postMessage(1, "Error: Can't fork process~for socket initialization.", 1);
        gSyncState = 2;
        return;
    }
    gSyncState = 0;
    const std::string text = "Using IP address: " + address + "~Using port number: " + portText +
                             "~Press \"Connect\" when other~machine has initialized socket.";
    postMessage(1, text.c_str(), 1);
    rebuildFileMenu();
}

void connectSync() {
    SocketLink& l = link();
    if (gSyncState == 1) {
        beep();
        postMessage(1, "Connection already established.", 1);
        return;
    }
    if (gSyncState == 2) {
        beep();
        postMessage(1, "Initialize socket first.~Connection ignored.", 1);
        return;
    }
    // The sender connects on its own thread, so that a peer that does not answer never
    // holds up the viewer. A connection that is made (or refused) at once is said at once;
    // one still being made is said when it is done, while the link counts as connected
    // (" Disconnect" stops the attempt).
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.connectOutcome = 0;
        l.connectSaid = false;
    }
    try {
        l.sender = std::thread(runSyncSender);
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(l.mutex);
        l.connectSaid = true;
        beep();
        postMessage(1, "Error; Failed to open~pipe! Connection failed.", 1);
        return;
    }
    int outcome;
    std::string text;
    {
        std::unique_lock<std::mutex> lock(l.mutex);
        l.wake.wait_for(lock, std::chrono::milliseconds(300), [&] { return l.connectOutcome != 0; });
        outcome = l.connectOutcome;
        text = l.connectText;
        if (outcome != 0) l.connectSaid = true;
    }
    if (outcome < 0) {
        l.sender.join();
        beep();
        postMessage(1, text.c_str(), 1);
        return;
    }
    gSyncState = 1;
    rebuildFileMenu();
    if (outcome > 0) {
        postMessage(1, text.c_str(), 1);
    } else {
        const std::string connecting =
            "Connecting to " + l.address + "~port " + std::to_string(l.port) + " ...~\"Disconnect\" stops it.";
        postMessage(1, connecting.c_str(), 1);
    }
}

void disconnectSync() {
    if (gSyncState == 0) {
        beep();
        postMessage(1, "Connection not established.~Disconnect ignored.", 1);
        return;
    }
    if (gSyncState == 2) {
        beep();
        postMessage(1, "Connection not active.~Disconnect ignored", 1);
        return;
    }
    disconnectSocketSync();
    rebuildFileMenu();
    postMessage(1, "Disconnection completed.", 1);
}
