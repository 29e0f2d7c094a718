// The least synchronisation: nothing is linked.
#include "viewer/state/sync.h"

#include "platform/events.h"
#include "viewer/commands/commands.h"

int gSyncState = 2;

int isSyncInputActive() { return 0; }

int pollSyncInputDir(int* found) {
    if (found != nullptr) *found = 0;
    return 0;
}

int isSocketSyncInputActive() { return 0; }

int isSocketSyncOutputActive() { return 0; }

int pollSocketSyncInput(int* found) {
    if (found != nullptr) *found = 0;
    return 0;
}

void disconnectSocketSync() {}

int isWellToolboxLinked() { return 0; }

void stopWellToolbox() {}

void sleepCentiseconds(int n) { platformSleepMilliseconds(n * 10); }

void initSyncSocket() { postNotAvailableYet("Synchronize viewers"); }
void connectSync() { postNotAvailableYet("Synchronize viewers"); }
void disconnectSync() { postNotAvailableYet("Synchronize viewers"); }
