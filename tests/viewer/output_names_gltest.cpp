// Black-box: where the program's outputs go. A real quarry process writes the -vo view, a
// script's screen dump and a script's VRML scene into a folder that everyone may write (sticky,
// as /tmp is), where another user has made the output's name a hard link to a file of theirs,
// or swaps that name, again and again while the program runs, between such a hard link and a
// symbolic link to a private file of the user's: neither file changes, and the program says
// which file it did not write and why. The image converter works inside a folder of the
// program's own, for the user alone, removed at the end, and the finished picture gets the
// mode a new file gets. SV_STEREO_DUALPRINT makes the next picture a left and a right image.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "model/sgi_image.h"
#include "support/ordinary_user.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

using testsupport::onPath;
using testsupport::readAll;

mode_t currentMask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

const char kTheirs[] = "another user's file, open to all for writing\n";
const char kMine[] = "the user's private file\n";

// Swaps a name between a hard link to one file and a symbolic link to another, by renames
// made beside it, until stopped.
class NameSwapper {
public:
    NameSwapper(fs::path name, fs::path hardTarget, fs::path softTarget)
        : name_(std::move(name)), hard_(std::move(hardTarget)), soft_(std::move(softTarget)) {}
    ~NameSwapper() { stop(); }
    void start() {
        thread_ = std::thread([this] {
            const fs::path hard = name_.parent_path() / ".swap-hard";
            const fs::path soft = name_.parent_path() / ".swap-soft";
            while (!stop_.load()) {
                ::unlink(hard.c_str());
                if (::link(hard_.c_str(), hard.c_str()) == 0) ::rename(hard.c_str(), name_.c_str());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ::unlink(soft.c_str());
                if (::symlink(soft_.c_str(), soft.c_str()) == 0) ::rename(soft.c_str(), name_.c_str());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    void stop() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }

private:
    fs::path name_, hard_, soft_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

enum class Output { View, ScreenDump, Vrml };
enum class Name { HardLink, Swapped };

class OutputNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        root_ = fs::canonical(scratch_.path());
    }

    // The end of the program as a user ends it: Esc over the model window.
    // A script still shown takes the first Esc as its interruption; the next ends the program.
    void endWithEscape(testsupport::QuarryProcess& quarry) {
        int status = -2;
        for (int press = 0; press < 3 && status == -2; ++press) {
            user_.moveTo(150, 100);
            user_.focusWindowAt(150, 100);
            user_.tapKey("Escape");
            status = quarry.waitForEnd(5000);
        }
        EXPECT_EQ(0, status) << quarry.errors() << quarry.logTail();
        quarry.stop();
    }

    void runOtherUsersName(Output output, Name name);

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path root_;
};

// The program runs as an ordinary user (the test, root, plays the other user), its output
// named in a sticky folder open to all whose entry at that name is the other user's.
void OutputNames::runOtherUsersName(Output output, Name name) {
    const fs::path run = root_ / ("run-" + std::to_string(static_cast<int>(output)) + "-" +
                                  std::to_string(static_cast<int>(name)));
    const fs::path work = run / "work", mine = run / "mine", shared = run / "shared";
    fs::create_directories(work / "tmp");
    fs::create_directories(mine);
    fs::create_directories(shared);
    ASSERT_TRUE(testsupport::writeTwoZoneModel(work / "model.faces"));
    std::ofstream(run / "theirs.txt") << kTheirs;
    std::ofstream(mine / "private.txt") << kMine;
    ASSERT_EQ(::chmod((run / "theirs.txt").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((mine / "private.txt").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(run.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const bool zipped = onPath("gzip");
    const std::string target =
        output == Output::View ? "view.vue" : output == Output::ScreenDump ? "shot.rgb" : zipped ? "scene.wrl.gz" : "scene.wrl";
    const fs::path at = shared / target;
    std::string script, arguments;
    switch (output) {
    case Output::View: arguments = "model.faces -vo " + testsupport::quoted(at.string()); break;
    case Output::ScreenDump:
        script = "scriptcycle 0\nfacesfile model.faces\nautoscreendump 1\nscreendumpfile " + at.string() + "\n";
        arguments = "-v 'outputformat 78' run.script";
        break;
    case Output::Vrml:
        script = "scriptcycle 0\nfacesfile model.faces\nautovrml 1\nvrmlfile " + (shared / "scene.wrl").string() + "\n";
        arguments = "run.script";
        break;
    }
    if (!script.empty()) std::ofstream(work / "run.script") << script;
    // The user's own: the start folder and the private file's folder.
    for (const fs::path& path : {work, work / "tmp", work / "model.faces", mine, mine / "private.txt"})
        ASSERT_EQ(::lchown(path.c_str(), testsupport::kOrdinaryUser, testsupport::kOrdinaryUser), 0) << path;
    if (!script.empty()) {
        ASSERT_EQ(::lchown((work / "run.script").c_str(), testsupport::kOrdinaryUser, testsupport::kOrdinaryUser), 0);
    }
    ASSERT_EQ(::chmod(mine.c_str(), 0755), 0);

    // The other user's name: a hard link to their file, or that swapped with a symbolic link to
    // the user's private file while the program runs.
    ASSERT_EQ(::link((run / "theirs.txt").c_str(), at.c_str()), 0) << std::strerror(errno);
    NameSwapper swapper(at, run / "theirs.txt", mine / "private.txt");
    if (name == Name::Swapped) swapper.start();

    testsupport::QuarryProcess quarry;
    quarry.setLauncher("setpriv --reuid=65534 --regid=65534 --clear-groups");
    const std::string home = testsupport::quoted(work.string());
    ASSERT_TRUE(quarry.start(work,
                             "HOME=" + home + " XDG_RUNTIME_DIR=" + home + " SV_TMPDIR=" +
                                 testsupport::quoted((work / "tmp").string()) +
                                 " PATH=/usr/bin:/bin SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=300x200+0+0",
                             arguments));
    const std::string refusal = "only its owner may replace it";
    const auto settled = [&] {
        return quarry.log().find(refusal) != std::string::npos || quarry.errors().find(refusal) != std::string::npos ||
               readAll(run / "theirs.txt") != kTheirs ||
               readAll(mine / "private.txt") != kMine;
    };
    EXPECT_TRUE(testsupport::waitUntil(settled, testsupport::kStepWaitMs)) << quarry.logTail() << quarry.errors();
    if (output == Output::View) {
        // More redraws, each of which writes the view again.
        for (int press = 0; press < 4; ++press) {
            user_.moveTo(150, 100);
            user_.tapKey("Left");
            testsupport::XTestDriver::pause(300);
        }
    }
    testsupport::XTestDriver::pause(500);
    swapper.stop();
    quarry.stop();
    EXPECT_EQ(readAll(run / "theirs.txt"), kTheirs) << "the other user's file was written";
    EXPECT_EQ(readAll(mine / "private.txt"), kMine) << "the user's private file was written";
    EXPECT_EQ(fs::status(mine / "private.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Said, with the file and the reason. A scene is refused before the overwrite question,
    // which no answer could make go through.
    if (output == Output::Vrml) {
        EXPECT_NE(quarry.errors().find("\"" + at.filename().string() + "\" is another user's file, in a folder where " +
                                       refusal),
                  std::string::npos)
            << quarry.errors();
        EXPECT_EQ(quarry.log().find("wish to overwrite?"), std::string::npos) << "asked before a certain refusal";
    } else {
        EXPECT_NE(quarry.log().find(at.string() + ": another user's file, in a folder where " + refusal),
                  std::string::npos)
            << quarry.logTail();
    }
    if (output == Output::View) {
        EXPECT_NE(quarry.errors().find("-vo: nothing written: " + at.string()), std::string::npos) << quarry.errors();
    }
}

}  // namespace

TEST_F(OutputNames, AnotherUsersNameInASharedFolderLeavesEveryFileAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    for (Output output : {Output::View, Output::ScreenDump, Output::Vrml}) {
        for (Name name : {Name::HardLink, Name::Swapped}) {
            SCOPED_TRACE(std::string(output == Output::View ? "-vo" : output == Output::ScreenDump ? "screen dump" : "VRML") +
                         (name == Name::HardLink ? ", a hard link" : ", a name swapped between links"));
            runOtherUsersName(output, name);
        }
    }
}

// A stand-in "convert" records the folder it works in and whether it was given a path, then
// writes its picture under the name it was given. The folder is the program's own (in the temporary directory, the user's
// alone) and is gone once the program has ended; the picture stands at its name with the mode
// a new file gets, and nothing else is left beside it.
TEST_F(OutputNames, TheConverterWritesInsideAFolderOfTheProgramsOwn) {
    const fs::path dir = root_ / "convert";
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "out");
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
    std::ofstream(dir / "bin" / "convert") << "#!/bin/sh\n"
                                              "for last in \"$@\"; do :; done\n"
                                              "out=\"${last#*:}\"\n"
                                              "case \"$out\" in */*) echo \"$out\" > \"$CONVERT_NOTES/path.txt\";; esac\n"
                                              "folder=$(pwd -P)\n"
                                              "stat -c '%a %u' \"$folder\" > \"$CONVERT_NOTES/mode.txt\"\n"
                                              "printf '%s\\n' \"$folder\" > \"$CONVERT_NOTES/folder.txt\"\n"
                                              "printf 'GIF89a from the stand-in\\n' > \"$out\"\n";
    ASSERT_EQ(::chmod((dir / "bin" / "convert").c_str(), 0755), 0);
    const fs::path shot = dir / "out" / "shot.gif";
    std::ofstream(dir / "run.script") << "scriptcycle 0\nfacesfile model.faces\nautoscreendump 1\nscreendumpfile "
                                      << shot.string() << "\n";

    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir,
                             "PATH=" + testsupport::quoted((dir / "bin").string()) + ":/usr/bin:/bin CONVERT_NOTES=" +
                                 testsupport::quoted(dir.string()) + " SV_TMPDIR=" +
                                 testsupport::quoted((dir / "tmp").string()) +
                                 " SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=300x200+0+0",
                             "-v 'outputformat 45' run.script"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(shot); }, testsupport::kStepWaitMs))
        << quarry.logTail() << quarry.errors();
    endWithEscape(quarry);

    std::string folder = readAll(dir / "folder.txt");
    if (!folder.empty() && folder.back() == '\n') folder.pop_back();
    EXPECT_EQ(fs::path(folder).parent_path(), dir / "tmp") << "not working in the program's own folder: " << folder;
    EXPECT_FALSE(fs::exists(dir / "path.txt")) << "given a path, not a name inside its folder: " << readAll(dir / "path.txt");
    EXPECT_NE(fs::path(folder), dir / "tmp");
    EXPECT_EQ(readAll(dir / "mode.txt"), "700 " + std::to_string(geteuid()) + "\n") << "not for the user alone";
    EXPECT_FALSE(fs::exists(folder)) << "the program's folder is left behind";
    EXPECT_EQ(readAll(shot), "GIF89a from the stand-in\n");
    EXPECT_EQ(static_cast<unsigned>(fs::status(shot).permissions() & fs::perms::all), 0666u & ~currentMask());
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        EXPECT_EQ(entry.path(), shot) << "left beside the picture";
}

// SV_STEREO_DUALPRINT set at the start: the script's screen dump is written as a left and a
// right image, in place of the one picture: two pictures of the same model as two eyes see
// it, the same size, the model in the same rows of both and the pictures different there.
TEST_F(OutputNames, StereoDualprintWritesALeftAndARightImage) {
    const fs::path dir = root_ / "stereo";
    fs::create_directories(dir);
    ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
    std::ofstream(dir / "run.script") << "scriptcycle 0\nfacesfile model.faces\nautoscreendump 1\nscreendumpfile shot.rgb\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(dir, "SV_STEREO_DUALPRINT=1 SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=300x200+0+0",
                             "-v 'outputformat 78' run.script"));
    const auto written = [&] {
        return fs::exists(dir / "shot.rgb") || (fs::exists(dir / "shot_l.rgb") && fs::exists(dir / "shot_r.rgb"));
    };
    ASSERT_TRUE(testsupport::waitUntil(written, testsupport::kStepWaitMs)) << quarry.logTail() << quarry.errors();
    testsupport::XTestDriver::pause(1000);
    endWithEscape(quarry);
    EXPECT_FALSE(fs::exists(dir / "shot.rgb")) << "one picture, not a pair";
    // The model's pixels (all but the black background) of each eye: their count, the rows
    // they span and their mean column.
    struct Eye {
        SgiImage image;
        long count = 0;
        int top = -1, bottom = -1;
        double meanColumn = 0;
    };
    Eye eyes[2];
    const char* names[2] = {"shot_l.rgb", "shot_r.rgb"};
    for (int e = 0; e < 2; ++e) {
        const std::string bytes = readAll(dir / names[e]);
        ASSERT_EQ(bytes.compare(0, 2, "\x01\xda"), 0) << names[e] << " is not an SGI image";
        std::string error;
        Eye& eye = eyes[e];
        ASSERT_EQ(readSgiImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), names[e], &eye.image,
                               &error),
                  1)
            << names[e] << ": " << error;
        double columns = 0;
        for (int row = 0; row < eye.image.height; ++row) {
            for (int column = 0; column < eye.image.width; ++column) {
                if ((eye.image.pixels[static_cast<size_t>(row) * eye.image.width + column] & 0xFFFFFF00u) == 0) continue;
                ++eye.count;
                columns += column;
                if (eye.top < 0) eye.top = row;
                eye.bottom = row;
            }
        }
        ASSERT_GT(eye.count, 500) << names[e] << " shows no model";
        eye.meanColumn = columns / static_cast<double>(eye.count);
    }
    const Eye& left = eyes[0];
    const Eye& right = eyes[1];
    ASSERT_EQ(left.image.width, right.image.width);
    ASSERT_EQ(left.image.height, right.image.height);
    // The eyes see the model from two places side by side: the pictures differ, yet only in
    // the rows the model spans (bottom row first in the files), and by a little.
    size_t differing = 0, differingOutside = 0;
    for (size_t i = 0; i < left.image.pixels.size(); ++i) {
        if (left.image.pixels[i] == right.image.pixels[i]) continue;
        ++differing;
        const int row = static_cast<int>(i / static_cast<size_t>(left.image.width));
        if (row < std::min(left.top, right.top) || row > std::max(left.bottom, right.bottom)) ++differingOutside;
    }
    EXPECT_GT(differing, left.image.pixels.size() / 200) << "the two eyes see the same picture";
    EXPECT_EQ(differingOutside, 0u) << "the pictures differ where neither shows the model";
    EXPECT_LE(std::abs(left.top - right.top), 3) << "the eyes are side by side, not one above the other";
    EXPECT_LE(std::abs(left.bottom - right.bottom), 3) << "the eyes are side by side, not one above the other";
    EXPECT_LT(std::abs(left.count - right.count), left.count / 10) << "the same model in both";
    EXPECT_LT(std::abs(left.meanColumn - right.meanColumn), 10.0) << "the same model in both, near the same place";
}

// A script's "vrmlfile" and the CAPTURE DATA menu's " Save VRML 1.0 file" name the scene by
// one rule, with gzip found or not (PATH without it): the name given when it carries the
// VRML extension in any letter case, with ".gz" added for gzip's output, and a ".gz" name
// holds gzip's output only (without gzip the plain text goes to the name without ".gz"). The
// file written is the only one, and holds what its name says.
TEST_F(OutputNames, TheScriptAndTheMenuNameTheSceneByOneRule) {
    if (!onPath("gzip")) GTEST_SKIP() << "no gzip";
    struct Case {
        const char* given;
        bool gzip;
        const char* written;
    };
    const Case cases[] = {
        {"X.wrl.gz", false, "X.wrl"},    {"X.WRL.GZ", true, "X.WRL.GZ"}, {"X.WRL.GZ", false, "X.WRL"},
        {"X.wrl.gz", true, "X.wrl.gz"},  {"X.WRL", true, "X.WRL.gz"},    {"X.wrl", false, "X.wrl"},
    };
    // Typed as a user types it: capitals with Shift.
    auto type = [&](const std::string& text) {
        for (char c : text) {
            if (std::isupper(static_cast<unsigned char>(c))) {
                const std::string key(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
                testsupport::tapWithModifier(user_, "Shift_L", key.c_str());
            } else {
                testsupport::typeText(user_, std::string(1, c));
            }
        }
    };
    int runs = 0;
    for (const Case& c : cases) {
        for (const bool byMenu : {false, true}) {
            SCOPED_TRACE(std::string(byMenu ? "the menu, typed " : "a script, vrmlfile ") + c.given +
                         (c.gzip ? ", gzip found" : ", no gzip"));
            const fs::path dir = root_ / ("scene-" + std::to_string(++runs));
            const fs::path bin = dir / "bin";
            fs::create_directories(bin);
            ASSERT_TRUE(testsupport::writeTwoZoneModel(dir / "model.faces"));
            std::ofstream(dir / "run.script") << "scriptcycle 0\nfacesfile model.faces\nautovrml 1\nvrmlfile " << c.given
                                              << "\n";
            // The program's PATH: the test's, where gzip is, or a folder without it.
            const std::string path = c.gzip ? std::string() : "PATH=" + testsupport::quoted(bin.string()) + " ";
            testsupport::QuarryProcess quarry;
            ASSERT_TRUE(quarry.start(dir, path + "SV_MODELWIN_GEOM=600x500+0+0 SV_MENUWIN_GEOM=310x1024+970+0",
                                     byMenu ? "model.faces" : "run.script"));
            if (byMenu) {
                ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.logTail();
                ASSERT_TRUE(user_.focusWindowAt(300, 250));
                user_.tapKey("7");
                // " Save VRML 1.0 file" (the button left of its label), clicked again while the
                // menu is still being shown, then the name typed.
                const std::string asked = "Please enter VRML file name to\nsave, then press <return>:";
                bool prompted = false;
                for (int click = 0; click < 10 && !prompted; ++click) {
                    user_.moveTo(970 + 55 - 17, 1024 - (247 - 10));
                    user_.click(1);
                    prompted = quarry.waitForLog(asked, 1500);
                }
                ASSERT_TRUE(prompted) << quarry.logTail();
                type(c.given);
                user_.tapKey("Return");
            }
            EXPECT_TRUE(quarry.waitForLog("VRML saved to\n\"" + std::string(c.written) + "\"", testsupport::kStartWaitMs))
                << quarry.logTail() << quarry.errors();
            quarry.stop();
            std::string others;
            for (const auto& entry : fs::directory_iterator(dir)) {
                const std::string name = entry.path().filename().string();
                if (name != c.written && name != "model.faces" && name != "run.script" && name != "bin" &&
                    name != "out.txt" && name != "err.txt" && name != "log.txt")
                    others += name + " ";
            }
            EXPECT_EQ(others, "") << "written beside " << c.written;
            const std::string scene = readAll(dir / c.written);
            EXPECT_EQ(scene.compare(0, c.gzip ? 2 : 10, c.gzip ? "\x1f\x8b" : "#VRML V1.0"), 0)
                << c.written << " starts \"" << scene.substr(0, 12) << "\"";
        }
    }
}
