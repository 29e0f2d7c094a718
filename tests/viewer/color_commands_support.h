// Shared fixture of the COLOR menu's tests: the colour editor's fixture with data files whose
// colour modes, supported modes and marks the test decides (the scene's data-file hooks
// answer from them), and a faces model of chosen fault block, zone and property counts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "color_editor_support.h"
#include "model/faces.h"
#include "viewer/menus/menu_system.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/shell/messages.h"

namespace color_editor_test {

// Data files of the test: their colour mode, the modes they support and the marks they got.
struct FakeDataFile {
    int mode = 5;
    std::vector<int> supported;
    int columns = 0;
    std::vector<int> marks;
};
inline std::map<const Model*, FakeDataFile> gFakes;

inline FakeDataFile& fake(const Model* file) { return gFakes[file]; }

class ColorCommandsTest : public ColorEditorTest {
protected:
    void SetUp() override {
        ColorEditorTest::SetUp();
        gFakes.clear();
        gSceneHooks.dataFileColorMode = [](const Model* file) { return fake(file).mode; };
        gSceneHooks.setDataFileColorMode = [](Model* file, int mode) { fake(file).mode = mode; };
        gSceneHooks.dataFileSupportsColorMode = [](const Model* file, int mode) {
            const std::vector<int>& s = fake(file).supported;
            return std::find(s.begin(), s.end(), mode) != s.end() ? 1 : 0;
        };
        gSceneHooks.dataFileColorColumns = [](const Model* file) { return fake(file).columns; };
        gSceneHooks.markDataFile = [](Model* file, int bits) { fake(file).marks.push_back(bits); };
        faultColor_ = gFacesDisplaySettings.faultColor;
        applyZoneColors_ = gFacesDisplaySettings.applyZoneColors;
        background_ = gBackgroundColors;
    }
    void TearDown() override {
        if (gDataFileList != nullptr) destroyDataFileList(gDataFileList);
        if (faces_ != nullptr) FaceDelete(faces_, 1);
        gFacesModel = nullptr;
        gActiveEditFile = nullptr;
        gFacesDisplaySettings.faultColor = faultColor_;
        gFacesDisplaySettings.applyZoneColors = applyZoneColors_;
        gBackgroundColors = background_;
        resetMenuPanelCounters();
        gFakes.clear();
        ColorEditorTest::TearDown();
    }

    // Data files in list order, each with its mode and supported modes.
    std::vector<Model*> addDataFiles(const std::vector<std::pair<int, std::vector<int>>>& files) {
        if (gDataFileList == nullptr) gDataFileList = createDataFileList();
        std::vector<Model*> made;
        for (const auto& f : files) {
            Model* file = gDataFileList->append(new Model(("f" + std::to_string(made.size()) + ".dat").c_str()));
            fake(file).mode = f.first;
            fake(file).supported = f.second;
            made.push_back(file);
        }
        return made;
    }

    // A faces model whose volume-type slots hold these counts (fault blocks, zones, properties).
    void useFaces(int blocks, int zones, int properties) {
        if (faces_ != nullptr) FaceDelete(faces_, 1);
        faces_ = FaceCreate(nullptr, "test", 1);
        const int counts[3] = {blocks, zones, properties};
        for (int slot = 0; slot < 3; ++slot) {
            if (counts[slot] > 0) FaceSetVolTypes(faces_, slot, static_cast<uint32_t>(counts[slot]), nullptr, nullptr, 0);
        }
        gFacesModel = faces_;
    }

    static const MessageSlot& message() { return gMessageSlots[0]; }

    Face* faces_ = nullptr;
    int faultColor_ = 0, applyZoneColors_ = 0;
    BackgroundColors background_;
};

}  // namespace color_editor_test
