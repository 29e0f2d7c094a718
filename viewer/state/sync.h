// Synchronisation of instances (exchange directories and the TCP link) and the well
// toolbox link.
//
// Only the least of it exists so far: no input or output is active and no link runs.
#pragma once

#include <string>

// Directory synchronisation input: whether an input directory is set; a poll reads and
// applies a vue file that arrived (non-zero), found receiving the number of files seen.
int isSyncInputActive();
int pollSyncInputDir(int* found);
// The socket link: whether its input or output is active, its state (0 initialised, 1
// connected, 2 not initialised), its poll.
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
// The FILE menu's link buttons: " Initialize socket", " Connect", " Disconnect". Not built
// yet: they change nothing and say so (the link state stays 2, not initialised).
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
