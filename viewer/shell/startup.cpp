#include "viewer/shell/startup.h"

int quarryMain(int, char**) { return 0; }
