// Synchronisation of instances (exchange directories and the TCP link) and the well
// toolbox link. The TCP link's own pieces are in viewer/state/socket_sync.h.
//
// Of the directory synchronisation only the clock and the exchange names exist so far.
#pragma once

#include <string>

// Directory synchronisation input: whether an input directory is set; a poll reads and
// applies a vue file that arrived (non-zero), found receiving the number of files seen.
int isSyncInputActive();
int pollSyncInputDir(int* found);
// The socket link: whether its input or output is active, its state (2 no link, 0 the
// receiver listens, 1 connected), its poll (in state 1 applies one received file: 1 when
// it did or when the link ended; found: the files waiting, that one included).
int isSocketSyncInputActive();
int isSocketSyncOutputActive();
extern int gSyncState;
int pollSocketSyncInput(int* found);
// Stops the link's threads, removes the exchange directories, clears the link flags.
void disconnectSocketSync();
// The well toolbox: whether it was started; stops it and removes its exchange files.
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
