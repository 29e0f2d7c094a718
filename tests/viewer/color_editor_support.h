// Shared fixture of the colour editor's tests: a temporary start directory with its log, the
// editor's state reset for a kind with its table in the slots, the tables and file names put
// back afterwards, and small helpers for rows and files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "color/color_space.h"
#include "color/color_tables.h"
#include "loading_support.h"
#include "viewer/color_editor/color_editor.h"
#include "viewer/color_editor/color_editor_draw.h"
#include "viewer/color_editor/color_editor_menus.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/windows.h"
#include "viewer/state/view_settings.h"

namespace color_editor_test {

namespace fs = std::filesystem;

inline std::string show(const RgbColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

class ColorEditorTest : public loading_test::LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        std::copy(gZoneColorTable, gZoneColorTable + kZoneColorTableSize, zones_);
        std::copy(gZColorTable, gZColorTable + kColorTableSize, zColors_);
        std::copy(gZColorLevels, gZColorLevels + kZColorLevelCount, zLevels_);
        std::copy(gTimeColorTable, gTimeColorTable + kColorTableSize, times_);
        files_ = gColorTableFiles;
        hooks_ = gSceneHooks;
        settings_ = gDisplaySettings;
        geometry_ = gColorEditorGeometry;
    }
    void TearDown() override {
        std::copy(zones_, zones_ + kZoneColorTableSize, gZoneColorTable);
        std::copy(zColors_, zColors_ + kColorTableSize, gZColorTable);
        std::copy(zLevels_, zLevels_ + kZColorLevelCount, gZColorLevels);
        std::copy(times_, times_ + kColorTableSize, gTimeColorTable);
        gColorTableFiles = files_;
        gSceneHooks = hooks_;
        gDisplaySettings = settings_;
        gColorEditorGeometry = geometry_;
        gColorEditor = ColorEditorState();
        gColorEditor.open = 0;
        LoadingTest::TearDown();
    }

    // The editor's state for a kind as a run opens it, without a window.
    void openWithoutWindow(int kind) {
        resetColorEditorState(kind);
        int status = 0;
        setupColorEditor(&status, 0);
        buildColorEditorMenus();
        rebuildColorBars(gColorEditor.color);
        showColorEditorMessage(" ");
    }

    static RgbColor row(int r) {
        RgbColor c{0, 0, 0};
        getColorSlot(tableSlotOfRow(r), &c.red, &c.green, &c.blue);
        return c;
    }
    static void setRow(int r, const RgbColor& c) { setColorSlot(tableSlotOfRow(r), c.red, c.green, c.blue); }
    static RgbColor slot(int s) {
        RgbColor c{0, 0, 0};
        getColorSlot(s, &c.red, &c.green, &c.blue);
        return c;
    }
    // Every row of the page a distinct colour: row r is (r, 2r, 3r).
    static void paintRows() {
        for (int r = 0; r < kRowsPerPage; ++r) setRow(r, RgbColor{r, 2 * r, 3 * r});
    }

private:
    RgbColor zones_[kZoneColorTableSize];
    RgbColor zColors_[kColorTableSize];
    int zLevels_[kZColorLevelCount];
    RgbColor times_[kColorTableSize];
    ColorTableFiles files_;
    SceneHooks hooks_;
    DisplaySettings settings_;
    WindowGeometry geometry_;
};

}  // namespace color_editor_test
