// The TCP synchronisation link between two viewers: each runs a receiver that listens for
// the other and a sender that connects to it. After each redraw a viewer writes its vue
// state into its output directory and the sender sends it; the peer's receiver stores the
// bytes as a vue file in its input directory, and the peer's main thread, while idle and
// connected, applies and deletes it (as input from a peer: it cannot end the viewer, run a
// program, or load, remove or write files).
//
// The wire, per connection: vue files, each as its bytes in blocks of up to 1024 bytes
// followed by one byte 0xFF (no header, no answer). A file holding 0xFF is never sent.
// A peer that sends more than 16 MB without ending a file ends the link. Only the newest
// view received waits to be applied (each holds the whole view): older ones not yet applied
// are dropped, and the log says how many. While the peer is connected the receiver still
// takes further connections, closes them at once and has the status say so.
//
// The user drives the link from FILE (" Initialize socket", " Connect", " Disconnect",
// declared in viewer/state/sync.h). QUARRY_SYNC_LISTEN_PORT, when set, is the port the
// receiver listens on (the configured port is then the peer's), so that two viewers on one
// host can link. Threads end by socket shutdown and join. Main thread only but for the
// link's own threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- the wire ------------------------------------------------------------------------------

// The bytes of one file on the wire: blocks of up to 1024 bytes, then 0xFF. Empty (and
// false) when the file holds 0xFF itself.
bool encodeSyncFile(const std::string& bytes, std::vector<std::string>* blocks);

// Splits received blocks into files: bytes before a 0xFF belong to the current file, the
// 0xFF ends it, bytes after it begin the next.
class SyncWireDecoder {
public:
    // Feeds a block; every file it completes is appended to *complete.
    void feed(const char* bytes, size_t count, std::vector<std::string>* complete);
    // The bytes of the file not yet ended.
    const std::string& pending() const { return pending_; }

private:
    std::string pending_;
};

// ---- checks of what the user types ------------------------------------------------------------

// A peer address is 1..63 characters of letters, digits, '.', '-' and ':' (no blank).
bool isValidSyncAddress(const std::string& address);
// A port is 1..65535 written in digits only; the number, or 0 when the text is not one.
int parseSyncPort(const std::string& text);

// ---- the link --------------------------------------------------------------------------------

// Creates the input and output directories ("synci_<pid>" and "synco_<pid>" in the current
// directory, another unique name when one exists that this run did not make): 0, or 1 after
// posting why not.
int createSyncDirs();
// Removes the files the link wrote or received and the two directories when empty.
void removeSyncDirs();
// Removes the link's folders in the current directory that runs ended by a kill left behind:
// those the program can prove it made (platformRemoveStaleDirectories), with the views in
// them (start-up).
void removeStaleSyncDirs();
const std::string& getSocketSyncInputDir();
const std::string& getSocketSyncOutputDir();
int isSocketSyncReading();
// The state's output after a redraw (state 1, output active, not while applying a
// received file): the vue state written and queued for the sender.
void writeSocketSyncOutput();
// Ends both threads (socket shutdown, join).
void stopSyncThreads();
// The port the receiver listens on for a configured port.
int syncListenPort(int configuredPort);
