// The viewer's side of the data drawing: the scene's DataModels layer, the frame's scene
// state handed to the scattered-data library (gDataDraw), the colour-mode hooks of the
// colour key and COLOR menu, and the pick hooks of the data points.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "scatter/data_drawing.h"
#include "scatter/line_walk.h"
#include "scatter/model_data.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/vrml_output.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace {

ModelData* asData(Model* model) { return dynamic_cast<ModelData*>(model); }
const ModelData* asData(const Model* model) { return dynamic_cast<const ModelData*>(model); }

int currentEntryFileType() { return gFileCycle != nullptr ? gFileCycle->fileType() : 0; }

int unitFactor(int unit, double& factor) { return getUnitFactorToFeet(unit, factor); }

void vrmlCube(double x, double y, double z, double size, const int colour[3]) { vrmlWriteCube(x, y, z, size, colour); }

void vrmlLine(double x1, double y1, double z1, double x2, double y2, double z2, const int colour[3]) {
    vrmlWriteLineSegment(x1, y1, z1, x2, y2, z2, colour);
}

void drawDataModelsLayer(int /*id*/) {
    refreshDataDrawEnvironment();
    ModelData* list = asData(gDataFileList);
    if (list == nullptr) return;
    // While front points run, the active file shows only its points at the current time.
    if (ModelData* animated = frontPointsFile()) {
        list->drawAllExcept(animated);
        animated->time->drawAnimationFrame();
        return;
    }
    // While its lines grow, the active file is drawn by the growing alone, over the frame.
    if (ModelData* growing = growingLinesFile()) {
        list->drawAllExcept(growing);
        return;
    }
    list->drawAll();
}

// ---- colour modes ----

int colorMode(const Model* file) {
    const ModelData* model = asData(file);
    return model != nullptr && model->display ? model->display->colorMode : -1;
}

void setColorMode(Model* file, int mode) {
    ModelData* model = asData(file);
    if (model == nullptr || !model->display || mode < 0 || mode > 6) return;
    model->display->colorMode = mode;
    model->changeRequests |= 0x02 | 0x10;
}

int supportsColorMode(const Model* file, int mode) {
    const ModelData* model = asData(file);
    return model != nullptr && model->display ? model->display->supportsColorMode(mode) : 0;
}

int colorColumns(const Model* file) {
    const ModelData* model = asData(file);
    if (model == nullptr || !model->symbol) return 0;
    return (model->symbol->columns[kSlotSymcolor] != kNoColumn ? 1 : 0) |
           (model->symbol->columns[kSlotLinecol] != kNoColumn ? 2 : 0);
}

int uniformColorIndex(const Model* file) {
    const ModelData* model = asData(file);
    if (model == nullptr || !model->display || model->display->orderingKeys.empty()) return 0;
    return model->display->orderingKeys[0];
}

// A new data file: its display chooses its mode, and a lone file coloured by Z gives way
// to the uniform colours once a second file joins it.
void prepareAddedFile(Model* file) {
    ModelData* list = asData(gDataFileList);
    if (list == nullptr) return;
    for (ModelData* model : list->members()) {
        if (!model->display) continue;
        int before = model->display->colorMode;
        if (model == file || before == kColorByZ) model->display->chooseColorMode();
        if (model->display->colorMode != before) model->changeRequests |= 0x02 | 0x10;
    }
}

// ---- picks ----

unsigned drawPickNames(Model* file, unsigned firstName) {
    refreshDataDrawEnvironment();
    ModelData* model = asData(file);
    return model != nullptr ? model->drawPickNames(firstName) : firstName;
}

int findPickedPoint(Model* file, unsigned name) {
    ModelData* model = asData(file);
    DataPickRecord record;
    if (model == nullptr || !model->findPickedPoint(name, &record)) return -1;
    gDataEditPick.point = record.point;
    gDataEditPick.lineIndex = record.lineIndex;
    gDataEditPick.pointIndex = record.count;
    gDataEditPick.zIndex = record.zIndex;
    return record.count;
}

// The Z value the last pick drew white, given its own colour back at the next pick.
struct PickHighlight {
    ModelData* model = nullptr;
    DataPoint* point = nullptr;
    int z = 0;
};
PickHighlight gPickHighlight;

// Whether the model is still loaded and still holds the point (an edit or an unload may
// have freed either since the pick).
bool stillHolds(const ModelData* model, const DataPoint* point) {
    ModelData* list = asData(gDataFileList);
    if (list == nullptr || model == nullptr || point == nullptr) return false;
    bool loaded = false;
    for (ModelData* member : list->members()) loaded = loaded || member == model;
    if (!loaded) return false;
    bool found = false;
    forEachLine(model->lines, [&](DataLine& line) {
        for (DataPoint* p = line.firstPoint(); !found && p != nullptr && !p->isSentinel(); p = p->next) {
            found = p == point;
        }
    });
    return found;
}

// Draws Z value z of a point alone, with the two-sided lighting cells ask for, over a
// cleared depth buffer.
void drawPickedValue(ModelData& model, DataPoint& point, int z) {
    glClear(GL_DEPTH_BUFFER_BIT);
    if (model.fourCorner) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    point.draw(model, z, 1, 1);
    if (model.fourCorner) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
}

// The picked point (gDataEditPick) keeps the press position, is drawn white into the
// window's front buffer and stays white until its colours are computed again; the point
// picked before it gets its own colour back.
void highlightPickedPoint(Model* file, int, int x, int y, int windowId) {
    ModelData* model = asData(file);
    DataPoint* point = gDataEditPick.point;
    if (model == nullptr || point == nullptr || point->coordinates == nullptr || point->line == nullptr ||
        point->line->owner != model) {
        return;
    }
    const int z = point->coordinates->current;
    if (z < 0 || z >= point->coordinates->zCount) return;
    point->setExtra(x, y);
    refreshDataDrawEnvironment();
    makeWindowCurrent(windowId);
    setupModelProjection(windowId, 1, 1);
    const int previousBuffer = switchToFrontBuffer(windowId, 1);
    PickHighlight& last = gPickHighlight;
    if ((last.point != point || last.z != z) && stillHolds(last.model, last.point) &&
        last.point->coordinates != nullptr && last.z < last.point->coordinates->zCount) {
        last.point->setColor(*last.model, last.z);
        last.model->display->invalidate();
        drawPickedValue(*last.model, *last.point, last.z);
    }
    ZValue& value = point->coordinates->zValues[z];
    value.color[0] = value.color[1] = value.color[2] = 255;
    value.highlighted = 1;
    model->display->invalidate();
    drawPickedValue(*model, *point, z);
    point->coordinates->current = z;
    glFlush();
    restoreDrawBuffer(windowId, previousBuffer);
    last = PickHighlight{model, point, z};
}

}  // namespace

void refreshDataDrawEnvironment() {
    DataDrawEnvironment& d = gDataDraw;
    for (int axis = 0; axis < 3; ++axis) {
        d.sceneCentre[axis] = gModelBounds.center[axis];
        d.rangeBox[axis] = gRangeBox.lower[axis];
        d.rangeBox[axis + 3] = gRangeBox.upper[axis];
        d.clipBox[axis] = gRangeBox.lower[axis] - gModelBounds.center[axis];
        d.clipBox[axis + 3] = gRangeBox.upper[axis] - gModelBounds.center[axis];
        d.halfRange[axis] = gModelBounds.plusHalfRange[axis];
        d.cursorRelative[axis] = gCursor3dPosition[axis];
    }
    d.hasUnitFrame = isRotatedFrame() ? 1 : 0;
    if (d.hasUnitFrame) {
        std::copy(gModelTransform.forwardMatrix(), gModelTransform.forwardMatrix() + 12, d.worldToUnit);
        std::copy(gModelTransform.inverseMatrix(), gModelTransform.inverseMatrix() + 12, d.unitToWorld);
        for (int axis = 0; axis < 3; ++axis) {
            d.unitRangeBox[axis] = gRangeBox.unitLower[axis];
            d.unitRangeBox[axis + 3] = gRangeBox.unitUpper[axis];
            d.unitExtents[axis] = gRangeBox.unitExtent[axis] != 0.0 ? gRangeBox.unitExtent[axis] : 1.0;
        }
    }
    d.dataPrimary = currentEntryFileType() == 25 ? 1 : 0;
    d.zIsDepth = isDepthZUnit() ? 1 : 0;
    d.viewRadius = gModelBounds.viewRadius > 0.0 ? gModelBounds.viewRadius : 1.0;
    const DisplaySettings& s = gDisplaySettings;
    d.dataPointClip = s.datapointclip;
    d.dataPointCap = s.datapointcap;
    d.lineClipDashed = s.lineclipdashed;
    d.lineAntialias = s.lineantialias;
    d.dlHighlight = s.dlhighlight;
    d.dlMinCutoff = s.dlmincutoff;
    d.pointSmoothing = hasRendererQuirk();
    d.eqFaultPlanes = s.eqplanes;
    d.eqAxes = s.eqaxes;
    for (int i = 0; i < 3; ++i) {
        d.eqTColor[i] = s.eqtaxisrgb[i];
        d.eqPColor[i] = s.eqpaxisrgb[i];
        d.eqPlaneColor[i] = s.eqplanergb[i];
    }
    d.zLevels = gZContourLevels;
    d.timeLevels = gTimeLevelValues;
    d.cursorShown = gModelSettings.cursor3d != 0;
    d.vrmlCapture = gVrmlCapture;
}

void installDataDrawing() {
    DataDrawEnvironment& d = gDataDraw;
    d.isPointInRangeBox = isPointInRangeBox;
    d.isPointInModelBox = isPointInModelBox;
    d.keyEntryColorIndex = getKeyEntryColorIndex;
    d.unitFactorToFeet = unitFactor;
    d.currentEntryFileType = currentEntryFileType;
    d.setPolygonStipple = setPolygonStipple;
    d.vrmlWriteCube = vrmlCube;
    d.vrmlWriteLineSegment = vrmlLine;
    gSceneLayers.draw[static_cast<int>(SceneLayer::DataModels)] = drawDataModelsLayer;
    gSceneHooks.dataFileColorMode = colorMode;
    gSceneHooks.setDataFileColorMode = setColorMode;
    gSceneHooks.dataFileSupportsColorMode = supportsColorMode;
    gSceneHooks.dataFileColorColumns = colorColumns;
    gSceneHooks.dataFileUniformColorIndex = uniformColorIndex;
    gSceneHooks.prepareAddedDataFile = prepareAddedFile;
    gSceneHooks.drawDataPickNames = drawPickNames;
    gSceneHooks.findPickedDataPoint = findPickedPoint;
    gSceneHooks.highlightPickedDataPoint = highlightPickedPoint;
    installDataAnimation();
}
