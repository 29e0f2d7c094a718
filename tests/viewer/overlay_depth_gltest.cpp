// 2D overlays drawn over a model window (the message area, the banner) must hand the window
// back with the depth test as they found it: a viewer without a menu panel draws its messages
// there, and a depth function left at GL_ALWAYS showed every later frame of the model without
// hidden surfaces (inner horizons through the top one, the 3D cursor through the model).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "support/gl_window_fixture.h"
#include "viewer/menus/menu_drawing.h"
#include "viewer/shell/banner.h"
#include "viewer/shell/projection.h"
#include "viewer/shell/windows.h"

namespace {

class OverlayDepthTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openViewerWindows("640x512+20+20", "310x900+900+0"));
        makeWindowCurrent(gMainWindowId);
    }
    void TearDown() override {
        makeWindowCurrent(gMainWindowId);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthRange(0.0, 1.0);
        testsupport::closeViewerWindows();
    }
    static GLint depthFunction() {
        GLint function = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &function);
        return function;
    }
};

TEST_F(OverlayDepthTest, MessageAreaAndBannerLeaveTheModelWindowsDepthTestAsTheyFoundIt) {
    for (int framed : {1, 0}) {
        SCOPED_TRACE(framed);
        makeWindowCurrent(gMainWindowId);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        clearMenuMessageArea(framed);
        makeWindowCurrent(gMainWindowId);
        EXPECT_EQ(depthFunction(), GL_LESS);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(depthStateLevel(), 0);
    }
    drawBanner();
    makeWindowCurrent(gMainWindowId);
    EXPECT_EQ(depthFunction(), GL_LESS);
    EXPECT_EQ(depthStateLevel(), 0);
}

// Depth testing switched between a push and its pop: the pop undoes what its own push did,
// and an inner pair in between disturbs nothing.
TEST_F(OverlayDepthTest, DepthStatePairsHoldWhenDepthTestingChangesBetweenThem) {
    struct Case {
        const char* name;
        bool onAtPush;
        bool onAtPop;
    };
    const Case cases[] = {{"on, off", true, false}, {"off, on", false, true}, {"on, on", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glDepthRange(0.25, 0.75);
        if (!c.onAtPush) glDisable(GL_DEPTH_TEST);
        pushOverlayProjection(0.0f, 100.0f, 0.0f, 100.0f);
        EXPECT_EQ(depthFunction(), c.onAtPush ? GL_ALWAYS : GL_GREATER);
        pushOrthoProjection(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        popOrthoProjection();
        if (c.onAtPop) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        popOverlayProjection();
        GLfloat range[2] = {0.0f, 0.0f};
        glGetFloatv(GL_DEPTH_RANGE, range);
        EXPECT_EQ(depthFunction(), GL_GREATER);
        EXPECT_FLOAT_EQ(range[0], 0.25f);
        EXPECT_FLOAT_EQ(range[1], 0.75f);
        EXPECT_EQ(depthStateLevel(), 0);
    }
}

}  // namespace
