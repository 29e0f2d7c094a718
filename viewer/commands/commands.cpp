// The least commands: no model, no picks, no edits.
#include "viewer/commands/commands.h"

#include "viewer/color_editor/color_editor.h"
#include "viewer/scene/drape_images.h"

#include "viewer/commands/command_lists.h"
#include "viewer/commands/cursor3d.h"
#include "viewer/commands/axes_commands.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/cursor_commands.h"
#include "viewer/commands/cursor_scales.h"
#include "viewer/commands/well_commands.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/color_key.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/scene_units.h"
#include "color/color_tables.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/state/view_settings.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "model/face_draw.h"
#include "model/faces.h"
#include "scatter/model_data.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"

int gFullScreen = 0;

float projectionZoom(float zoom, int state) {
    const float factor = state ? 0.85f * 0.1f / 40.0f : 40.0f / (0.85f * 0.1f);
    // Kept within the zoom's range: near its end the other projection's zoom lies beyond.
    return limitZoom(zoom * factor, nullptr);
}

void setPerspectiveZoom(int state) {
    FaceSetDepthStep(state ? 0.996f : 0.9999f);
    // The side-by-side partner follows the main window's zoom through setZoom.
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) {
        if (id != gStereoWindowId) setZoom(projectionZoom(getWindowRecord(id)->zoom, state), id);
    }
}

// ---- selection-mode picking ------------------------------------------------------------------

namespace {

constexpr int kPickBufferWords = 5000;
GLuint gPickBuffer[kPickBufferWords];
int gPickWindow = -1;

}  // namespace

void beginPick(int x, int y, int boxSize, int useFrameRotation) {
    (void)useFrameRotation;  // the scene transform's rotation is part of the model projection
    gPickWindow = getCurrentModelWindowId();
    glSelectBuffer(kPickBufferWords, gPickBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    setProjectionPickRegion(1, x, y, boxSize);
    setupModelProjection(gPickWindow, 1, 1);
}

std::vector<unsigned> endPick() {
    GLint hits = glRenderMode(GL_RENDER);
    setProjectionPickRegion(0, 0, 0, 1);
    if (gPickWindow >= 0) setupModelProjection(gPickWindow, 0, 1);
    // An overflowing buffer is read as full: as many records of one name as it holds.
    if (hits < 0) hits = kPickBufferWords / 4;
    struct Hit {
        GLuint depth;
        GLuint name;
    };
    std::vector<Hit> found;
    size_t at = 0;
    for (GLint h = 0; h < hits; ++h) {
        if (at + 3 > static_cast<size_t>(kPickBufferWords)) break;
        const GLuint count = gPickBuffer[at];
        if (at + 3 + count > static_cast<size_t>(kPickBufferWords)) break;
        if (count > 0) found.push_back({gPickBuffer[at + 1], gPickBuffer[at + 2 + count]});
        at += 3 + count;
    }
    std::stable_sort(found.begin(), found.end(), [](const Hit& a, const Hit& b) { return a.depth < b.depth; });
    std::vector<unsigned> names;
    for (const Hit& hit : found) names.push_back(hit.name);
    return names;
}

int hasFileKindTag(const char* tag, int bits) {
    static const char* const kKinds[8] = {"fenc", "2grd", "3grd", "merg", "extr", "fly", "flyf", "seq"};
    if (tag == nullptr) return 0;
    for (int bit = 0; bit < 8; ++bit) {
        if ((bits & (1 << bit)) && std::strcmp(tag, kKinds[bit]) == 0) return 1;
    }
    return 0;
}

void resetColors(int flag) {
    for (int keyType : {kKeyProperty, kKeyFeature, kKeyUniformData}) countColorKeyEntries(keyType);
    gDisplaySettings.revzcolors = 0;
    gDisplaySettings.revzonecolors = 0;
    for (int property = 0; property < gPropertySet.count(); ++property) gPropertySet.resetColorTable(property);
    loadDefaultColorTablesByFullPath();
    spreadColors(gColorKey[kKeyZ], kColorTableSize, &gFacesDisplaySettings.contourColorStep,
                 &gFacesDisplaySettings.contourColorStart);
    // Every data model takes the colour mode its columns suggest and is coloured afresh.
    if (ModelData* list = dynamic_cast<ModelData*>(gDataFileList)) {
        for (ModelData* model : list->members()) {
            if (!model->display) continue;
            model->display->chooseColorMode();
            model->changeRequests |= 0x02 | 0x10;
        }
    }
    // Fault colouring suits every model but the flown faults ("flyf").
    const char* tag = gFacesFromType.empty() ? nullptr : gFacesFromType.c_str();
    gFacesDisplaySettings.faultColor = gFacesModel != nullptr && hasFileKindTag(tag, 64) ? 0 : 1;
    gBackgroundColors.background = RgbColor{0, 0, 0};
    gBackgroundColors.foreground = RgbColor{255, 255, 255};
    gBackgroundColors.axes = RgbColor{255, 255, 255};
    static const int kAxesOrigin[3] = {255, 255, 0};
    std::copy(kAxesOrigin, kAxesOrigin + 3, gDisplaySettings.axesoriginrgb);
    gBackgroundColors.reverseBlackWhite = 0;
    adjustColorsForBackground();
    if (flag) {
        if (isMenuBuilt(8)) initMenu(8, 0);
        applyLightingAllWindows();
    }
}

namespace {

// The two distances of WELL POSITIONING shown again after a reset that does not rebuild the
// menu (a model load): the vector extension's and the interpolation interval.
void showWellPositioningDistances() {
    showMenuField(kMenuWellPositioning, onVectorExtendDistance, gDisplaySettings.vecextenddist);
    showMenuField(kMenuWellPositioning, onIntervalDistance, gDisplaySettings.interpdist);
}

}  // namespace

void resetCursor3d(int flag) {
    DisplaySettings& d = gDisplaySettings;
    d.curs3daxtickscale = kScalebarMarkerSizeReset;
    d.curs3daxes = 1;
    d.cursorcue3d = 0;
    d.curs3dsubdivide = 0;
    d.curs3dmark1 = d.curs3dmark2 = 0;
    gSurfaceQuery = SurfaceQuery();
    gCursorMarks.activeMark = 0;
    d.curs3dshade = 1;
    d.curs3daxtickwhite = 1;
    double centre[3];
    for (int axis = 0; axis < 3; ++axis) {
        centre[axis] = (gModelBounds.minimum[axis] + gModelBounds.maximum[axis]) * 0.5 - gModelBounds.center[axis];
    }
    setCursor3dPosition(centre);
    d.curs3dautoints = 1;
    autoCursorIntervals(1);
    int* colors[4] = {d.curs3dxaxesrgb, d.curs3dyaxesrgb, d.curs3dzaxesrgb, d.curs3dgaprgb};
    for (int bar = 0; bar < 4; ++bar) std::copy(kScalebarColorReset[bar], kScalebarColorReset[bar] + 3, colors[bar]);
    d.curs3dpixwid = kCursorPixelWidthReset;
    if (flag && isMenuBuilt(19)) {
        initMenu(19, 0);
        if (gCurrentMenu == 19) showMenu(19, 0);
    } else if (!flag) {
        showWellPositioningDistances();
    }
}

void resetDrapedImages(int flag) {
    // Every drape is an image of its own; the one 2D grid record there is, gGrid2d, is the
    // primary model itself (this reset runs after its load) and is freed only when the
    // model is unloaded.
    freeDrapedImages();
    gDisplaySettings.imagezpos = zPlaneTopPosition();
    gFacesDisplaySettings.imageZPlanar = 0;
    gFacesDisplaySettings.imageZPlanarTransparent = 0;
    gFacesDisplaySettings.imageTransparent = 0;
    setDisplayListRebuild(gMainWindowId, 1);
    if (flag && isMenuBuilt(15)) initMenu(15, 0);
}

void resetWellPositioning(int flag) {
    DisplaySettings& d = gDisplaySettings;
    takeWellExtensionFromActiveFile();
    d.interpdist = roundToNiceNumber(gModelBounds.viewRadius * 0.04);
    if (areModelUnitsKnown()) {
        const double r = getXyToZUnitRatio();
        if (r > 0.0 && r != 1.0) d.interpdist /= r;
    }
    d.dlhighlight = 0;
    d.dlmincutoff = static_cast<double>(1e20f);
    if (flag && isMenuBuilt(17)) initMenu(17, 0);
    else if (!flag) showWellPositioningDistances();
}

int isColorKindAvailable(int kind) {
    const Face* faces = gFacesModel;
    const bool blocks = faces != nullptr && FaceSetVolTypeCount(faces, kVolSlotFaultBlocks) != 0;
    const bool zones = faces != nullptr && FaceSetVolTypeCount(faces, kVolSlotZones) != 0;
    const bool properties = faces != nullptr && FaceSetVolTypeCount(faces, kVolSlotProperties) != 0;
    const bool anyData = gDataFileList != nullptr && gDataFileList->count() > 0;
    switch (kind) {
    case 0:
        return properties || gGrid3dModel != nullptr || anyDataFileSupportsColorMode(1);
    case 1:
        return zones || blocks || (gSceneHooks.grid3dHasZones != nullptr && gSceneHooks.grid3dHasZones()) ||
               anyDataFileSupportsColorMode(6);
    case 2:
        // Plain volumes (zones or fault blocks) are coloured by Z; a 2D grid's mesh always is.
        return zones || blocks || gPrimaryIsGrid2d || anyData;
    case 3:
        return anyDataFileSupportsColorMode(0);
    case 4:
        return anyDataFileSupportsColorMode(3);
    case 5:
        return anyData;
    default:
        return 0;
    }
}

void postNotAvailableYet(const char* what) {
    std::string text = what != nullptr ? what : "";
    text += ":~not available yet";
    postMessage(0, text.c_str(), 1);
}

void installCommandHooks() {
    gFrameHooks.applyFullScreen = applyFullScreen;
    gFrameHooks.refreshCursorTickFields = refreshCursorTickFields;
    // The axis labels are drawn only with the eye outside the model: the " Labels" toggle
    // shows whether they are, while the setting itself stays on.
    gViewMenuHooks.setAxisLabelEntryAvailable = [](int available) {
        showMenuToggle(kMenuAxes, onAxesLabels, available);
    };
    gStereoMenuHooks.setStereoToggle = [](int state) { showMenuToggle(kMenuStereo, toggleStereo3d, state); };
    // A new current data file: the menus are built again right after (setCurrentDataFile).
    gSceneHooks.resetWellPositioning = [] { resetWellPositioning(0); };
}
