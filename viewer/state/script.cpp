// The least script and animation state: nothing runs.
#include "viewer/state/script.h"

int openScript() { return 0; }

void runScriptFromMenu() {}

int getAnimationButton(int) { return -1; }
