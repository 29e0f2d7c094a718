// The scene of a model window in its fixed layer order.
#include "viewer/scene/scene_draw.h"

#include <GL/gl.h>

#include "viewer/scene/bwd_file.h"
#include "viewer/scene/faces_display.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"
#include "data/space.h"

// Draws one frame of the current model window, layer by layer. drawScene decides from the display
// settings, the scene switches and the drag state which layers are due, and sets projection,
// lighting and line smoothing before handing each to drawLayer. That function reports the layer to
// the recorder and then calls the installed entry or a built-in drawer. The drawing state carries
// over from one step to the next, so moving a layer can change the state it is drawn in.
SceneSwitches gSceneSwitches;
SceneLayers gSceneLayers;

namespace {

void (*gLayerRecorder)(SceneLayer, int) = nullptr;

// Indexed by the SceneLayer value, so the names must stay in the enum's order.
const char* const kLayerNames[kSceneLayerCount] = {
    "AxisCaptions", "DataModels",   "WellDisplay",  "TickLattice",  "VerticalFaults",   "FlowVectors",
    "PolygonOverlay", "PlanarAnnotation", "PlanarImageX", "PlanarImageY", "PlanarImageZ", "FacesModel",
    "Grid3d",       "CursorPlanes", "AxesBox",      "RotationAxes", "SliceMarkers",     "Cursor3d",
    "VolumetricGrid3d", "InfoBox",  "OverlayBoxes", "ScreenAnnotation"};

void drawLayer(SceneLayer layer, int id) {
    // The recorder hears of a layer before it is drawn, and also when nothing is installed to draw
    // it.
    if (gLayerRecorder != nullptr) gLayerRecorder(layer, id);
    SceneLayerDraw draw = gSceneLayers.draw[static_cast<int>(layer)];
    if (draw != nullptr) {
        draw(id);
    } else if (layer == SceneLayer::FacesModel) {
        drawFacesModel();
    } else if (layer == SceneLayer::InfoBox) {
        drawInfoBox(getWindowRecord(id)->colorKeyType, 0, -1);
    } else if (layer == SceneLayer::OverlayBoxes) {
        drawOverlayBoxes(id);
    }
}

// Switches the projection within a frame; the middle argument is 1 only in drawScene's opening
// call, which renews the clip planes.
void mirrored(int id) { setupModelProjection(id, 0, 1); }
void unmirrored(int id) { setupModelProjection(id, 0, 0); }

bool dataFilesLoaded() { return gDataFileList != nullptr && gDataFileList->count() > 0; }

// A volumetric 3D grid is drawn after everything else.
bool isGridDeferred() {
    if (gGrid3dModel == nullptr) return false;
    int mode = gSceneSwitches.grid3dRenderMode;
    // A built grid counts by what it was built as: mode 4 with built mode 1 is deferred, mode 4
    // with built mode 0 is drawn within layer B.
    return mode == 1 || (mode == 4 && gSceneSwitches.grid3dBuiltMode == 1);
}

}  // namespace

const char* sceneLayerName(SceneLayer layer) {
    int index = static_cast<int>(layer);
    return index >= 0 && index < kSceneLayerCount ? kLayerNames[index] : "";
}

void setSceneLayerRecorder(void (*recorder)(SceneLayer, int)) { gLayerRecorder = recorder; }

bool isLayerADrawn() { return !(gManipulationFrame && gMouseMode == 0); }

// In a drag step mouse mode 2 alone keeps this layer; outside one the mode does not matter.
bool isLayerBDrawn() { return !gManipulationFrame || gMouseMode == 2; }

void drawScene() {
    const int id = getCurrentModelWindowId();
    const WindowRecord& record = *getWindowRecord(id);
    const DisplaySettings& settings = gDisplaySettings;
    const int antialias = settings.lineantialias;

    // 1. Projection with fresh clip planes, cleared buffers.
    setupModelProjection(id, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setLightingEnabled(0, id);

    // 2. Axis captions (only readable from outside the box).
    if (record.zoom >= 1.0f && settings.axeslabels) {
        unmirrored(id);
        drawLayer(SceneLayer::AxisCaptions, id);
        mirrored(id);
    }
    setLightingEnabled(1, id);

    // 4. Layer A: data models to planar images.
    const bool layerA = isLayerADrawn();
    if (layerA) {
        if (dataFilesLoaded()) drawLayer(SceneLayer::DataModels, id);
        // The data models were drawn lit; the wells, lattice, faults, flow vectors and polygons
        // that follow are drawn unlit.
        setLightingEnabled(0, id);
        if (gBwdFile != nullptr && settings.bwdon) drawLayer(SceneLayer::WellDisplay, id);
        if (antialias) setLineAntialiasing(1);
        if (settings.lattice) drawLayer(SceneLayer::TickLattice, id);
        if (settings.vfaults && gSceneSwitches.verticalFaultFileSet) drawLayer(SceneLayer::VerticalFaults, id);
        if (settings.flowvectors) drawLayer(SceneLayer::FlowVectors, id);
        unmirrored(id);
        if (settings.plydata && gSceneSwitches.polygonFileSet) drawLayer(SceneLayer::PolygonOverlay, id);
        // The image planes are drawn with lighting back on and smoothing off, but stay in the
        // unmirrored projection set for the polygons.
        setLightingEnabled(1, id);
        if (antialias) setLineAntialiasing(0);
        const SceneLayer planes[3] = {SceneLayer::PlanarImageX, SceneLayer::PlanarImageY, SceneLayer::PlanarImageZ};
        for (int plane = 0; plane < 3; ++plane) {
            if (gSceneSwitches.planarImageShown[plane]) drawLayer(planes[plane], id);
        }
        mirrored(id);
    }

    // 5. Layer B: the faces model and the 3D grid.
    const bool layerB = isLayerBDrawn();
    if (layerB) {
        unmirrored(id);
        if (gFacesModel != nullptr) drawLayer(SceneLayer::FacesModel, id);
        if (gGrid3dModel != nullptr) {
            if (isGridDeferred()) {
                mirrored(id);
            } else {
                drawLayer(SceneLayer::Grid3d, id);
            }
        } else {
            mirrored(id);
        }
    }

    // The planar annotation comes with layer A but after the model it lies on, so that the
    // smoothed edges of its lines blend with the surface under them rather than with the
    // background that the surface would then cover.
    if (layerA && gSceneSwitches.annotation) {
        // The scene is lit and smoothing is off at this point, so the annotation sets up its own
        // state and puts both back afterwards.
        setLightingEnabled(0, id);
        if (antialias) setLineAntialiasing(1);
        unmirrored(id);
        drawLayer(SceneLayer::PlanarAnnotation, id);
        mirrored(id);
        if (antialias) setLineAntialiasing(0);
        setLightingEnabled(1, id);
    }

    // 6-11. Scene furniture.
    const bool cursorShown = gModelSettings.cursor3d != 0;
    if (settings.cursorcue3d && cursorShown) drawLayer(SceneLayer::CursorPlanes, id);
    setLightingEnabled(0, id);
    if (antialias) setLineAntialiasing(1);
    if (settings.axes) drawLayer(SceneLayer::AxesBox, id);
    if (antialias) setLineAntialiasing(0);
    const bool rotated = isRotatedFrame();
    if (settings.axesrot && rotated) drawLayer(SceneLayer::RotationAxes, id);
    // Markers go with the axes that suit the frame: in a rotated one with axes on and axesrot off,
    // the axes box is drawn but the markers are not.
    if (settings.slicemarkers && ((settings.axes && !rotated) || (settings.axesrot && rotated))) {
        drawLayer(SceneLayer::SliceMarkers, id);
    }
    if (cursorShown) drawLayer(SceneLayer::Cursor3d, id);

    // 12. The volumetric 3D grid after every other item.
    setLightingEnabled(1, id);
    // The same test kept this grid out of layer B's turn, so it is not drawn twice; a drag step
    // that drops layer B drops it here too.
    if (layerB && isGridDeferred()) drawLayer(SceneLayer::VolumetricGrid3d, id);

    // 13-15. Info box, overlay boxes and screen annotation.
    setLightingEnabled(0, id);
    if (record.infoBox.visible) drawLayer(SceneLayer::InfoBox, id);
    // No switch guards this call, so the layer is handed on in every frame, drag steps included.
    drawLayer(SceneLayer::OverlayBoxes, id);
    if (gSceneSwitches.screenann && gMouseMode != 0) drawLayer(SceneLayer::ScreenAnnotation, id);
    setLightingEnabled(1, id);
}
