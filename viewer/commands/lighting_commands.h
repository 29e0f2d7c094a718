// The commands of the LIGHTING and TRANSPARENCY menus: the two directional lights, their
// intensities, ambience, specularity and smooth shading with the "Reset lighting" list; the
// zones drawn transparent, their colouring and the transparency level.
//
// The settings live in gLighting (viewer/shell/gl_draw.h) and the faces display settings
// (viewer/scene/faces_settings.h); every model window (main, stereo partner, clones) gets
// the lighting again after a change.
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------- lights

// The dials deliver the light's azimuth or inclination in degrees.
void onLight1Azimuth(float angle);
void onLight1Inclination(float angle);
void onLight2Azimuth(float angle);
void onLight2Inclination(float angle);
// Slider values 0..1.
void setLight1Intensity(double value);
void setLight2Intensity(double value);
// " 2nd light source": LIGHTING is built again (one intensity slider or two handles, the
// light-2 dials enabled or greyed) and shown.
void onSecondLight(int state);
void setSceneAmbience(double value);
void setMaterialSpecularity(double value);
void onSmoothShading(int state);
// " Reset lighting": the sticky check list (its rows depend on the second light), run until
// "No more resets" (reset the checked rows in id order) or a click outside (nothing).
void onResetLighting();
// The rows of "Reset lighting" as (label, id), in their order, for one or two lights.
std::vector<std::pair<std::string, int>> resetLightingRows(int secondLight);
// Resets one row id (1..9); 0 for another id.
int resetLightingRow(int id);

// ---------------------------------------------------------------- transparency

// " Zone transparency display" and " Prop / zone transparency color": the sticky zone lists
// (zones from the highest down, "   %d)     %s" or "   %d)" without a name), with
// "   Immediate update" (applying every choice at once), all-on and all-off rows.
void onZoneTransparencyDisplay();
void onTransparencyColor();
// " Adjust transparency": low 1, medium 2, high 3.
void onAdjustTransparency();
// The label of a zone's row in the zone lists.
std::string zoneRowLabel(int zone);
// Whether the faces property is shown over its full range on the inside (every level).
int isFullInsidePropertyRange();
