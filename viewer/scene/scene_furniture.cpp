// The scene's furniture layers.
#include "viewer/scene/scene_furniture.h"

#include "viewer/scene/axes_drawing.h"
#include "viewer/scene/axis_labels.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/cursor_drawing.h"

// Hands start-up on to the four furniture installers; a layer whose installer is not called here
// goes undrawn.
void installSceneFurniture() {
    installAxisLabels();
    installAxesDrawing();
    installCursorDrawing();
    installWellDisplayDrawing();
}
