// The faces model display: the least draw entry.
#include "viewer/scene/faces_display.h"

void drawFacesModel() {}
