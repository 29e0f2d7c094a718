// Allan fault planes: the eligible faults of a faces model, the display state as faults are
// shown and hidden, fault colouring switched off, the level range and its redraws, the zone
// list as a pop-up or beyond a page a scroll list, and the reset list left without a choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "model/faces.h"
#include "model/surf.h"
#include "support/scratch_dir.h"
#include "support/scripted_lists.h"
#include "viewer/commands/allan_commands.h"
#include "viewer/scene/faces_settings.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/property_set.h"
#include "viewer/shell/redraw.h"
#include "viewer/state/vue_reader.h"

namespace {

// A faces model with surfaces of its own: three named fault surfaces (class 0), a horizon
// (class 1) and an unnamed fault.
class AllanTest : public ::testing::Test {
protected:
    void SetUp() override {
        faces_ = FaceCreate(nullptr, "model", 1);
        ASSERT_NE(faces_, nullptr);
        static char names[5][16] = {"zeta", "alpha", "top", "", "mid"};
        const uint32_t classes[5] = {0, 0, 1, 0, 0};
        surfaces_.resize(5);
        for (int i = 0; i < 5; ++i) {
            SurfInit(&surfaces_[i], 0);
            surfaces_[i].surfaceClass = classes[i];
            surfaces_[i].name = names[i][0] != '\0' ? names[i] : nullptr;
        }
        faces_->surfaces = surfaces_.data();
        faces_->surfaceCount = 5;
        gFacesModel = faces_;
        gFacesDisplaySettings = FacesDisplaySettings();
        gRedrawSuppressed = 1;
    }
    void TearDown() override {
        gRedrawSuppressed = 0;
        gFacesModel = nullptr;
        faces_->surfaces = nullptr;
        faces_->surfaceCount = 0;
        FaceDelete(faces_, 1);
        gFacesDisplaySettings = FacesDisplaySettings();
    }

    Face* faces_ = nullptr;
    std::vector<Surf> surfaces_;
};

TEST_F(AllanTest, TheEligibleFaultsAreTheNamedFaultSurfaces) {
    EXPECT_EQ(allanEligibleFaults(), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(allanFaultCount(), 3);
    gFacesModel = nullptr;
    EXPECT_EQ(allanFaultCount(), 0);
}

TEST_F(AllanTest, TheDisplayStateFollowsTheShownFaults) {
    gFacesDisplaySettings.faultColor = 1;
    EXPECT_EQ(setAllanShownFaults({0, 1, 4}), 1) << "all shown";
    EXPECT_EQ(gFacesDisplaySettings.faultColor, 0) << "Allan planes switch fault colouring off";
    EXPECT_EQ(setAllanShownFaults({0, 4}), -1) << "one hidden";
    EXPECT_EQ(gFacesDisplaySettings.allanSurfaces, (std::vector<int>{0, 4}));
    gFacesDisplaySettings.faultColor = 1;
    EXPECT_EQ(setAllanShownFaults({}), 0) << "all hidden";
    EXPECT_EQ(gFacesDisplaySettings.faultColor, 1) << "hiding every plane leaves fault colouring alone";
    EXPECT_EQ(setAllanShownFaults({2}), 0) << "a horizon is no Allan fault";
}

TEST_F(AllanTest, ALevelChangeRedrawsOnlyWhileAFaultIsShown) {
    gFrameDrawn = 1;
    setAllanLevelMin(2.7);
    setAllanLevelMax(5.0);
    onAllanOutside();
    EXPECT_EQ(gFacesDisplaySettings.allanLowerIndex, 2);
    EXPECT_EQ(gFacesDisplaySettings.allanUpperIndex, 5);
    EXPECT_EQ(gFacesDisplaySettings.allanSide, 0);
    EXPECT_EQ(gFrameDrawn, 1) << "no frame while no Allan fault is shown";
    setAllanShownFaults({1});
    setAllanLevelMin(1.0);
    EXPECT_EQ(gFrameDrawn, 0) << "a frame once a fault is shown";
    gFrameDrawn = 1;
    onAllanInside();
    EXPECT_EQ(gFacesDisplaySettings.allanSide, 1);
    EXPECT_EQ(gFrameDrawn, 0);
}

TEST_F(AllanTest, TheResetListLeftWithoutAChoiceResetsNothing) {
    setAllanShownFaults({0});
    gFacesDisplaySettings.allanLowerIndex = 3;
    gZoneSwitches.allanZoneShown[2] = 0;
    // Without a model window the list answers as a click outside it.
    onResetAllanFaults();
    EXPECT_EQ(gFacesDisplaySettings.allanFaults, -1);
    EXPECT_EQ(gFacesDisplaySettings.allanLowerIndex, 3);
    EXPECT_EQ(gZoneSwitches.allanZoneShown[2], 0);
    // Each group resets on its own.
    resetAllanGroup(3);
    EXPECT_EQ(gZoneSwitches.allanZoneShown[2], 1);
    EXPECT_EQ(gFacesDisplaySettings.allanFaults, -1);
    resetAllanGroup(1);
    EXPECT_EQ(gFacesDisplaySettings.allanFaults, 0);
    EXPECT_TRUE(gFacesDisplaySettings.allanSurfaces.empty());
    resetAllanGroup(4);
    EXPECT_EQ(gFacesDisplaySettings.allanLowerIndex, 0);
    EXPECT_EQ(gFacesDisplaySettings.allanSide, 1);
}

}  // namespace

namespace {

// The Allan keywords of a vue file, read as the user's own file.
TEST_F(AllanTest, VueKeywordsShowFaultsByNameAndSetTheRange) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    gPropertySetState.levels = {0.1, 0.2, 0.3};
    const std::string path = scratch.file("allan.vue");
    std::ofstream(path) << "allanlabels\t\"ZETA\" \\\n\t\t\t\"mid\"\nalnpropmindata 0.15\nalnpropmaxlev max\n";
    int status = 1;
    readVueFile(path.c_str(), 0, 0, &status);
    EXPECT_EQ(gFacesDisplaySettings.allanFaults, -1);
    EXPECT_EQ(gFacesDisplaySettings.allanSurfaces, (std::vector<int>{0, 4})) << "names compare case-blind";
    EXPECT_EQ(gFacesDisplaySettings.allanLowerIndex, 2) << "0.15 falls at the second level";
    EXPECT_EQ(gFacesDisplaySettings.allanUpperIndex, 4);
    std::ofstream(path) << "allanfaults 1\n";
    readVueFile(path.c_str(), 0, 0, &status);
    EXPECT_EQ(gFacesDisplaySettings.allanFaults, 1);
    std::ofstream(path) << "allanfaults 0\n";
    readVueFile(path.c_str(), 0, 0, &status);
    EXPECT_EQ(gFacesDisplaySettings.allanFaults, 0);
    // A switch takes "0" or "1" only: any other value changes nothing.
    std::ofstream(path) << "allanfaults 2\nallanfaults x\n";
    readVueFile(path.c_str(), 0, 0, &status);
    EXPECT_EQ(gFacesDisplaySettings.allanFaults, 0);
    std::ofstream(path) << "allanlabels \"nothing\"\n";
    readVueFile(path.c_str(), 0, 0, &status);
    EXPECT_EQ(gFacesDisplaySettings.allanFaults, 0) << "names that match no fault hide every fault";
    gPropertySetState.levels.clear();
}

// Three zones: the pop-up; sixteen: the scroll list, titled with a colon, whose command rows
// stay fixed under the zones without "---". A chosen zone is taken over at the end.
TEST_F(AllanTest, ZoneListsBeyondAPageScrollWithoutTheSeparator) {
    for (int zones : {3, 16}) {
        SCOPED_TRACE(zones);
        const bool scroll = zones > 15;
        setZoneSwitchCounts(zones, 0);
        std::fill(std::begin(gZoneSwitches.allanZoneShown), std::end(gZoneSwitches.allanZoneShown), 1);
        testsupport::ScriptedListUser user({zones});  // the top zone, then "No more selections"
        onAllanZoneDisplay();
        ASSERT_FALSE(user.seen().rows.empty());
        EXPECT_EQ(scroll ? "Display Allan zones:" : "Display Allan zones", user.seen().titles[0]);
        const std::vector<std::string>& rows = user.seen().rows[0];
        ASSERT_EQ(static_cast<size_t>(zones + (scroll ? 4 : 5)), rows.size());
        EXPECT_EQ(!scroll, std::find(rows.begin(), rows.end(), "---") != rows.end());
        EXPECT_EQ("No more selections", rows.back());
        EXPECT_EQ(0, gZoneSwitches.allanZoneShown[zones - 1]) << "the top zone, at its index";
        EXPECT_EQ(1, gZoneSwitches.allanZoneShown[zones - 2]);
        EXPECT_EQ(1, gZoneSwitches.allanZoneShown[zones]) << "no zone beyond the model's";
    }
    setZoneSwitchCounts(1, 0);
}

TEST(AllanLevels, AValueFallsAtTheFirstLevelNotBelowIt) {
    gPropertySetState.levels = {1.0, 2.0, 4.0};
    const double values[] = {0.5, 1.0, 1.5, 2.0, 3.9, 4.0, 4.1};
    const int indices[] = {0, 1, 2, 2, 3, 3, 4};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(allanLevelIndexOfValue(values[i]), indices[i]) << values[i];
    gPropertySetState.levels.clear();
}

}  // namespace
