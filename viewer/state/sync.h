// Synchronisation of instances (exchange directories and the TCP link) and the well
// toolbox link.
//
// Only the least of it exists so far: no input or output is active and no link runs.
#pragma once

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
