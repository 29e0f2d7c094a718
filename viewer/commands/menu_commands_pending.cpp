// The least bodies of menu commands whose work is not built yet: each says so on the prompt
// line and changes nothing. A command's owner replaces its body here by the real one in the
// owner's own file (and deletes the line here).
#include "viewer/commands/commands.h"
#include "viewer/commands/slicing_commands.h"
#include "viewer/commands/view_commands.h"

// ---------------------------------------------------------------- 3D GRID and the cursor's slices

void onSelect3dGrid() { postNotAvailableYet("Select 3D grid"); }
void onSelectIndicatorGrid() { postNotAvailableYet("Select indicator grid"); }
void on3dGridRendering() { postNotAvailableYet("3D grid rendering"); }
void onContinuousColors(int) { postNotAvailableYet("Continuous colors"); }
void setVolumetricTransparency(double) { postNotAvailableYet("Volumetric transparency"); }
void on3dGridPlanarSlices() { postNotAvailableYet("3D grid planar slices"); }
void onPlanarSlicePicking(int) { postNotAvailableYet("Planar slice picking"); }
void moveFrontSliceXToCursor() { postNotAvailableYet("Front slice to 3D cursor"); }
void moveFrontSliceYToCursor() { postNotAvailableYet("Front slice to 3D cursor"); }
void moveFrontSliceZToCursor() { postNotAvailableYet("Front slice to 3D cursor"); }
