// Model set-up after loading.
#include "viewer/shell/model_setup.h"

#include "viewer/scene/window_titles.h"

#include <cstdio>

#include "viewer/scene/grid3d_model.h"

#include "data/strings.h"
#include "model/faces.h"
#include "annotation/annotation_device.h"
#include "krtdev/krtdev.h"
#include "viewer/commands/capture_commands.h"
#include "viewer/commands/commands.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/scene/bwd_file.h"
#include "viewer/scene/overlay_lines.h"
#include "viewer/scene/scatter_link.h"
#include "viewer/scene/scene_draw.h"
#include "viewer/scene/scene_units.h"
#include "viewer/scene/screen_annotation.h"
#include "viewer/shell/animation.h"
#include "viewer/state/script.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/info_box.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/overlay_boxes.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"
#include "viewer/shell/model_transform.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/view_params.h"
#include "viewer/shell/windows.h"
#include "viewer/state/vue_reader.h"

ModelDependentSettings gModelSettings;

namespace {

struct InitialExtents {
    double minimum[3] = {0.0, 0.0, 0.0};
    double maximum[3] = {1.0, 1.0, 1.0};
    float zExaggeration = 1.0f;
};
InitialExtents gInitial;
bool gFirstSetup = true;
double gIncrement[3] = {0.0, 0.0, 0.0};

bool mainWindowExists() { return getWindowHandle(gMainWindowId) != nullptr; }

}  // namespace

// ---- initial extents ---------------------------------------------------------------------------

void saveInitialExtents(float zExaggeration, double minX, double maxX, double minY, double maxY, double minZ,
                        double maxZ) {
    gInitial.zExaggeration = zExaggeration;
    gInitial.minimum[0] = minX;
    gInitial.maximum[0] = maxX;
    gInitial.minimum[1] = minY;
    gInitial.maximum[1] = maxY;
    gInitial.minimum[2] = minZ;
    gInitial.maximum[2] = maxZ;
}

void restoreInitialExtents(double* minX, double* maxX, double* minY, double* maxY, double* minZ, double* maxZ) {
    double* out[6] = {minX, maxX, minY, maxY, minZ, maxZ};
    for (int axis = 0; axis < 3; ++axis) {
        if (out[axis * 2]) *out[axis * 2] = gInitial.minimum[axis];
        if (out[axis * 2 + 1]) *out[axis * 2 + 1] = gInitial.maximum[axis];
    }
}

float initialZExaggeration() { return gInitial.zExaggeration; }

double gridIncrement(int axis) { return axis >= 0 && axis < 3 ? gIncrement[axis] : 0.0; }

// ---- set-up ------------------------------------------------------------------------------------

void setupModelRanges(int reset, int full) {
    if (gFirstSetup) {
        // The run starts without a capture file, and annotation plots through its device.
        closeCaptureFile();
        krtSetDeviceCallback(annotationDeviceCallback);
    }

    // Ranges and grid increments. The grid of the primary model spans the model box; an
    // axis of fewer than two nodes has no increment (its cuts all sit at its minimum).
    for (int axis = 0; axis < 3; ++axis) {
        gModelBounds.range[axis] = gModelBounds.maximum[axis] - gModelBounds.minimum[axis];
        gDataCutRanges.range[axis] = gDataCutRanges.upper[axis] - gDataCutRanges.lower[axis];
        int n = gGridCut.nodeCount[axis];
        gIncrement[axis] = n > 1 ? gModelBounds.range[axis] / (n - 1) : 0.0;
    }

    if (reset) gModelBounds.zExaggeration = initialZExaggeration();
    // A model flat, thin or tall enough asks for an exaggeration beyond the range the view
    // keeps: it is held at the range's end, and the user told.
    bool limited = false;
    const float held = limitZExaggeration(gModelBounds.zExaggeration, &limited);
    if (limited && reset) {
        char text[120];
        std::snprintf(text, sizeof text, "Z exaggeration held at %g~(the model's own is beyond its range)",
                      static_cast<double>(held) * getXyToZUnitRatio());
        logLinef("%s", text);
        postMessage(1, text, 1);
    }
    setZExaggeration(gModelBounds.zExaggeration);

    if (reset) {
        for (int axis = 0; axis < 3; ++axis) {
            int n = gGridCut.nodeCount[axis];
            double minimum = gModelBounds.minimum[axis];
            double step = gIncrement[axis];
            gGridCut.sliceChanged[axis] = 1;
            gGridCut.step[axis] = step;
            gGridCut.lowerIndex[axis] = 1;
            gGridCut.upperIndex[axis] = n > 1 ? n : 1;
            setSliceMin(axis, minimum);
            // The last node is the maximum itself, not n - 1 steps rounded short of it.
            setSliceMax(axis, n > 1 ? gModelBounds.maximum[axis] : minimum);
            gGridCut.chairIndex[axis] = n / 2;
            setChairSlice(axis, minimum + (n / 2 > 0 ? n / 2 - 1 : 0) * step);
        }
        gPropertySet.resetRange(std::string(), 0);
        markSlicesChanged(1, 1);

        // The default view of every model window: look at the model's centre.
        setAzimuth(kDefaultAzimuth, -1);
        setInclination(kDefaultInclination, -1);
        setLookPoint(gModelBounds.minimum[0] + gModelBounds.range[0] * 0.5,
                     gModelBounds.minimum[1] + gModelBounds.range[1] * 0.5,
                     gModelBounds.minimum[2] + gModelBounds.range[2] * 0.5, 1, -1);
        setZoom(defaultResetZoom(), -1);
        setDefaultColorKey(0);
        resetDataClipDistances();

        if (full) {
            // The overlays go with a full reset; the loaded data files stay.
            clearPlanarAnnotation();
            freeVerticalFaultOverlay();
            freePolygonOverlay();
            gDisplaySettings.vfaults = 0;
            gDisplaySettings.plydata = 0;
            unloadWellDisplay();
            gDisplaySettings.bwdon = 0;
            gSecondaryOverlays.annotationFile.clear();
            gSecondaryOverlays.verticalFaultFile.clear();
            gSecondaryOverlays.polygonFile.clear();
            gSecondaryOverlays.wellDisplayFile.clear();
        }

        // The settings that depend on the model back to their start values.
        gModelSettings = ModelDependentSettings();
        gStippleKind = 2;                        // translevel
        // allanfaults, the Allan planes and zones, and the Allan level range over every
        // level of this model, inside (alnpropinout)
        resetAllanFaultSelections();
        // The volume box goes with the calculation.
        setVolumeCalculation(0);
        gLighting = LightingSettings();
        gDisplaySettings.xcaptiondpy = gDisplaySettings.ycaptiondpy = gDisplaySettings.zcaptiondpy = 0;
        // One model's axis captions are not another's (xaxescaption, yaxescaption, zaxescaption).
        for (std::string& caption : gDisplaySettings.axescaption) caption.clear();

        // The colour key of every window: the type that suits the model, the info box back
        // at its place, its switches at their defaults; every key recounted.
        setInfoBoxFlag(getDefaultColorKeyType(), -1);
        for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) {
            WindowRecord& record = *getWindowRecord(id);
            record.infoBox.rescale();
            resetInfoLineFlags(record);
        }
        if (full) {
            freeScreenAnnotation();
            gSceneSwitches.screenann = 0;
            gSecondaryOverlays.screenAnnotationFile.clear();
        }
        for (int keyType : {kKeyProperty, kKeyZone, kKeyZ, kKeyFeature, kKeyUniformData}) {
            countColorKeyEntries(keyType);
        }
        buildColorKeyLabels(kKeyZ);
        clearInfoLabelCache();

        for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) {
            if (getWindowHandle(id) != nullptr) setBackgroundColor(id, 0, 0, 0);
        }

        resetColors(0);
        // Zone colours apply by themselves to a faces model without zone or property legends.
        gFacesDisplaySettings.applyZoneColors = 0;
        if (gFacesModel != nullptr && !gPrimaryIsGrid2d && FaceSetVolTypeCount(gFacesModel, kVolSlotZones) == 0 &&
            FaceSetVolTypeCount(gFacesModel, kVolSlotProperties) == 0) {
            gFacesDisplaySettings.applyZoneColors = 1;
        }

        if (gDataFileList != nullptr) {
            // Each data file's edit mode, id filters, display record and edit state; every
            // one is asked to rebuild its drawing and its id lists.
            resetDataFileDisplays();
            refreshDataFileKeys();
        }
        if (mainWindowExists()) applyLightingAllWindows();
        resetTimeRange();
        initInfoLineFlag(gAnimation);

        for (int axis = 0; axis < 3; ++axis) {
            gTickSettings.interval[axis] = getNiceInterval(gModelBounds.range[axis], 5);
            gTickSettings.reference[axis] = 0.0;
        }
        resetDrapedImages(0);
        resetWellPositioning(0);
        // A primary 3D grid's display goes back to its start once it has been drawn (before,
        // it still has the state its load gave it); a secondary one goes with a full reset.
        if (gGrid3dModel != nullptr) {
            if (gGrid3dModel->primaryFlag) {
                if (gGrid3dModel->drawn) gGrid3dModel->resetDisplay();
            } else if (full) {
                releaseGrid3dModel();
            }
        }
        resetCursor3d(0);
        rescaleOverlayBoxes();
    }

    if (gFirstSetup) {
        // No script runs yet (a script chosen at start-up starts running after this set-up).
        gScriptState.running = 0;
        // Side-by-side windows show their pair from the first picture on.
        if (gWindowLayout.sideBySideStereo) setStereoInWindow(1);
        gFirstSetup = false;
    }

    setMainAndSubTitles(1, 1, gModelTitle, gModelSubTitle);
    setSliceTarget(1, 0);
    gPropertySet.refresh();
}
