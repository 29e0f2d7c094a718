// The scene of one model window, drawn in a fixed order of layers.
//
// drawScene hands the window's scene to each layer's owner: the data models, well displays,
// overlays, images, the faces model, the 3D grid, the 3D cursor, the axes, the info box, the
// overlay boxes and the screen annotation. Which layers are drawn depends on their switches
// and, during a drag step (gManipulationFrame), on the mouse mode: mode 0 leaves out layer A
// (data models to planar images) and layer B (faces model and 3D grid) and the screen
// annotation; mode 1 leaves out layer B.
//
// A layer whose owner is not built yet is drawn through an entry its owner installs in
// gSceneLayers; an empty entry draws nothing. The faces model (drawFacesModel), the info box
// (drawInfoBox) and the overlay boxes (drawOverlayBoxes) are drawn by their own functions
// unless an entry is installed for them. Main thread only; the window's context must be current.
#pragma once

enum class SceneLayer : int {
    AxisCaptions = 0,
    DataModels,
    WellDisplay,
    TickLattice,
    VerticalFaults,
    FlowVectors,
    PolygonOverlay,
    PlanarAnnotation,
    PlanarImageX,
    PlanarImageY,
    PlanarImageZ,
    FacesModel,
    Grid3d,
    CursorPlanes,
    AxesBox,
    RotationAxes,
    SliceMarkers,
    Cursor3d,
    VolumetricGrid3d,
    InfoBox,
    OverlayBoxes,
    ScreenAnnotation,
    Count
};
constexpr int kSceneLayerCount = static_cast<int>(SceneLayer::Count);
// "AxisCaptions", "DataModels" ... for messages and tests.
const char* sceneLayerName(SceneLayer layer);

// The switches of the scene's layers that have no owner of their own yet (named by their vue
// keywords); the others are read where they live: gDisplaySettings, gModelSettings (cursor3d)
// and the loaded well display (gBwdFile).
struct SceneSwitches {
    int annotation = 0;        // planar annotation
    int screenann = 0;         // screen annotation
    int growanimate = 0;
    int verticalFaultFileSet = 0;
    int polygonFileSet = 0;
    int planarImageShown[3] = {0, 0, 0};  // loaded and shown, X, Y, Z plane
    int grid3dRenderMode = 0;             // 1 volumetric, 4 built
    int grid3dBuiltMode = 0;              // the mode a built grid was built as
};
extern SceneSwitches gSceneSwitches;

// What an owner installs for its layer: draws into the current window (id given).
using SceneLayerDraw = void (*)(int windowId);
struct SceneLayers {
    SceneLayerDraw draw[kSceneLayerCount] = {};
};
extern SceneLayers gSceneLayers;

// Called with every layer drawScene draws (tests record the order); null for none.
void setSceneLayerRecorder(void (*recorder)(SceneLayer layer, int windowId));

// The scene of the current window: projection with clip planes, clear, then every layer in
// order under its condition.
void drawScene();
// Whether a layer is drawn in this frame (its switch and, in a drag step, the mouse mode).
bool isLayerADrawn();
bool isLayerBDrawn();
