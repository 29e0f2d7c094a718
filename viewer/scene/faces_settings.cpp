// The faces model's display settings and their resets.
#include "viewer/scene/faces_settings.h"

#include <algorithm>

#include "viewer/scene/color_key.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/windows.h"

ZoneSwitches gZoneSwitches;
FacesDisplaySettings gFacesDisplaySettings;

namespace {

template <size_t N>
void fill(int (&values)[N], int value) {
    std::fill(values, values + N, value);
}

// The transparency reset of the drawing helpers puts the zones' switches back too.
struct InstallTransparencyReset {
    InstallTransparencyReset() { setZoneTransparencyReset(resetZoneTransparency); }
} gInstallTransparencyReset;

}  // namespace

// ---------------------------------------------------------------------------------------
// Zone switches
// ---------------------------------------------------------------------------------------

ZoneSwitches::ZoneSwitches() {
    fill(zoneShown, 1);
    fill(zonePropColors, 1);
    fill(zoneContours, 0);
    fill(zoneChair, 1);
    fill(blockShown, 1);
    fill(allanZoneShown, 1);
    fill(allanZoneColors, 1);
}

void setZoneSwitchCounts(int zoneCount, int blockCount) {
    gZoneSwitches.zoneCount = std::clamp(zoneCount, 1, kMaxZoneSwitches);
    gZoneSwitches.blockCount = std::clamp(blockCount, 0, kMaxBlockSwitches);
    // The zone key has one entry per zone. The counts are known only once the model's
    // volumes are read (at its first draw), after the keys were counted for the new model.
    if (gColorKey[kKeyZone] != gZoneSwitches.zoneCount) countColorKeyEntries(kKeyZone);
}

void resetZoneSwitches(int zoneCount, int blockCount) {
    gZoneSwitches = ZoneSwitches();
    setZoneSwitchCounts(zoneCount, blockCount);
}

// ---------------------------------------------------------------------------------------
// Display settings
// ---------------------------------------------------------------------------------------

FacesDisplaySettings::FacesDisplaySettings() {
    fill(zoneImageDrape, 0);
    fill(zoneAnnotationDrape, 0);
    fill(zoneTransparent, 0);
    fill(zoneTransColor, 1);
}

void resetZoneTransparency() {
    fill(gFacesDisplaySettings.zoneTransparent, 0);
    fill(gFacesDisplaySettings.zoneTransColor, 1);
}

void resetFacesDisplaySettings() {
    // The drape textures and the chair corner belong to their owners and the scene.
    const int imageLoaded = gFacesDisplaySettings.drapeImageLoaded;
    const int annotationLoaded = gFacesDisplaySettings.drapeAnnotationLoaded;
    const int corner = gFacesDisplaySettings.chairCorner;
    gFacesDisplaySettings = FacesDisplaySettings();
    gFacesDisplaySettings.drapeImageLoaded = imageLoaded;
    gFacesDisplaySettings.drapeAnnotationLoaded = annotationLoaded;
    gFacesDisplaySettings.chairCorner = corner;
}

void resetAllanFaultSelections() {
    FacesDisplaySettings& d = gFacesDisplaySettings;
    d.allanFaults = 0;
    d.allanSurfaces.clear();
    for (int zone = 0; zone <= gZoneSwitches.zoneCount && zone <= kMaxZoneSwitches; ++zone) {
        gZoneSwitches.allanZoneShown[zone] = 1;
        gZoneSwitches.allanZoneColors[zone] = 1;
    }
    d.allanLowerIndex = 0;
    d.allanUpperIndex = gPropertySetState.levelCount() + 1;
    d.allanSide = 1;
    if (gSceneHooks.initMenu) gSceneHooks.initMenu(16, 1);
    setDisplayListRebuild(gMainWindowId, 1);
}

// ---------------------------------------------------------------------------------------
// Property colours
// ---------------------------------------------------------------------------------------

void resetFacesPropertyColors() {
    getDefaultPropertyColors(gPropertySetState.colorTable);
    gPropertySetState.colorFile = "defaults";
    // Entries: one below the first level, one per level gap, one above the last.
    const int entries = gPropertySetState.levelCount() + 1;
    spreadColors(entries, kColorTableSize, &gPropertySetState.colorStep, &gPropertySetState.colorStart);
    setDisplayListRebuild(gMainWindowId, 1);
}
