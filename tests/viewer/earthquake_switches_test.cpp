// EARTHQUAKE FOCI's two switches, pressed through the menu as a click on their toggles makes
// them: with an active data file whose focal-mechanism columns hold every azimuth and plunge
// the switch takes the toggle's state; without a data file, or with one that lacks a column,
// the press is refused with a beep and the reason, the switch stays as it was and the toggle
// goes back to off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "scatter/model_data.h"
#include "scatter/scatter_test_support.h"
#include "support/scripted_lists.h"
#include "viewer/commands/display_switches.h"
#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_records.h"
#include "viewer/scene/model_lists.h"
#include "viewer/shell/messages.h"
#include "viewer/state/view_settings.h"

namespace {

constexpr int kEarthquakeMenu = 21;

// A data file of points with the given columns after x, y and z, claimed as a load does.
std::unique_ptr<ModelData> quakeFile(const std::vector<std::string>& columns) {
    std::vector<scattertest::Column> all = {{"x"}, {"y"}, {"z"}};
    for (const std::string& name : columns) all.push_back({name});
    auto model = scattertest::makeModel("quakes.dat", all);
    model->claimColumns(nullptr, nullptr, nullptr);
    return model;
}

// The index of menu 21's toggle at y, or -1.
int toggleAt(int y) {
    for (int i = 0; i < gMenuCounts[kEarthquakeMenu].toggles; ++i)
        if (gMenuPanels[kEarthquakeMenu].toggles[i].y == y) return i;
    return -1;
}

class EarthquakeSwitchesTest : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("SV_DISABLE_SENSITIVITY");
        gActiveEditFile = savedActive_;
        gDisplaySettings.eqplanes = savedPlanes_;
        gDisplaySettings.eqaxes = savedAxes_;
        testsupport::clearMenuRecords();
        clearMessages();
    }

    Model* const savedActive_ = gActiveEditFile;
    const int savedPlanes_ = gDisplaySettings.eqplanes;
    const int savedAxes_ = gDisplaySettings.eqaxes;
};

}  // namespace

TEST_F(EarthquakeSwitchesTest, TheSwitchesTakeTheToggleWithFocalAxesAndAreRefusedOtherwise) {
    const std::vector<std::string> allAxes = {"tplunge", "tazim", "pplunge", "pazim", "nplunge", "nazim"};
    const std::vector<std::string> noNAzimuth = {"tplunge", "tazim", "pplunge", "pazim", "nplunge"};
    enum File { kNone, kWithoutAColumn, kWithAllAxes };
    const char* const kNoFile = "A data file is not~currently selected.";
    const char* const kNoFields = "One or more necessary~azim / plunge fields~do not exist.";
    struct Case {
        const char* what;
        int y;            // the toggle's place in the menu
        int* setting;     // the switch behind it
        File file;
        int before;       // the switch and the toggle before the press
        int after;        // the switch afterwards
        int toggleAfter;  // the toggle afterwards
        const char* refusal;
    };
    const Case cases[] = {
        {"fault planes on", 577, &gDisplaySettings.eqplanes, kWithAllAxes, 0, 1, 1, ""},
        {"fault planes off", 577, &gDisplaySettings.eqplanes, kWithAllAxes, 1, 0, 0, ""},
        {"fault planes without a file", 577, &gDisplaySettings.eqplanes, kNone, 0, 0, 0, kNoFile},
        {"fault planes without nazim", 577, &gDisplaySettings.eqplanes, kWithoutAColumn, 0, 0, 0, kNoFields},
        {"TNP axes on", 542, &gDisplaySettings.eqaxes, kWithAllAxes, 0, 1, 1, ""},
        {"TNP axes off", 542, &gDisplaySettings.eqaxes, kWithAllAxes, 1, 0, 0, ""},
        {"TNP axes without a file", 542, &gDisplaySettings.eqaxes, kNone, 0, 0, 0, kNoFile},
        {"TNP axes without nazim", 542, &gDisplaySettings.eqaxes, kWithoutAColumn, 0, 0, 0, kNoFields},
    };
    // Without a complete file the toggles are greyed; pressing them needs the greying off.
    setenv("SV_DISABLE_SENSITIVITY", "1", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ModelData> file;
        if (c.file != kNone) file = quakeFile(c.file == kWithAllAxes ? allAxes : noNAzimuth);
        gActiveEditFile = file.get();
        gDisplaySettings.eqplanes = gDisplaySettings.eqaxes = 0;
        *c.setting = c.before;
        testsupport::clearMenuRecords();
        initMenu(kEarthquakeMenu, 0);
        const int toggle = toggleAt(c.y);
        ASSERT_GE(toggle, 0) << "no toggle at " << c.y;
        ASSERT_EQ(gMenuPanels[kEarthquakeMenu].toggles[toggle].state, c.before) << "the toggle shows the switch";
        clearMessages();
        const int beeps = platformBeepCount();
        flipMenuToggle(kEarthquakeMenu, toggle, 0);
        EXPECT_EQ(*c.setting, c.after);
        EXPECT_EQ(gMenuPanels[kEarthquakeMenu].toggles[toggle].state, c.toggleAfter);
        EXPECT_EQ(postedMessageText(1), c.refusal);
        EXPECT_EQ(platformBeepCount() - beeps, *c.refusal != '\0' ? 1 : 0);
        EXPECT_EQ(gDisplaySettings.eqplanes + gDisplaySettings.eqaxes, c.after) << "the other switch is left alone";
        gActiveEditFile = nullptr;
    }
}
