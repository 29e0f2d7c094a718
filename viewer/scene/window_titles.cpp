// The window titles: nothing to draw until the screen annotation exists.
#include "viewer/scene/window_titles.h"

void drawTitle(int) {}

void moveTitleWithBox(int, int, int) {}
