// Black-box: the well toolbox started the way a user starts it. quarry runs from a directory
// of its own that also holds a stand-in toolbox program (PATH does not name it); Ctrl+9 shows
// WELL POSITIONING and a real click on " Well Positioning Toolbox" starts the stand-in with
// the two names, in a folder of the program's own. The stand-in reads the view it was given
// and answers with a vue file that turns the view and the well-design mode on; the viewer
// applies and deletes it and asks the user to pick the well. Esc ends the viewer, which ends
// the toolbox and removes its files. What another user plants under the two names in the
// start folder is neither read nor touched, nor is a folder of the user's that another user
// puts at the name of the toolbox's own folder. The button pressed while the toolbox runs
// keeps it running.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ordinary_user.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// The menu window fills x 970..1279 of the screen over the full height; the middle of the
// key box of a button whose right edge is at offset x and top at design height y.
int buttonX(int x) { return 970 + x - 17; }
int buttonY(int y) { return 1024 - 1 - (y - 10); }

// The stand-in toolbox: records its arguments, its working directory and its process id in
// the folder TOOLBOX_NOTES names, waits for the view file it was named, keeps a copy, then
// answers through a temporary name (not a vue file, so the viewer never reads half of it)
// moved into the answer directory, and waits to be ended.
const char* const kStandIn = R"(#!/bin/sh
printf '%s\n' "$@" > "$TOOLBOX_NOTES/args.txt"
pwd > "$TOOLBOX_NOTES/cwd.txt"
echo $$ > "$TOOLBOX_NOTES/toolbox.pid"
echo $$ >> "$TOOLBOX_NOTES/starts.txt"
i=0
while [ ! -s "$2" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done
cp "$2" "$TOOLBOX_NOTES/seen.vue"
printf 'azimuth 77\nvazizera 1\n' > "$1/answer.tmp"
mv "$1/answer.tmp" "$1/answer.vue"
exec sleep 120
)";

class WellToolboxOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        // The program's own directory: the program (a hard link, else a copy) and the stand-in.
        fs::create_directories(dir_ / "bin");
        std::error_code error;
        fs::create_hard_link(QUARRY_BINARY, dir_ / "bin" / "quarry", error);
        if (error) fs::copy_file(QUARRY_BINARY, dir_ / "bin" / "quarry");
        std::ofstream(dir_ / "bin" / "zuduvuruvazor") << kStandIn;
        ::chmod((dir_ / "bin" / "zuduvuruvazor").c_str(), 0755);
        fs::create_directories(dir_ / "work");
        fs::create_directories(dir_ / "tmp");
        ASSERT_TRUE(testsupport::writeTwoZoneModel(dir_ / "work" / "model.faces"));
    }
    void TearDown() override {
        // Whatever happened, no stand-in is left running.
        const int pid = std::atoi(testsupport::readAll(dir_ / "work" / "toolbox.pid").c_str());
        if (pid > 0) ::kill(pid, SIGKILL);
    }

    std::string word(const std::string& keyword) const {
        return testsupport::vueFileWord(dir_ / "work" / "v.vue", keyword);
    }

    double azimuth() const { return std::atof(word("azimuth").c_str()); }

    // The run's environment: the stand-in's notes go to work, the temporary directory is the
    // test's own.
    std::string environment(const fs::path& work) const {
        return "PATH=/usr/bin:/bin SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=900x800+0+0 TOOLBOX_NOTES=" +
               testsupport::quoted(work.string()) + " SV_TMPDIR=" + testsupport::quoted((dir_ / "tmp").string());
    }

    // Starts the program in work (its view written to v.vue at every frame) and starts the
    // toolbox as a user does: Ctrl+9 over the model, then " Well Positioning Toolbox".
    void startAndOpenTheToolbox(const fs::path& work) {
        ASSERT_TRUE(quarry_.start(work, environment(work), "model.faces -vo v.vue", (dir_ / "bin" / "quarry").string()));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !word("azimuth").empty(); }, 30000)) << quarry_.errors();
        openTheToolbox();
    }
    void openTheToolbox() {
        user_.moveTo(450, 400);
        user_.keyDown("Control_L");
        user_.tapKey("9");
        user_.keyUp("Control_L");
        testsupport::XTestDriver::pause(1000);
        user_.moveTo(buttonX(55), buttonY(283));  // " Well Positioning Toolbox"
        user_.click(1);
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
    testsupport::QuarryProcess quarry_;
};

}  // namespace

TEST_F(WellToolboxOnScreen, TheToolboxBesideTheProgramAnswersAndIsEndedWithIt) {
    const fs::path work = dir_ / "work";
    ASSERT_TRUE(quarry_.start(work, environment(work), "model.faces -vo v.vue", (dir_ / "bin" / "quarry").string()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !word("azimuth").empty(); }, 30000)) << quarry_.errors();
    ASSERT_GT(std::fabs(azimuth() - 77.0), 1.0);

    openTheToolbox();

    // Found beside the program, started with the two names in a folder of the program's own.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(work / "seen.vue"); }, 20000))
        << quarry_.errors() << quarry_.log();
    EXPECT_EQ("toolbox_vues\ntoolbox.vue\n", testsupport::readAll(work / "args.txt"));
    std::string cwd = testsupport::readAll(work / "cwd.txt");
    if (!cwd.empty() && cwd.back() == '\n') cwd.pop_back();
    const fs::path home(cwd);
    EXPECT_EQ(home.parent_path(), dir_ / "tmp") << "in the temporary directory";
    EXPECT_EQ(fs::status(home).permissions(), fs::perms::owner_all) << "for the user alone";
    EXPECT_NE(std::string::npos, testsupport::readAll(work / "seen.vue").find("azimuth"))
        << "the toolbox starts from the view on the screen";
    // Its answer is applied (the view turns) and deleted, and the user is asked to pick.
    EXPECT_TRUE(testsupport::waitUntil([&] { return std::fabs(azimuth() - 77.0) < 0.05; }, 20000)) << quarry_.log();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !fs::exists(home / "toolbox_vues" / "answer.vue"); }, 10000));
    EXPECT_TRUE(quarry_.waitForLog("Welltoolbox: click on data\npoints with right mouse button\nto select well", 10000))
        << quarry_.log();
    EXPECT_TRUE(fs::exists(home / "toolbox.vue")) << "written after every redraw while linked";
    EXPECT_FALSE(fs::exists(work / "toolbox.vue")) << "nothing is written in the start folder";

    const int pid = std::atoi(testsupport::readAll(work / "toolbox.pid").c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(0, ::kill(pid, 0)) << "the toolbox runs";
    user_.moveTo(450, 400);
    user_.tapKey("Escape");
    EXPECT_EQ(0, quarry_.waitForEnd(15000)) << quarry_.errors();
    EXPECT_TRUE(testsupport::waitUntil([&] { return ::kill(pid, 0) != 0; }, 5000)) << "the toolbox was ended";
    EXPECT_FALSE(fs::exists(home)) << "its folder is removed";
}

// Another user plants, in the start folder that everyone may write, a view of their own at
// "toolbox.vue" and an answer directory of their own with an answer in it: the toolbox is
// given the viewer's view, the planted answer is never applied, and both stay as they were.
TEST_F(WellToolboxOnScreen, WhatAnotherUserPlantsUnderTheNamesIsNeitherReadNorTouched) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    const fs::path work = dir_ / "work";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(work.c_str(), 0777), 0);
    const std::string view = "azimuth 33\nvazizera 1\n";
    const std::string answer = "azimuth 44\n";
    const std::string planted = testsupport::runAsOrdinaryUser({}, [&]() -> std::string {
        std::ofstream(work / "toolbox.vue") << view;
        if (::mkdir((work / "toolbox_vues").c_str(), 0777) != 0) return std::string("mkdir: ") + std::strerror(errno);
        std::ofstream(work / "toolbox_vues" / "answer.vue") << answer;
        return testsupport::readAll(work / "toolbox.vue") == view ? std::string() : std::string("cannot plant");
    });
    ASSERT_EQ(planted, "");
    startAndOpenTheToolbox(work);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(work / "seen.vue"); }, 20000))
        << quarry_.errors() << quarry_.log();
    const std::string seen = testsupport::readAll(work / "seen.vue");
    EXPECT_EQ(std::string::npos, seen.find("azimuth 33")) << "the toolbox read the planted view";
    EXPECT_NE(std::string::npos, seen.find("azimuth")) << seen;
    // The stand-in's own answer is applied; the planted one never.
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::fabs(azimuth() - 77.0) < 0.05; }, 20000)) << quarry_.log();
    user_.moveTo(450, 400);
    user_.tapKey("Escape");
    EXPECT_EQ(0, quarry_.waitForEnd(15000)) << quarry_.errors();
    EXPECT_EQ(view, testsupport::readAll(work / "toolbox.vue"));
    EXPECT_EQ(answer, testsupport::readAll(work / "toolbox_vues" / "answer.vue")) << "an applied answer is deleted";
}

// The temporary directory is open to all (0777, not sticky). Once the toolbox runs, the other
// user renames its folder away and puts at its name a link to a folder of the user's that
// holds a view, an answer directory with a file and a view of the user's in it. The redraws
// that follow, the answers polled and the stop at the end go to the toolbox's own folder:
// the linked folder's files stay whole, and the link stays.
TEST_F(WellToolboxOnScreen, AFolderSwappedForALinkLeavesThatFoldersFilesWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    const fs::path work = dir_ / "work", victim = dir_ / "victimdir";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir_ / "tmp").c_str(), 0777), 0);
    fs::create_directories(victim / "toolbox_vues");
    const std::string view = "azimuth 12\n", keep = "the user's notes\n", answer = "azimuth 21\n";
    std::ofstream(victim / "toolbox.vue") << view;
    std::ofstream(victim / "toolbox_vues" / "keep.txt") << keep;
    std::ofstream(victim / "toolbox_vues" / "sv1_00001.vue") << answer;
    startAndOpenTheToolbox(work);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(work / "seen.vue"); }, 20000))
        << quarry_.errors() << quarry_.log();
    std::string cwd = testsupport::readAll(work / "cwd.txt");
    if (!cwd.empty() && cwd.back() == '\n') cwd.pop_back();
    const fs::path home(cwd);
    ASSERT_EQ(home.parent_path(), dir_ / "tmp");
    const fs::path away = dir_ / "tmp" / "moved-away";
    const std::string swapped = testsupport::runAsOrdinaryUser({}, [&]() -> std::string {
        if (::rename(home.c_str(), away.c_str()) != 0) return std::string("rename: ") + std::strerror(errno);
        if (::symlink(victim.c_str(), home.c_str()) != 0) return std::string("symlink: ") + std::strerror(errno);
        return "";
    });
    ASSERT_EQ(swapped, "");
    // Redraws, each of which writes the toolbox's view, and time for the answers to be polled.
    for (int press = 0; press < 4; ++press) {
        user_.moveTo(450, 400);
        user_.tapKey("Left");
        testsupport::XTestDriver::pause(400);
    }
    testsupport::XTestDriver::pause(1500);
    EXPECT_TRUE(fs::exists(away / "toolbox.vue")) << "the view goes to the toolbox's own folder";
    user_.moveTo(450, 400);
    user_.tapKey("Escape");
    EXPECT_EQ(0, quarry_.waitForEnd(15000)) << quarry_.errors();
    EXPECT_EQ(view, testsupport::readAll(victim / "toolbox.vue")) << "written through the link";
    EXPECT_EQ(keep, testsupport::readAll(victim / "toolbox_vues" / "keep.txt")) << "removed through the link";
    EXPECT_EQ(answer, testsupport::readAll(victim / "toolbox_vues" / "sv1_00001.vue")) << "read through the link";
    EXPECT_GT(std::fabs(azimuth() - 21.0), 0.05) << "the user's view in the linked folder was applied";
    EXPECT_TRUE(fs::is_symlink(home)) << "what stands at the name is not the program's to remove";
    EXPECT_FALSE(fs::exists(away / "toolbox_vues")) << "the toolbox's own files are removed where the folder is";
}

// The button pressed a second time while the toolbox runs: one start (the program is not
// ended and started again), the same toolbox still running, and the user told.
TEST_F(WellToolboxOnScreen, PressingTheButtonAgainWhileItRunsStartsItOnce) {
    const fs::path work = dir_ / "work";
    startAndOpenTheToolbox(work);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(work / "seen.vue"); }, 20000))
        << quarry_.errors() << quarry_.log();
    const int pid = std::atoi(testsupport::readAll(work / "toolbox.pid").c_str());
    ASSERT_GT(pid, 0);
    user_.moveTo(buttonX(55), buttonY(283));  // " Well Positioning Toolbox" again
    user_.click(1);
    EXPECT_TRUE(quarry_.waitForLog("Well toolbox is already running.", 10000)) << quarry_.logTail();
    testsupport::XTestDriver::pause(1000);
    EXPECT_EQ(std::to_string(pid) + "\n", testsupport::readAll(work / "starts.txt")) << "started more than once";
    EXPECT_EQ(1, quarry_.logCount("zuduvuruvazor \"toolbox_vues\" \"toolbox.vue\""));
    EXPECT_EQ(0, ::kill(pid, 0)) << "the running toolbox was ended";
    user_.moveTo(450, 400);
    user_.tapKey("Escape");
    EXPECT_EQ(0, quarry_.waitForEnd(15000)) << quarry_.errors();
    EXPECT_TRUE(testsupport::waitUntil([&] { return ::kill(pid, 0) != 0; }, 5000)) << "the toolbox was ended";
}
