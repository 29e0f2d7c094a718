// The faces model display: volume flags and colour keys from the display settings, and the
// draw of the model in a model window.
#include "viewer/scene/faces_display.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/face_draw.h"
#include "model/faces_reader.h"
#include "model/faces.h"
#include "model/index_range.h"
#include "model/triangle_visitor.h"
#include "model/vol.h"
#include "model/zcontour.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

namespace {

FaceDrawStyle gStyle;
bool gStyleReady = false;
Face* gPlanarZModel = nullptr;
FaceDrawStyle* gPlanarZStyle = nullptr;

bool chairMode() { return gDisplaySettings.chairmode != 0; }
bool chairShells() { return gDisplaySettings.chairshells != 0; }

int zoneLimit() { return std::min(gZoneSwitches.zoneCount, kMaxZoneSwitches); }
int blockLimit() { return std::min(gZoneSwitches.blockCount, kMaxBlockSwitches); }

void visit(Face* model, int type, VolVisitFn fn, uint32_t value) {
    VolTreeVisitMarked(model->tree, type, fn, &value);
}
void visit(Face* model, int type, VolVisitFn fn) { VolTreeVisitMarked(model->tree, type, fn, nullptr); }

bool isLeaf(const Vol* volume) { return volume->child == nullptr; }

// Colour-table index of property level i of the faces property (start 1-based).
int facesPropertyColorIndex(int i) {
    const PropertyDisplayState& s = gPropertySetState;
    long long index = (static_cast<long long>(i) * s.colorStep + s.colorStart - 1) % kColorTableSize;
    if (index < 0) index += kColorTableSize;
    return static_cast<int>(index) & 63;
}

// Marks the property volumes of ids lower .. upper - 1 (inside) or all others (outside).
void markRange(Face* model, int lower, int upper, bool inside) {
    if (inside) {
        VolTreeUnmark(model->tree, kVolProperty, -1);
        for (int id = std::max(lower, 0); id < upper && id <= 0xFFFF; ++id) VolTreeMark(model->tree, kVolProperty, id);
    } else {
        VolTreeMark(model->tree, kVolProperty, -1);
        for (int id = std::max(lower, 0); id < upper && id <= 0xFFFF; ++id) VolTreeUnmark(model->tree, kVolProperty, id);
    }
}

// The shown and the other property volumes of a zone display, by the given range side.
void markShown(Face* model, bool allan, bool shownSide) {
    const FacesDisplaySettings& d = gFacesDisplaySettings;
    const int lower = allan ? d.allanLowerIndex : gPropertySetState.lowerIndex;
    const int upper = allan ? d.allanUpperIndex : gPropertySetState.upperIndex;
    const bool inside = (allan ? d.allanSide : gPropertySetState.isoSurfaceSide) != 0;
    markRange(model, lower, upper, shownSide ? inside : !inside);
}

// Marks zone i's volumes alone among the zones, and every property volume.
void markZone(Face* model, int zone) {
    VolTreeUnmark(model->tree, kVolZone, -1);
    VolTreeMark(model->tree, kVolZone, zone);
    VolTreeMark(model->tree, kVolProperty, -1);
}

// Show values of a zone: s1 for its shown volumes, s2 for the property volumes out of range.
void zoneShowValues(int zone, uint32_t* s1, uint32_t* s2) {
    *s1 = kVolShowMask;
    *s2 = 0;
    if (chairMode() && gZoneSwitches.zoneChair[zone]) {
        if (chairShells()) {
            *s2 = kVolShowOutside;
        } else {
            *s1 = kVolShowOutside;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Keys and visitors
// ---------------------------------------------------------------------------------------

uint32_t packColorKey(const RgbColor& color) {
    auto byte = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return byte(color.red) << 24 | byte(color.green) << 16 | byte(color.blue) << 8 | 0xFFu;
}

int setPropertyKey(Vol* volume, void*) {
    VolTreeSetKey(volume, packColorKey(gPropertySetState.colorTable[facesPropertyColorIndex(volume->id)]));
    return 0;
}

int setNonPropertyKey(Vol* volume, void*) {
    VolTreeSetKey(volume, packColorKey(gFacesDisplaySettings.nonPropertyColor));
    return 0;
}

int setZoneKey(Vol* volume, void*) {
    VolTreeSetKey(volume, packColorKey(gZoneColorTable[volume->id & 255]));
    return 0;
}

int setFirstZoneKey(Vol* volume, void*) {
    VolTreeSetKey(volume, packColorKey(gZoneColorTable[0]));
    return 0;
}

int setLeafShowBits(Vol* volume, void* user) {
    if (isLeaf(volume)) volume->flags = (volume->flags & ~kVolShowMask) | (*static_cast<uint32_t*>(user) & kVolShowMask);
    return 0;
}

int setLeafDrawMode(Vol* volume, void* user) {
    constexpr uint32_t kMask = 0x3FC00;
    if (isLeaf(volume)) volume->flags = (volume->flags & ~kMask) | (*static_cast<uint32_t*>(user) & kMask);
    return 0;
}

int setLeafSecondPass(Vol* volume, void*) {
    if (isLeaf(volume)) volume->flags |= kVolSecondPassOnly;
    return 0;
}

int setLeafAltColor(Vol* volume, void* user) {
    if (!isLeaf(volume)) return 0;
    if (*static_cast<int*>(user) != 0) {
        volume->flags |= kVolAlternative;
    } else {
        volume->flags &= ~kVolAlternative;
    }
    return 0;
}

void markPropertyRangeInside(Face* model) {
    markRange(model, gPropertySetState.lowerIndex, gPropertySetState.upperIndex, true);
}
void markPropertyRangeOutside(Face* model) {
    markRange(model, gPropertySetState.lowerIndex, gPropertySetState.upperIndex, false);
}
void markAllanRangeInside(Face* model) {
    markRange(model, gFacesDisplaySettings.allanLowerIndex, gFacesDisplaySettings.allanUpperIndex, true);
}
void markAllanRangeOutside(Face* model) {
    markRange(model, gFacesDisplaySettings.allanLowerIndex, gFacesDisplaySettings.allanUpperIndex, false);
}

int getChairOctantMask(const WindowRecord& record) {
    int mask = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (record.cutSide[axis] == 1) mask |= 1 << axis;
    }
    return mask;
}

// ---------------------------------------------------------------------------------------
// Flags from the settings
// ---------------------------------------------------------------------------------------

void prepareFacesDisplay(Face* model) {
    if (model == nullptr || model->tree == nullptr) return;
    Vol* root = model->tree;
    setZoneSwitchCounts(static_cast<int>(FaceSetVolTypeCount(model, kVolSlotZones)),
                        static_cast<int>(FaceSetVolTypeCount(model, kVolSlotFaultBlocks)));

    // 1-2. Everything marked and hidden, the tree in the root's zone colour.
    VolTreeMark(root, -1, -1);
    VolTreeSetFlags(root, kVolShowMask, 0);
    setZoneKey(root, nullptr);
    if (root->child == nullptr) {
        root->flags = (root->flags & ~(kVolShowMask | 0x3FC00u)) | (chairMode() ? kVolShowOutside : kVolShowMask) | kVolSmooth;
        return;
    }

    // The exterior is never shown: the walks below leave it out.
    VolTreeUnmark(root, kVolExterior, -1);

    // 3. Keys: the zone table by zone, by fault block, or its first colour for everything.
    if (gFacesDisplaySettings.applyZoneColors) {
        visit(model, kVolFaultBlock, setZoneKey);
    } else if (FaceSetVolTypeCount(model, kVolSlotZones) != 0) {
        visit(model, kVolZone, setZoneKey);
    } else {
        visit(model, -1, setFirstZoneKey);
    }

    // 4. The shown fault blocks.
    VolTreeUnmark(root, kVolFaultBlock, -1);
    for (int id = 0; id <= blockLimit(); ++id) {
        if (gZoneSwitches.blockShown[id]) VolTreeMark(root, kVolFaultBlock, id);
    }
    // A model without fault blocks shows its zones all the same.
    if (FaceSetVolTypeCount(model, kVolSlotFaultBlocks) == 0) VolTreeMark(root, kVolFaultBlock, -1);

    // 5. Zones.
    applyFacesZoneDisplay(model);

    // 6. The Allan display on the fault blocks that are otherwise hidden.
    if (gFacesDisplaySettings.allanFaults != 0) {
        VolTreeMark(root, kVolFaultBlock, -1);
        for (int id = 0; id <= blockLimit(); ++id) {
            if (gZoneSwitches.blockShown[id]) VolTreeUnmark(root, kVolFaultBlock, id);
        }
        applyAllanZoneDisplay(model);
    }
}

void applyFacesZoneDisplay(Face* model) {
    if (model == nullptr || model->tree == nullptr) return;
    const FacesDisplaySettings& d = gFacesDisplaySettings;
    const ZoneSwitches& z = gZoneSwitches;
    for (int i = 0; i <= zoneLimit(); ++i) {
        if (!z.zoneShown[i]) continue;
        // 1. The zone's volumes and every property volume.
        markZone(model, i);

        // 2. Colours.
        if (!d.applyZoneColors) {
            if (z.zonePropColors[i]) {
                visit(model, kVolZone, setZoneKey);
            } else {
                visit(model, kVolZone, setNonPropertyKey);
                visit(model, kVolProperty, setPropertyKey);
            }
        }

        // 3. Drawing mode: each later rule overrides the earlier.
        uint32_t mode = kVolSmooth;
        const bool textured = (d.drapeImageLoaded && d.zoneImageDrape[i]) || (d.drapeAnnotationLoaded && d.zoneAnnotationDrape[i]);
        if (textured) mode = kVolTextureA;
        if (!d.gouraudShading) mode = kVolFaceted;
        if (z.zoneContours[i]) mode = kVolZContourA;
        visit(model, -1, setLeafDrawMode, mode);

        // 4. Show values.
        uint32_t s1 = 0, s2 = 0;
        zoneShowValues(i, &s1, &s2);
        visit(model, -1, setLeafShowBits, s1);

        // 5. Property colouring: the shown level range takes s1, the others s2.
        if (!z.zonePropColors[i]) {
            markShown(model, false, true);
            visit(model, kVolProperty, setLeafShowBits, s1);
            markShown(model, false, false);
            visit(model, kVolProperty, setLeafShowBits, s2);
            VolTreeMark(model->tree, kVolProperty, -1);
        }

        // 6. Transparency: the property volumes out of range drawn in the blended pass.
        if (d.zoneTransparent[i]) {
            markShown(model, false, false);
            if (!chairShells()) visit(model, kVolProperty, setLeafShowBits, s1);
            visit(model, -1, setLeafDrawMode, mode);
            visit(model, -1, setLeafSecondPass);
            if (d.zoneTransColor[i]) {
                visit(model, kVolZone, setZoneKey);
                markShown(model, false, true);
                visit(model, kVolProperty, setPropertyKey);
            }
            VolTreeMark(model->tree, kVolProperty, -1);
        }

        // 7. A transparent drape.
        if (mode == kVolTextureA && d.imageTransparent) visit(model, -1, setLeafSecondPass);
    }
}

void applyAllanZoneDisplay(Face* model) {
    if (model == nullptr || model->tree == nullptr) return;
    const ZoneSwitches& z = gZoneSwitches;
    for (int i = 0; i <= zoneLimit(); ++i) {
        if (!z.allanZoneShown[i]) continue;
        markZone(model, i);
        if (z.allanZoneColors[i]) {
            visit(model, kVolZone, setZoneKey);
        } else {
            visit(model, kVolZone, setNonPropertyKey);
            visit(model, kVolProperty, setPropertyKey);
        }
        // Only the overlay pass draws them.
        visit(model, -1, setLeafDrawMode, kVolExcluded);
        uint32_t s1 = 0, s2 = 0;
        zoneShowValues(i, &s1, &s2);
        visit(model, -1, setLeafShowBits, s1);
        if (!z.allanZoneColors[i]) {
            markShown(model, true, true);
            visit(model, kVolProperty, setLeafShowBits, s1);
            markShown(model, true, false);
            visit(model, kVolProperty, setLeafShowBits, s2);
        }
    }
}

void applyFacesZContours(Face* model, FaceDrawStyle* style) {
    if (model == nullptr || style == nullptr) return;
    bool any = false;
    for (int i = 0; i <= zoneLimit() && !any; ++i) any = gZoneSwitches.zoneContours[i] != 0;
    if (!any) return;
    const FacesDisplaySettings& d = gFacesDisplaySettings;
    double lengths[3] = {0.0, 0.0, 0.0};
    FaceGetAxisLengths(model, lengths);
    const double z = lengths[2];
    // Without a usable interval or Z axis the library's default contour stays.
    if (!(d.contourInterval > 0.0) || !(std::fabs(z) > 0.0) || !std::isfinite(d.contourInterval)) return;
    // One band per entry of the Z colour key, in the key's colours, the first band ending at
    // the first contour level: the model shows the colours and limits its key shows.
    const int count = std::max(1, std::min(gColorKey[kKeyZ], static_cast<int>(kZcontourMaxBands)));
    std::vector<uint32_t> colours(static_cast<size_t>(count));
    for (int e = 0; e < count; ++e) colours[static_cast<size_t>(e)] = packColorKey(gZColorTable[getKeyEntryColorIndex(2, e)]);
    const double first = gZContourLevels.empty() ? d.contourMax : gZContourLevels.front();
    FaceSetZcontour(model, style, static_cast<float>(first / z), static_cast<float>(d.contourInterval / z), count,
                    colours.data());
}

// ---------------------------------------------------------------------------------------
// Draw
// ---------------------------------------------------------------------------------------

FaceDrawStyle* facesDrawStyle() {
    if (!gStyleReady) {
        FaceDrawStyleInit(&gStyle);
        gStyleReady = true;
    }
    return &gStyle;
}

void releaseFacesDrawStyle() {
    if (!gStyleReady) return;
    FaceDrawStyleFree(&gStyle);
    gStyleReady = false;
}

void setPlanarZImageModel(Face* model, FaceDrawStyle* style) {
    gPlanarZModel = model;
    gPlanarZStyle = style;
}

unsigned gFacesDisplayGeneration = 0;

void drawFacesModel() { drawFacesModel(*getWindowRecord(getCurrentModelWindowId())); }

void drawFacesModel(WindowRecord& record) {
    Face* model = gFacesModel;
    if (model == nullptr || model->tree == nullptr) return;
    FacesDisplaySettings& d = gFacesDisplaySettings;
    FaceDrawStyle* style = facesDrawStyle();
    const int previousCursor = getCursorShape();
    setCursorShape(20);
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    const bool smoothing = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
    const GridCutState& cut = gGridCut;
    const bool rebuild = record.rebuildDisplayList != 0;

    if (rebuild) {
        ++gFacesDisplayGeneration;
        prepareFacesDisplay(model);
        for (int kind = 0; kind < kOutlineKinds; ++kind) {
            FaceSetDrawMode(model, kind, d.outlines[kind]);
            if (d.outlines[kind]) {
                model->slots[kind].lineWidth = d.outlineWidth[kind];
                FaceSetDrawMode(model, kind, d.outlineWidth[kind] != 0);
            }
        }
        VolTreeMark(model->tree, -1, -1);
        int alternative = d.faultColor;
        VolTreeVisitMarked(model->tree, -1, setLeafAltColor, &alternative);
        applyFacesZContours(model, style);
        FaceSetClipMin(model, cut.lowerIndex[0] - 1, cut.lowerIndex[1] - 1, cut.lowerIndex[2] - 1);
        FaceSetClipMax(model, cut.upperIndex[0] - 2, cut.upperIndex[1] - 2, cut.upperIndex[2] - 2);
        if (chairMode()) {
            // A frozen chair keeps the corner stored when it froze (switching chair mode on
            // left its cut box empty, so without this no octant was cut at all); otherwise
            // the corner faces the window.
            if (!(model->flags & kFaceClipReset)) d.chairCorner = getChairOctantMask(record);
            FaceSetClipMode(model, cut.chairIndex[0] - 1, cut.chairIndex[1] - 1, cut.chairIndex[2] - 1, d.chairCorner);
        } else {
            FaceResetClip(model);
        }
        for (int kind = 0; kind < kOutlineKinds; ++kind) model->slots[kind].lineColor = packColorKey(d.outlineColor[kind]);
    } else if (chairMode() && !(model->flags & kFaceClipReset)) {
        // The cut follows the window's corner without a rebuild.
        d.chairCorner = getChairOctantMask(record);
        FaceSetClipMode(model, cut.chairIndex[0] - 1, cut.chairIndex[1] - 1, cut.chairIndex[2] - 1, -1);
    }

    if (smoothing) setLineAntialiasing(0);
    FaceDraw(model, style);
    setPolygonStipple(1);
    FaceDrawSecondPass(model, style);

    // Selected Allan fault planes over the model.
    if (d.allanFaults != 0) {
        for (int index : d.allanSurfaces) {
            if (index < 0 || index >= model->surfaceCount) continue;
            DepthStepBegin(1);
            SurfDrawOver(model, style, &model->surfaces[index]);
            DepthStepEnd();
        }
    }

    setPolygonStipple(0);
    if (smoothing) setLineAntialiasing(1);
    glLineWidth(1.0f);

    if (d.imageZPlanar && gPlanarZModel != nullptr && gPlanarZStyle != nullptr) {
        if (d.imageZPlanarTransparent) setPolygonStipple(1);
        DepthStepBegin(1);
        FaceDraw(gPlanarZModel, gPlanarZStyle);
        DepthStepEnd();
        setPolygonStipple(0);
    }

    if (blending) glEnable(GL_BLEND);

    if (gDisplaySettings.volumetrics && rebuild) {
        d.enclosedVolume = (model->flags & (kFaceHeaderBit3 | kFaceHeaderBit4)) ? -1.0 : FaceCalVolume(model);
    }
    // A surface the file cannot give is left out of the picture and tried again by the next
    // pass; why is said once, in the box as on standard error.
    static long failuresShown = 0;
    if (SurfLoadFailuresSaid() != failuresShown) {
        failuresShown = SurfLoadFailuresSaid();
        postStandingMessage(1, SurfLastLoadFailure(), 3);
    }
    record.rebuildDisplayList = 0;
    setCursorShape(previousCursor);
}
