// Synchronisation of instances (exchange directories and the TCP link) and the well
// toolbox link. The TCP link's own pieces are in viewer/state/socket_sync.h.
//
// Directory synchronisation: an instance started with -so writes its whole view state into
// the output directory after every redraw ("sv<id>_<counter><vue extension>", written under
// a temporary name and moved); one started with -si applies, while idle, every vue file of
// its primary model's type that arrives in the input directory, deletes it and redraws.
// Instances sharing one directory pass over their own files. Input from another instance
// is outside input: only regular files owned by the user are applied (each file is opened
// once, without following a link, and judged and read on that open file, so a file renamed
// over the name meanwhile is never the one applied), and the keywords that end the viewer or
// run programs are refused. A file of another program (not named as an
// instance's exchange file, which is written whole and moved in) is applied only once it
// has not changed for a second, so that one still being written is not taken in part and
// deleted. Main thread only.
#pragma once

#include <string>
#include <vector>

// Directory synchronisation input: whether an input directory is set; a poll applies one
// vue file that arrived (1: applied and, unless its read failed, the windows redrawn; 0:
// nothing to apply), found receiving 1 when further listed files wait after it.
int isSyncInputActive();
int pollSyncInputDir(int* found);
// The socket link: whether its input or output is active, its state (2 no link, 0 the
// receiver listens, 1 connected), its poll (in state 1 applies one received file: 1 when
// it did or when the link ended; found: the files waiting, that one included).
int isSocketSyncInputActive();
int isSocketSyncOutputActive();
extern int gSyncState;
int pollSocketSyncInput(int* found);
// Says in the status what the link's threads had to say (a refused connection, the link
// ended), in any state: 1 when the link was ended.
int takeSocketSyncNotices();
// Stops the link's threads, removes the exchange directories, clears the link flags.
void disconnectSocketSync();
// The well toolbox: whether it was started; stops it and removes its exchange files
// (viewer/state/well_toolbox.h).
int isWellToolboxLinked();
void stopWellToolbox();
// Sleeps n x 10 ms.
void sleepCentiseconds(int n);
// The FILE menu's link buttons: " Initialize socket" (asks the peer's address and port,
// makes the hand-over directories, listens: state 0), " Connect" (connects to the peer:
// state 1), " Disconnect" (ends the link: state 2). Failures are posted; none ends the
// program.
void initSyncSocket();
void connectSync();
void disconnectSync();

// ---- clock ---------------------------------------------------------------------------------

// Starts the elapsed-time clock; elapsedSeconds gives the seconds since, to the millisecond.
void startTimer();
float elapsedSeconds();

// ---- exchange files --------------------------------------------------------------------------

// The file type a synchronisation poll lists: vue files (106) while the well toolbox is
// linked, else the vue type of the primary model's type: 3 (".2gvue") for a 2D grid (1),
// 8 (".3gvue") for a 3D grid (6), 32 (".dvue") for scattered data (25), 106 (".vue") for
// faces (38) and anything else.
int syncInputFileType(int primaryType, int toolboxLinked);
// The name of output file number counter of the instance id: the directory (ending in '/'),
// "sv", the id, "_", the counter in five digits and the primary type's vue extension
// ("out/sv12_00001.vue").
std::string syncOutputName(const std::string& directory, int id, int counter, int primaryType);
// Whether a listed name is one of the instance's own output files: the number between its
// "sv" and the "_" after it equals id (so instance 12 never takes 123's files for its own).
bool isOwnSyncFile(const std::string& name, int id);

// ---- directory synchronisation -------------------------------------------------------------

// The exchange directories. Each setter opens the folder named once and holds it by its
// descriptor: every later listing, read, write and removal goes through the descriptor,
// never through the name again (a folder renamed away is still the one held). It keeps the
// name, with a trailing '/', for messages and turns its side on (the input's listing starts
// afresh); an empty name turns it off, and so does a folder that cannot be held (the output
// at once, the input at its first poll, which says so).
void setSyncInputDir(const std::string& directory);
// The same for a directory inside a folder the program holds by a descriptor: named by
// directory in messages and the log, reached by reached (a path through the held folder,
// PlatformPrivateDirectory::heldPath) for every listing, read and deletion.
void setSyncInputDir(const std::string& directory, const std::string& reached);
void setSyncOutputDir(const std::string& directory);
const std::string& getSyncInputDir();
const std::string& getSyncOutputDir();
void setSyncInputActive(int flag);
int isSyncOutputActive();
// Whether applied input files are deleted (-si sets it; on by default).
void setSyncDeleteAfterRead(int flag);
// 1 while an input file is applied: no output is written meanwhile.
int isSyncReading();
// The number the own exchange files carry (the process id).
int syncInstanceId();

// The -si and -so options at start-up: relative names are made absolute (for messages), each
// folder is opened now and held for the run; the input directory must be readable and the
// output one writable. A side whose folder does not exist, is no folder or fails stays off
// and its reason ("does not exist", "is not a directory", "cannot be read") is printed on
// standard error and kept for takeSyncStartNotices. The output is connected to the
// after-redraw hooks.
void startDirectorySync(const std::string& inputDir, const std::string& outputDir);
// What startDirectorySync had to say (nothing when all went well), taken once for the
// start-up to show.
std::vector<std::string> takeSyncStartNotices();
// After a redraw, with output active and no input being applied: the full view state as the
// next output file. A failed write leaves no file; it is logged, and said once until a
// write succeeds again.
void writeSyncOutput();
// Forgets the directories, the listing and the counters (tests).
void resetDirectorySync();
