// Extending the active data file's well: to the 3D cursor, or along a vector from the well's
// last point. The well extension box (viewer/commands/pick_boxes.h) shows the result.
//
// The extension is computed by the WELL POSITIONING commands (well_commands.h) for the well
// chosen there (gDisplaySettings.wellextendid). Main thread only.
#pragma once

// The extended well's bit and target locations (world coordinates), the direction from the
// bit to the target relative to the well (degrees) and their distance (in the chosen
// distance units); 1e20 while unset.
struct WellExtensionState {
    double bit[3] = {1e20, 1e20, 1e20};
    double target[3] = {1e20, 1e20, 1e20};
    double relativeAzimuth = 1e20;
    double relativeInclination = 1e20;
    double distance = 1e20;
};
extern WellExtensionState gWellExtension;

// Whether an extension is on (to the cursor or along the vector) for the active data file:
// the well extension box stands exactly then.
bool isWellExtensionOn();

// Extends the chosen well of the active data file to a model-local point (the 3D cursor);
// without a chosen well with points every value is unset.
void wellExtensionToPoint(const double point[3]);
// Extends it along its last segment by the vector extension distance (vecextenddist).
void wellExtensionAlongLine();
