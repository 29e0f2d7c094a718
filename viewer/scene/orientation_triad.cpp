// The orientation triad: not built yet.
#include "viewer/scene/orientation_triad.h"

void drawOrientationTriad(int, int) {}
