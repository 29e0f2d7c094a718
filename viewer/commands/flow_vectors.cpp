// Flow-vector grids and the FLOW VECTOR menu's commands.
#include "viewer/commands/flow_vectors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "color/color_tables.h"
#include "data/header_problems.h"
#include "data/held_files.h"
#include "data/paths.h"
#include "data/sv_error.h"
#include "model/model.h"
#include "data/grid_file.h"
#include "viewer/commands/command_lists.h"
#include "viewer/commands/command_support.h"
#include "viewer/menus/list_rows.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/menus/menu_prompt.h"
#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_system.h"
#include "viewer/menus/menu_values.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/scene/overlay_lines.h"
#include "viewer/scene/range_box.h"
#include "viewer/scene/vectors.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_setup.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/view_params.h"
#include "viewer/state/view_settings.h"
#include "viewer/state/vue_value_bounds.h"
#include "data/input_file.h"

namespace {

// Reads a grid of six floats per cell into the scene's shared flow-vector field and carries out
// the menu commands that change how the vectors look. readFlowVectorGrid tests the file against
// the faces grid, fills a new field and installs it as its last act, so a refused file leaves the
// earlier vectors in place. Each filled cell keeps its tail, vector and head; a new length scale
// recomputes the heads from the other two without another read. The commands store their choice in
// gModelSettings or gDisplaySettings first and redraw afterwards. The hold on the file is
// registered under the field's address, so replacing or freeing the field must also release that
// owner.
constexpr int kFlowMenu = 22;
constexpr double kPi = 3.14159265358979323846;
// Degrees per radian, about 57.3: an angle in degrees is divided by it before std::tan, and the
// result of std::atan is multiplied by it.
constexpr double kDegrees = 180.0 / kPi;

// Why the grid reader refused the last file read ("" when it read it): the file may hold a
// grid whose body is cut or whose header is damaged, and "Invalid header" alone sends the
// user looking for the wrong fault.
std::string gGridReadFailure;

void redrawAll() {
    gFrameDrawn = 0;
    redrawModelWindows(-1);
}

// The FLOW VECTOR menu rebuilt when built, shown again when on show.
void rebuildFlowMenu() {
    if (!isMenuBuilt(kFlowMenu)) return;
    initMenu(kFlowMenu, 1);
    if (gCurrentMenu == kFlowMenu) showMenu(kFlowMenu, 0);
}

// A field of the built menu (by its y) shown with value.
void showFieldValue(int y, int intValue, double realValue) {
    if (!isMenuBuilt(kFlowMenu)) return;
    const MenuPanel& panel = gMenuPanels[kFlowMenu];
    // The search does not stop at the first match, so each field at this height gets the value. A
    // height that matches no field changes nothing.
    for (int i = 0; i < gMenuCounts[kFlowMenu].fields; ++i)
        if (panel.fields[i].y == y) setMenuFieldValue(kFlowMenu, i, intValue, realValue, nullptr);
}

}  // namespace

// ---------------------------------------------------------------- reading

bool isFlowVectorGrid(DataHeaderPtr& header, std::vector<float>& values) {
    // The order of the tests matters: header, grid and history are known to exist before front()
    // is called, which must not be done on an empty history. A null header from a failed read is
    // therefore simply not a flow grid.
    const bool flow = header != nullptr && header->grid != nullptr && header->grid->type == 6 &&
                      !header->grid->history.empty() &&
                      header->grid->history.front().find("(FLOW_VECTOR_GRID)") != std::string::npos;
    if (!flow) {
        header.reset();
        // Swapping with an empty temporary gives the memory back at once; clear() could keep the
        // capacity of a large grid. After a false return the caller has neither header nor values
        // to use.
        std::vector<float>().swap(values);
    }
    return flow;
}

void flowVectorAngles(const float vector[3], double zExaggeration, float* dip, float* azimuth) {
    // The angles are worked out on a unit copy, so the caller's vector keeps its length.
    float unit[3] = {vector[0], vector[1], vector[2]};
    normalizeVector3f(unit);
    double a = 0.0, inclination = 0.0, length = 0.0;
    vectorToAzimuthInclination(unit[0], unit[1], unit[2], a, inclination, length);
    // The dip counts from the vertical: 0 straight up, 90 level, 180 straight down.
    double d = 90.0 - inclination;
    const double e = zExaggeration;
    // Exaggeration stretches the slope measured from the level, so each half is turned into an
    // angle of 0 to 90 from the horizontal, scaled through its tangent and turned back. With e =
    // 2, a dip of 45 becomes 90 - atan(2) = 26.6 and a dip of 135 becomes 153.4: both steeper,
    // neither crossing 90. With e = 1 the round trip is skipped.
    if (e != 1.0) {
        if (d > 90.0)
            d = 90.0 + std::atan(std::tan((d - 90.0) / kDegrees) * e) * kDegrees;
        else
            d = 90.0 - std::atan(std::tan((90.0 - d) / kDegrees) * e) * kDegrees;
    }
    *dip = static_cast<float>(d);
    *azimuth = static_cast<float>(std::fmod(180.0 - a + 360.0, 360.0));
}

int readFlowVectorGrid(const std::string& path) {
    FILE* stream = openInputFile(path, "rb");
    if (stream == nullptr) return kFlowVectorCannotOpen;
    const std::string reading = "Reading " + path + "...";
    postMessage(1, reading.c_str(), 1);
    postMessage(1, nullptr, 0);
    std::vector<float> values;
    gGridReadFailure.clear();
    // Errors left by earlier work are cleared before the read, so a code found after it belongs to
    // this file and its text can be given as the reason.
    clearErrors();
    DataHeaderPtr header = readGrid(stream, &values, path.c_str());
    if (header == nullptr && getErrorCode() != 0) gGridReadFailure = getErrorText();
    // The reader's warning is copied now but said only after the vectors are installed; a refused
    // file returns before that point.
    const std::string newerVersion = gridFileWarning();
    std::fclose(stream);
    postMessage(1, " ", 1);
    postMessage(1, nullptr, 0);
    if (!isFlowVectorGrid(header, values)) return kFlowVectorNotAGrid;
    const GridInfo& grid = *header->grid;
    const int64_t cx = grid.nx / 6, cy = grid.ny, cz = grid.nz;
    // The remainder is tested as well as the counts because the division drops it. For a faces
    // grid of 11 x 21 x 6 nodes the file must be 60 x 20 x 5; an nx of 62 also gives cx = 10, and
    // only the remainder of 2 refuses it.
    if (grid.nx % 6 != 0 || cx + 1 != gGridCut.nodeCount[0] || cy + 1 != gGridCut.nodeCount[1] ||
        cz + 1 != gGridCut.nodeCount[2])
        return kFlowVectorCountsDiffer;
    const int64_t cells = cx * cy * cz;
    // The header's counts do not prove that the values are there. 10 x 20 x 5 cells need 6000
    // floats, and a shorter array would be read past its end in the loop below.
    if (static_cast<int64_t>(values.size()) < cells * 6) return kFlowVectorNotAGrid;

    // The new field stays local until it is complete, so a return before the move frees it and
    // keeps the shown one.
    auto field = std::make_unique<FlowVectorField>();
    field->nx = static_cast<int>(cx);
    field->ny = static_cast<int>(cy);
    field->nz = static_cast<int>(cz);
    field->nodes.resize(static_cast<size_t>(cells));
    const double scale = gModelSettings.flowvecscale;
    const double e = gModelBounds.zExaggeration;
    int filled = 0;
    for (int64_t n = 0; n < cells; ++n) {
        FlowVectorNode& node = field->nodes[static_cast<size_t>(n)];
        // Non-zero means that the cell holds no vector. It is set first and cleared only after the
        // last member is filled, so the continue statements below leave the cell marked, and
        // scaleFlowVectors passes over it.
        node.validity = 1;
        const float* group = &values[static_cast<size_t>(n * 6)];
        // Tested before the box and zero checks, since a NaN component compares unequal to zero
        // and would pass for a real vector.
        const bool finite = std::isfinite(group[0]) && std::isfinite(group[1]) && std::isfinite(group[2]) &&
                            std::isfinite(group[3]) && std::isfinite(group[4]) && std::isfinite(group[5]);
        if (!finite || !isPointInModelBox(group[0], group[1], group[2])) continue;
        if (group[3] == 0.0f && group[4] == 0.0f && group[5] == 0.0f) continue;
        for (int axis = 0; axis < 3; ++axis) {
            // The tail is moved from world coordinates to ones relative to the model's centre. The
            // vector is a difference and needs no shift. With tail 10, vector 4 and scale 0.5 the
            // head lies at 12.
            node.tail[axis] = static_cast<float>(group[axis] - gModelBounds.center[axis]);
            node.vector[axis] = group[3 + axis];
            node.head[axis] = static_cast<float>(node.tail[axis] + node.vector[axis] * scale);
        }
        // The angles come from the unscaled vector, so a later change of length scale does not
        // have to touch them. The Z exaggeration is built in at this moment.
        flowVectorAngles(node.vector, e, &node.tilt, &node.azimuth);
        node.validity = 0;
        ++filled;
    }
    field->coneSize = static_cast<float>(gModelBounds.viewRadius * 0.025);
    if (filled == 0) return kFlowVectorNoneInside;
    gFlowVectorField = std::move(field);
    // Held from every writer while its vectors are shown; the grid they replace is let go.
    releaseHeldFileOwner(&gFlowVectorField);
    // The release has to come first: both calls name the same owner, and a hold taken before the
    // release would be dropped with the old one.
    holdReadFile(path, HeldFile::Read, &gFlowVectorField, Holding::Reads);
    sayLoadedFileWarning(newerVersion);
    return kFlowVectorsLoaded;
}

std::string flowVectorErrorText(int status, const std::string& path) {
    switch (status) {
    case kFlowVectorCannotOpen: return "Can't open~" + path + "!";
    case kFlowVectorNotAGrid:
        // The reason is that of the latest read, so the text must be asked for before another grid
        // is read. A readable grid of another kind leaves no reason and gets the plain message.
        return "Invalid header in~" + path + "!" + (gGridReadFailure.empty() ? "" : "~" + gGridReadFailure);
    case kFlowVectorCountsDiffer: return "Grid cell counts do not~match faces file!";
    case kFlowVectorNoneInside: return "No flow vectors inside~XYZ range of faces file!";
    default: return "";
    }
}

void scaleFlowVectors() {
    FlowVectorField* field = gFlowVectorField.get();
    if (field == nullptr) return;
    const double scale = gModelSettings.flowvecscale;
    for (FlowVectorNode& node : field->nodes) {
        if (node.validity != 0) continue;
        // The head is rebuilt from tail and vector, not from the old head, so changes do not pile
        // up: for a vector of 4, scale 2 and then 0.5 give offsets of 8 and then 2.
        for (int axis = 0; axis < 3; ++axis)
            node.head[axis] = static_cast<float>(node.tail[axis] + node.vector[axis] * scale);
    }
}

// Drops the field, the hold on its file and the remembered name together. The display switch is
// left alone and nothing is redrawn here.
void releaseFlowVectors() {
    gFlowVectorField.reset();
    releaseHeldFileOwner(&gFlowVectorField);
    gDisplaySettings.flowvectorfile.clear();
}

int isFlowVectorGridLoaded() { return gFlowVectorField != nullptr ? 1 : 0; }

// ---------------------------------------------------------------- the menu

void onSelectFlowVectorFile() {
    int answer = 0;
    const std::string& current = gDisplaySettings.flowvectorfile;
    const std::string chosen = chooseFileFromDirectory(nullptr, 0, nullptr, &answer,
                                                       current.empty() ? nullptr : current.c_str(), 6);
    // Cancelling keeps the vectors and their file.
    if (chosen.empty()) return;
    if (!isReadableFile(chosen.c_str())) {
        reportAccessError(chosen.c_str(), "rf", 1);
        // The access message stays on the prompt line: the button's done message is not shown.
        gMenuActionState = -999;
        gDisplaySettings.flowvectorfile.clear();
        return;
    }
    const int status = readFlowVectorGrid(chosen);
    // A file that opens but is refused changes neither the vectors nor the remembered name,
    // because both are set only on success.
    if (status != kFlowVectorsLoaded) {
        beep();
        reportFailedLoad(flowVectorErrorText(status, chosen), 1);
        return;
    }
    gDisplaySettings.flowvectorfile = makeModelFullPath(chosen.c_str());
    // Loading switches the display on, and the menu is rebuilt afterwards so that its file and
    // switch show the new state.
    gDisplaySettings.flowvectors = 1;
    rebuildFlowMenu();
    redrawAll();
}

void onFlowVectors(int state) {
    if (gFlowVectorField == nullptr) {
        beep();
        // With no field there is nothing to show, so the switch is forced off and the menu rebuilt
        // to take back the toggle the user has just set.
        gDisplaySettings.flowvectors = 0;
        rebuildFlowMenu();
        postMessage(1, "Flow vector file not~currently selected.", 1);
        return;
    }
    gDisplaySettings.flowvectors = state != 0 ? 1 : 0;
    redrawAll();
}

namespace {

void setSkip(int axis, int value, int fieldY) {
    static const char* const kRefusals[3] = {
        "X skip factor must be > 0~and less than number of~X slices.",
        "Y skip factor must be > 0~and less than number of~Y slices.",
        "Z skip factor must be > 0~and less than number of~Z slices."};
    if (value <= 0 || value > gGridCut.nodeCount[axis]) {
        beep();
        postMessage(0, kRefusals[axis], 1);
        // The refused number is still in the field, so the stored factor is put back; the setting
        // itself has not changed.
        showFieldValue(fieldY, gModelSettings.flowvecskip[axis], 0.0);
        return;
    }
    gModelSettings.flowvecskip[axis] = value;
    redrawAll();
}

}  // namespace

// The last argument is the y of the axis's field in the menu, by which showFieldValue finds it. It
// must follow any move of that field in the menu's layout.
void onFlowSkipX(int value, double, const char*) { setSkip(0, value, 517); }
void onFlowSkipY(int value, double, const char*) { setSkip(1, value, 490); }
void onFlowSkipZ(int value, double, const char*) { setSkip(2, value, 463); }

void onFlowScaleFactor(int, double value, const char*) {
    // An empty rule text means that the value is allowed. Otherwise the field gets the stored
    // scale back before the refusal is said.
    if (!settingRangeRule("flowvecscale", value).empty()) {
        showMenuField(22, onFlowScaleFactor, gModelSettings.flowvecscale);
        command_support::refuseOutsideRange("flowvecscale", value, "Scale factor");
        return;
    }
    gModelSettings.flowvecscale = static_cast<float>(value);
    // The scale must be stored before this call, which reads it from the settings and not from an
    // argument.
    scaleFlowVectors();
    redrawAll();
}

void onFlowVectorColors() {
    static const char* const kRows[10] = {"   Black", "   White",  "   Green",  "   Blue",   "   Red",
                                          "   Brown", "   Violet", "   Yellow", "   Orange", "   User-entered"};
    RgbColor table[64];
    getDefaultColorTable(5, table);
    int* rgb = gModelSettings.flowvecrgb;
    // The row of the current colour: rows 2..9 against the table's first eight colours.
    int current = 10;
    if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) current = 1;
    // The search starts from row 10, the user-entered one, and ends at the first match. Row 5, for
    // instance, is compared with table[3], the entry that choosing key 5 stores.
    for (int row = 2; row <= 9 && current == 10; ++row) {
        const RgbColor& c = table[row - 2];
        if (c.red == rgb[0] && c.green == rgb[1] && c.blue == rgb[2]) current = row;
    }
    PopupMenu* menu = popupCreate("Flow Vector Colors:");
    for (int row = 1; row <= 10; ++row) popupAddItem(menu, kRows[row - 1], row == current ? 1 : 0, row);
    popupAddItem(menu, "---", -1, kListKeySeparator);
    popupAddItem(menu, "No selection", -1, kListKeyDone);
    const int key = popupRunAtPointer(menu);
    if (key == 1) {
        rgb[0] = rgb[1] = rgb[2] = 0;
    } else if (key == 2) {
        rgb[0] = rgb[1] = rgb[2] = 255;
    } else if (key >= 3 && key <= 9) {
        const RgbColor& c = table[key - 2];
        rgb[0] = c.red;
        rgb[1] = c.green;
        rgb[2] = c.blue;
    } else if (key == 10) {
        std::string text;
        if (!promptText("Enter a color (9 - 72),~then press <return>:", 0, 970, 8, nullptr, 0, &text)) return;
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        // Refuses text without a leading number, as well as text with anything after it, such as
        // "12x".
        if (end == text.c_str() || *end != '\0') {
            beep();
            postMessage(1, "Can't interpret color!~Color selection cancelled.", 1);
            return;
        }
        // The 64 accepted numbers map onto the table as n - 9: 9 gives entry 0 and 72 gives entry
        // 63. A number too large for long comes back from strtol as its limit and is refused here
        // too.
        if (n < 9 || n > 72) {
            beep();
            postMessage(1, "Color must lie between~9 and 72! Selection cancelled.", 1);
            return;
        }
        RgbColor zTable[64];
        getDefaultColorTable(2, zTable);
        const RgbColor& c = zTable[n - 9];
        rgb[0] = c.red;
        rgb[1] = c.green;
        rgb[2] = c.blue;
    } else {
        postMessage(1, "No selection.", 1);
        return;
    }
    redrawAll();
}

void onResetFlowVectors() {
    if (gFlowVectorField == nullptr) {
        beep();
        postMessage(1, "Flow vector file not~currently selected!", 1);
    }
    ModelDependentSettings& m = gModelSettings;
    // Set ahead of scaleFlowVectors, which takes the scale from here and does nothing when no
    // field is loaded.
    m.flowvecscale = 1.0f;
    gDisplaySettings.flowvectors = 1;
    scaleFlowVectors();
    // A freshly built settings object supplies the default colour, so its values are not repeated
    // here.
    const ModelDependentSettings defaults;
    for (int i = 0; i < 3; ++i) {
        m.flowvecrgb[i] = defaults.flowvecrgb[i];
        m.flowvecskip[i] = 1;
    }
    rebuildFlowMenu();
    redrawAll();
}
