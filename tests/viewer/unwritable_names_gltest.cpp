// Black-box: what stands at an output name is judged by every road that writes, by one rule.
// A pipe, a device node and a folder at the name (a socket where the test may not make a
// device node) stay as they were, and the refusal is said once with the name, on standard
// error and in the menu window's status box, by -vo, -hd, -so, a script's screen dumps and
// VRML scenes, and the typed roads (an image after Print, a view after "w", CAPTURE's VRML
// scene and capture file, the screen annotation after Ctrl+F8), every one before any
// overwrite question. Beside each, the ordinary write of the same road goes through.
//
// The user's own link to no file yet is judged by the file it points to: -vo and " Save vue"
// write that file and the link stays, CAPTURE's VRML scene is saved without a word against
// it; a loop of links is refused on each road as what it is. The screen annotation's save
// onto another user's file in a sticky folder is refused before the overwrite question, and
// over the user's own file there it is asked and saved.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/status_box_pixels.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

using testsupport::quoted;
using testsupport::readAll;

// What the test puts at an output name.
enum class Planted { Nothing, Pipe, Device, Folder };

// A name as lstat sees it, to tell that it is still what was planted.
struct Node {
    bool exists = false;
    mode_t type = 0;
    ino_t inode = 0;
    dev_t device = 0;
    bool operator==(const Node& other) const {
        return exists == other.exists && type == other.type && inode == other.inode && device == other.device;
    }
};

Node nodeAt(const fs::path& path) {
    Node node;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return node;
    node.exists = true;
    node.type = status.st_mode & S_IFMT;
    node.inode = status.st_ino;
    node.device = status.st_rdev;
    return node;
}

// Puts the kind at path; the words a refusal says it is ("" for nothing planted). A device
// node needs root: without it a socket stands in its place, as another kind no write may
// replace.
std::string plant(const fs::path& path, Planted kind) {
    switch (kind) {
        case Planted::Nothing: return "";
        case Planted::Pipe:
            EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
            return "a pipe";
        case Planted::Device:
            if (geteuid() == 0) {
                EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)), 0) << path;
                return "a device";
            } else {
                const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
                ::close(socket);
                return "a socket";
            }
        case Planted::Folder:
            fs::create_directory(path);
            return "a folder";
    }
    return "";
}

const char* kindName(Planted kind) {
    switch (kind) {
        case Planted::Nothing: return "nothing";
        case Planted::Pipe: return "a pipe";
        case Planted::Device: return "a device";
        case Planted::Folder: return "a folder";
    }
    return "";
}

const Planted kEveryKind[] = {Planted::Pipe, Planted::Device, Planted::Folder, Planted::Nothing};

// Lines of the program's own on standard error ("quarry: ...") that hold every one of the
// parts.
int programLinesHolding(const std::string& errors, const std::vector<std::string>& parts) {
    int count = 0;
    size_t start = 0;
    while (start < errors.size()) {
        size_t end = errors.find('\n', start);
        if (end == std::string::npos) end = errors.size();
        const std::string line = errors.substr(start, end - start);
        bool holds = line.rfind("quarry: ", 0) == 0;
        for (const std::string& part : parts) holds = holds && line.find(part) != std::string::npos;
        count += holds ? 1 : 0;
        start = end + 1;
    }
    return count;
}

// Lines of the program's own that name the file and say it is what (a kind, "a loop of
// links") and no file.
int refusalsSaid(const std::string& errors, const std::string& name, const std::string& what) {
    return programLinesHolding(errors, {name, what + ", not a file"});
}

// A typed road: what asks for the name, the question it asks, and what it says once it saved.
struct TypedRoad {
    const char* name;
    std::function<void()> ask;
    const char* question;
    const char* extension;  // the extension the road adds to the typed name
    const char* saved;
};

// Lines of the program's own on standard error that hold the text.
int linesSaying(const std::string& errors, const std::string& text) { return programLinesHolding(errors, {text}); }

// The screen places: the model window at the top left, the menu window at the screen's right
// edge of a 1280 wide design (970, 0); the status box is painted over design x 978..1272,
// screen rows 32..156.
constexpr const char* kGeometry = "SV_MODELWIN_GEOM=600x500+0+0 SV_MENUWIN_GEOM=310x1024+970+0";
constexpr int kModelX = 300, kModelY = 250;

class UnwritableNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }

    // A folder of the case's own with the model in it.
    fs::path caseFolder(const std::string& name) {
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        EXPECT_TRUE(testsupport::writeTwoZoneModel(folder / "model.faces"));
        return folder;
    }

    int messageLines() { return testsupport::statusBoxLines(user_); }

    // The status box's lines a second after what was said, then two more frames drawn (which
    // must say nothing more) and the program stopped.
    int linesThenTwoMoreFrames(testsupport::QuarryProcess& quarry) {
        testsupport::XTestDriver::pause(1000);
        const int lines = messageLines();
        keyOverModel("Left");
        keyOverModel("Left");
        testsupport::XTestDriver::pause(1200);
        quarry.stop();
        return lines;
    }

    // A key over the model window, which takes the keyboard first, with a modifier held when
    // given.
    void keyOverModel(const char* key, const char* modifier = nullptr) {
        user_.moveTo(kModelX, kModelY);
        EXPECT_TRUE(user_.focusWindowAt(kModelX, kModelY));
        testsupport::XTestDriver::pause(100);
        if (modifier != nullptr) user_.keyDown(modifier);
        user_.tapKey(key);
        if (modifier != nullptr) user_.keyUp(modifier);
    }
    // A click on the menu window at a builder's place (x right of the menu's left edge, y up
    // from its bottom).
    void clickMenu(int x, int y) {
        user_.moveTo(970 + x, 1023 - y);
        testsupport::XTestDriver::pause(100);
        user_.click(1);
    }

    // The roads that ask for a name typed at the prompt line, with a model and a screen
    // annotation loaded (the program started with -v 'outputformat 1' for SGI images). The
    // capture file comes last: once open, it stays open (it says nothing when it opens).
    std::vector<TypedRoad> typedRoads() {
        const bool gzip = testsupport::onPath("gzip");
        return {
            {"an image after Print", [this] { keyOverModel("Print"); }, "Please enter image file name", ".rgb",
             "Output saved to"},
            {"a view after w", [this] { keyOverModel("w"); }, "Please enter .vue file name", ".vue",
             "Current view saved to"},
            {"CAPTURE's VRML scene",
             [this] {
                 keyOverModel("7");
                 testsupport::XTestDriver::pause(700);
                 clickMenu(55 - 17, 247 - 10);
             },
             "Please enter VRML", gzip ? ".wrl.gz" : ".wrl", "VRML saved to"},
            {"the screen annotation after Ctrl+F8", [this] { keyOverModel("F8", "Control_L"); },
             "Please enter .sann file name", ".sann", "Saved"},
            {"CAPTURE's capture file",
             [this] {
                 keyOverModel("7");
                 testsupport::XTestDriver::pause(700);
                 clickMenu(39 - 9, 722 - 10);
             },
             "Enter capture file name", "", nullptr},
        };
    }

    // Types the name at the road's question; false (said) when the question was not asked.
    testing::AssertionResult typeAtRoad(testsupport::QuarryProcess& quarry, const TypedRoad& road,
                                        const std::string& typed) {
        const int asked = quarry.logCount(road.question);
        road.ask();
        if (!testsupport::waitUntil([&] { return quarry.logCount(road.question) > asked; }, testsupport::kStepWaitMs))
            return testing::AssertionFailure() << "not asked: " << quarry.logTail();
        testsupport::typeText(user_, typed + "\r");
        return testing::AssertionSuccess();
    }

    // Checks a refused write: the name is what was planted, the refusal is said once on
    // standard error, and (when the box is read, lines >= 0) the status box shows its three
    // lines.
    void expectRefused(const fs::path& target, const Node& before, const std::string& what, const std::string& errors,
                       int lines, const std::string& said = "") {
        EXPECT_TRUE(nodeAt(target) == before) << target << " is no longer what was planted";
        EXPECT_EQ(refusalsSaid(errors, said.empty() ? target.filename().string() : said, what), 1)
            << "said once on standard error, with the name:\n" << errors;
        if (lines >= 0) {
            EXPECT_GE(lines, 3) << "the refusal's three lines in the status box";
        }
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

}  // namespace

// -vo: each redraw writes the view; a pipe, a device or a folder at its name is said once
// however often the window is drawn, and stays.
TEST_F(UnwritableNames, TheViewAfterEveryRedrawLeavesWhatIsNoFileAndSaysItOnce) {
    int index = 0;
    for (Planted kind : kEveryKind) {
        SCOPED_TRACE(kindName(kind));
        const fs::path folder = caseFolder("vo-" + std::to_string(index++));
        const fs::path target = folder / "out.vue";
        const std::string what = plant(target, kind);
        const Node before = nodeAt(target);
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(folder, kGeometry, "model.faces -vo out.vue"));
        ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.errors();
        if (kind == Planted::Nothing) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return readAll(target).find("#winysize") != std::string::npos; },
                                               testsupport::kStepWaitMs))
                << "the view is written: " << quarry.errors();
            continue;
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return refusalsSaid(quarry.errors(), "out.vue", what) > 0; },
                                           testsupport::kStepWaitMs))
            << quarry.errors();
        const int lines = linesThenTwoMoreFrames(quarry);
        expectRefused(target, before, what, quarry.errors(), lines);
    }
}

// -hd: the help text is the run's only job; what is no file stays, the refusal is said, and
// the run ends with status 1 (it has no window: its box goes to standard error when nobody
// is there to answer it).
TEST_F(UnwritableNames, HelpIntoWhatIsNoFileWritesNothingAndEndsWithStatusOne) {
    int index = 0;
    for (Planted kind : kEveryKind) {
        SCOPED_TRACE(kindName(kind));
        const fs::path folder = caseFolder("hd-" + std::to_string(index++));
        const fs::path target = folder / "fields.txt";
        const std::string what = plant(target, kind);
        const Node before = nodeAt(target);
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(folder, "", "-hd fields.txt"));
        const int status = quarry.waitForEnd(testsupport::kStepWaitMs);
        if (kind == Planted::Nothing) {
            EXPECT_EQ(status, 0) << quarry.errors();
            EXPECT_TRUE(fs::is_regular_file(target));
            EXPECT_FALSE(readAll(target).empty());
            continue;
        }
        EXPECT_EQ(status, 1) << quarry.errors();
        expectRefused(target, before, what, quarry.errors(), -1);
    }
}

// -so: the exchange file's next name, planted once the first view showed the writer's
// number, is passed over for the next one when the window is drawn again, and that is said
// once with what stands there.
TEST_F(UnwritableNames, SynchronisedOutputPassesOverWhatIsNoFileAndSaysIt) {
    const std::regex written(R"(Writing vuefile: \S*/sv(\d+)_(\d+)\.vue\.tmp)");
    int index = 0;
    for (Planted kind : kEveryKind) {
        if (kind == Planted::Nothing) continue;  // every view above is the ordinary write
        SCOPED_TRACE(kindName(kind));
        const fs::path folder = caseFolder("so-" + std::to_string(index++));
        fs::create_directory(folder / "sx");
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(folder, kGeometry, "model.faces -so sx"));
        std::string id;
        int last = 0;
        const auto lastWritten = [&] {
            const std::string log = quarry.log();
            for (std::sregex_iterator it(log.begin(), log.end(), written), end; it != end; ++it) {
                id = (*it)[1];
                last = std::max(last, std::stoi((*it)[2]));
            }
            return last;
        };
        ASSERT_TRUE(testsupport::waitUntil([&] { return lastWritten() > 0; }, testsupport::kStartWaitMs))
            << quarry.errors();
        // The start's frames done: the next view is the one the key below draws.
        for (int seen = -1; seen != lastWritten();) {
            seen = last;
            testsupport::XTestDriver::pause(1000);
        }
        char name[64];
        std::snprintf(name, sizeof name, "sv%s_%05d.vue", id.c_str(), last + 1);
        const fs::path target = folder / "sx" / name;
        const std::string what = plant(target, kind);
        const Node before = nodeAt(target);
        // The window drawn again without a key (whose own message would follow the notice):
        // covered and uncovered.
        const unsigned long cover = user_.mapCoverWindow(100, 100, 200, 150, 0x00ff00);
        ASSERT_NE(cover, 0UL);
        user_.destroyWindow(cover);
        ASSERT_TRUE(testsupport::waitUntil([&] { return refusalsSaid(quarry.errors(), name, what) > 0; },
                                           testsupport::kStepWaitMs))
            << quarry.errors();
        testsupport::XTestDriver::pause(800);
        const int lines = messageLines();
        std::snprintf(name, sizeof name, "sv%s_%05d.vue", id.c_str(), last + 2);
        EXPECT_TRUE(testsupport::waitUntil([&] { return fs::is_regular_file(folder / "sx" / name); },
                                           testsupport::kStepWaitMs))
            << "the view went to the next name";
        quarry.stop();
        expectRefused(target, before, what, quarry.errors(), lines, target.filename().string());
    }
}

// A script's screen dumps and VRML scenes: each planted name is refused and said while the
// script sleeps after it; the ordinary names are written.
TEST_F(UnwritableNames, AScriptsScreenDumpsAndScenesLeaveWhatIsNoFile) {
    const fs::path folder = caseFolder("script");
    const bool gzip = testsupport::onPath("gzip");
    struct Target {
        fs::path path;
        Planted kind;
        std::string what;
        Node before;
    };
    std::vector<Target> targets;
    std::string script = "scriptcycle 0\nfacesfile model.faces\nautoscreendump 1\nautovrml 1\n";
    int index = 0;
    for (Planted kind : kEveryKind) {
        for (const char* road : {"dump", "scene"}) {
            const std::string stem = std::string(road) + std::to_string(index);
            const bool scene = std::string(road) == "scene";
            // The scene's name with ".gz" holds gzip's output; without gzip it goes to the
            // name without it: the file planted is the one the scene is written to.
            const fs::path path = folder / (scene ? stem + (gzip ? ".wrl.gz" : ".wrl") : stem + ".rgb");
            Target target{path, kind, plant(path, kind), nodeAt(path)};
            targets.push_back(target);
            script += scene ? "vrmlfile " + stem + ".wrl.gz\n" : "screendumpfile " + stem + ".rgb\n";
            script += "sleep 3\n";
        }
        ++index;
    }
    std::ofstream(folder / "run.script") << script;
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(folder, std::string(kGeometry) + " PATH=/usr/bin:/bin", "-v 'outputformat 1' run.script"));
    for (const Target& target : targets) {
        SCOPED_TRACE(target.path.filename().string() + ": " + kindName(target.kind));
        if (target.kind == Planted::Nothing) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return fs::is_regular_file(target.path) && fs::file_size(target.path) > 0; },
                                               testsupport::kStartWaitMs))
                << quarry.errors();
            continue;
        }
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return refusalsSaid(quarry.errors(), target.path.filename().string(), target.what) > 0; },
            testsupport::kStartWaitMs))
            << quarry.errors() << quarry.logTail();
        // Read while the script sleeps after the name.
        testsupport::XTestDriver::pause(1000);
        const int lines = messageLines();
        expectRefused(target.path, target.before, target.what, quarry.errors(), lines);
    }
    EXPECT_EQ(quarry.log().find("wish to overwrite"), std::string::npos) << quarry.logTail();
    quarry.stop();
}

// The typed roads, each with a pipe, a device and a folder at the name typed, then a new name:
// what is no file is refused before any overwrite question, said once, and stays; the new
// name is written.
TEST_F(UnwritableNames, TypedNamesLeaveWhatIsNoFileAndSayItBeforeAnyQuestion) {
    const fs::path folder = caseFolder("typed");
    std::ofstream(folder / "notes.sann") << "rgbcolor 255 0 0\ncircle 50 50 10\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(folder, kGeometry, "-v 'outputformat 1' 'model.faces notes.sann'"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.errors();
    const std::vector<TypedRoad> roads = typedRoads();
    int index = 0;
    for (const TypedRoad& road : roads) {
        for (Planted kind : kEveryKind) {
            SCOPED_TRACE(std::string(road.name) + ", " + kindName(kind));
            const std::string typed = "t" + std::to_string(index++);
            const fs::path target = folder / (typed + road.extension);
            const std::string what = plant(target, kind);
            const Node before = nodeAt(target);
            ASSERT_TRUE(typeAtRoad(quarry, road, typed));
            if (kind == Planted::Nothing) {
                if (road.saved != nullptr) {
                    EXPECT_TRUE(quarry.waitForLog(road.saved, testsupport::kStepWaitMs)) << quarry.logTail();
                }
                EXPECT_TRUE(testsupport::waitUntil([&] { return fs::is_regular_file(target); }, testsupport::kStepWaitMs));
                continue;
            }
            ASSERT_TRUE(testsupport::waitUntil([&] { return refusalsSaid(quarry.errors(), typed, what) > 0; },
                                               testsupport::kStepWaitMs))
                << quarry.errors() << quarry.logTail();
            testsupport::XTestDriver::pause(800);
            expectRefused(target, before, what, quarry.errors(), messageLines(), target.filename().string());
        }
    }
    EXPECT_EQ(quarry.log().find("wish to overwrite"), std::string::npos) << "a refused name was asked about";
    quarry.stop();
}

// The user's own link to no file yet, and a loop of links: -vo and " Save vue" write the file
// the link points to (the link stays a link to it), CAPTURE's VRML scene is saved without a
// word against the name, and a loop is refused on each road as a loop of links, before any
// question; a link to a file in a folder that is not there is refused as a link whose
// target cannot be made.
TEST_F(UnwritableNames, ALinkToNoFileYetIsJudgedByThatFileAndALoopIsSaidAsOne) {
    const bool gzip = testsupport::onPath("gzip");
    const std::string scene = gzip ? ".wrl.gz" : ".wrl";
    // -vo, through the link and into the loop.
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "-vo into a loop" : "-vo through a link to no file yet");
        const fs::path folder = caseFolder(loop ? "vo-loop" : "vo-dangling");
        if (loop) {
            fs::create_symlink("loopb.vue", folder / "loopa.vue");
            fs::create_symlink("loopa.vue", folder / "loopb.vue");
        } else {
            fs::create_symlink("nowhere.vue", folder / "dang.vue");
        }
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(folder, kGeometry, loop ? "model.faces -vo loopa.vue" : "model.faces -vo dang.vue"));
        ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.errors();
        if (loop) {
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return refusalsSaid(quarry.errors(), "loopa.vue", "a loop of links") > 0; }, testsupport::kStepWaitMs))
                << quarry.errors();
            testsupport::XTestDriver::pause(1000);
            const int lines = messageLines();
            keyOverModel("Left");
            testsupport::XTestDriver::pause(1200);
            quarry.stop();
            EXPECT_EQ(refusalsSaid(quarry.errors(), "loopa.vue", "a loop of links"), 1) << quarry.errors();
            EXPECT_GE(lines, 3);
            EXPECT_TRUE(fs::is_symlink(folder / "loopa.vue"));
            EXPECT_TRUE(fs::is_symlink(folder / "loopb.vue"));
        } else {
            EXPECT_TRUE(testsupport::waitUntil(
                [&] { return readAll(folder / "nowhere.vue").find("#winysize") != std::string::npos; },
                testsupport::kStepWaitMs))
                << quarry.errors();
            quarry.stop();
            EXPECT_TRUE(fs::is_symlink(folder / "dang.vue")) << "the link stays a link";
            EXPECT_EQ(quarry.errors().find("permission"), std::string::npos) << quarry.errors();
        }
    }
    // " Save vue" and CAPTURE's VRML scene, typed.
    const fs::path folder = caseFolder("typed-links");
    fs::create_symlink("nowhere.vue", folder / "dang.vue");
    fs::create_symlink("nowhere" + scene, folder / ("dang" + scene));
    // A link to a file in a folder that is not there: that file cannot be made.
    fs::create_symlink("missing/elsewhere.vue", folder / "far.vue");
    for (const std::string& extension : {std::string(".vue"), scene}) {
        fs::create_symlink("loopb" + extension, folder / ("loopa" + extension));
        fs::create_symlink("loopa" + extension, folder / ("loopb" + extension));
    }
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(folder, kGeometry, "model.faces"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.errors();
    const std::function<void()> saveView = [&] { keyOverModel("w"); };
    const std::function<void()> saveScene = [&] {
        keyOverModel("7");
        testsupport::XTestDriver::pause(700);
        clickMenu(55 - 17, 247 - 10);
    };
    struct Case {
        const char* what;
        const std::function<void()>& ask;
        const char* question;
        const char* typed;
        std::string extension;
        const char* saved;  // null: refused as a loop of links
    };
    const Case cases[] = {
        {"a view through a link to no file yet", saveView, "Please enter .vue file name", "dang", ".vue",
         "Current view saved to"},
        {"a view into a loop", saveView, "Please enter .vue file name", "loopa", ".vue", nullptr},
        {"a scene through a link to no file yet", saveScene, "Please enter VRML", "dang", scene, "VRML saved to"},
        {"a scene into a loop", saveScene, "Please enter VRML", "loopa", scene, nullptr},
        {"a view through a link to a file that cannot be made", saveView, "Please enter .vue file name", "far", ".vue",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int asked = quarry.logCount(c.question);
        const int saved = c.saved != nullptr ? quarry.logCount(c.saved) : 0;
        c.ask();
        ASSERT_TRUE(testsupport::waitUntil([&] { return quarry.logCount(c.question) > asked; }, testsupport::kStepWaitMs))
            << quarry.logTail();
        testsupport::typeText(user_, std::string(c.typed) + "\r");
        const std::string name = c.typed + c.extension;
        if (c.saved != nullptr) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return quarry.logCount(c.saved) > saved; }, testsupport::kStepWaitMs))
                << quarry.logTail();
            continue;
        }
        if (std::string(c.typed) == "far") {
            // The true reason: the file the link points to cannot be made.
            const std::string said = "quarry: Error: \"far.vue\" is a link whose target \"elsewhere.vue\" cannot be made.\n";
            ASSERT_TRUE(testsupport::waitUntil([&] { return quarry.errors().find(said) != std::string::npos; },
                                               testsupport::kStepWaitMs))
                << quarry.errors();
            testsupport::XTestDriver::pause(800);
            EXPECT_GE(messageLines(), 3);
            EXPECT_TRUE(fs::is_symlink(folder / name));
            continue;
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return refusalsSaid(quarry.errors(), name, "a loop of links") > 0; },
                                           testsupport::kStepWaitMs))
            << quarry.errors();
        testsupport::XTestDriver::pause(800);
        EXPECT_GE(messageLines(), 3);
        EXPECT_EQ(refusalsSaid(quarry.errors(), name, "a loop of links"), 1) << quarry.errors();
        EXPECT_TRUE(fs::is_symlink(folder / name));
    }
    quarry.stop();
    EXPECT_EQ(quarry.log().find("wish to overwrite"), std::string::npos) << quarry.logTail();
    EXPECT_EQ(quarry.log().find("does not have write"), std::string::npos) << quarry.logTail();
    // The view went to the file the link points to, and the link stays; the scene stands at
    // its name, as every scene does (a link there is itself replaced).
    EXPECT_TRUE(fs::is_symlink(folder / "dang.vue"));
    EXPECT_NE(readAll(folder / "nowhere.vue").find("#winysize"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / ("dang" + scene))));
    EXPECT_GT(fs::file_size(folder / ("dang" + scene)), 0u);
}

// Ctrl+F8 saves the screen annotation under a typed name: another user's file in a sticky
// folder (which only its owner may replace) is refused before the overwrite question, said
// with the reason, and stays; the user's own file in the same folder is asked about, and a
// yes saves it.
TEST_F(UnwritableNames, TheScreenAnnotationsSaveRefusesAnotherUsersFileBeforeTheQuestion) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const fs::path folder = caseFolder("sann");
    std::ofstream(folder / "notes.sann") << "rgbcolor 255 0 0\ncircle 50 50 10\n";
    fs::create_directory(folder / "shared");
    fs::permissions(folder / "shared", static_cast<fs::perms>(01777));
    const std::string old = "rgbcolor 0 0 255\nline 1 1 9 9\n";
    for (const char* name : {"theirs.sann", "mine.sann"}) std::ofstream(folder / "shared" / name) << old;
    ASSERT_EQ(::chown((folder / "shared" / "theirs.sann").c_str(), 65534, 65534), 0);
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(folder, kGeometry, "'model.faces notes.sann'"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.errors();
    const char* const kQuestion = "Please enter .sann file name";
    for (const char* typed : {"shared/theirs", "shared/mine"}) {
        SCOPED_TRACE(typed);
        const int asked = quarry.logCount(kQuestion);
        keyOverModel("F8", "Control_L");
        ASSERT_TRUE(testsupport::waitUntil([&] { return quarry.logCount(kQuestion) > asked; }, testsupport::kStepWaitMs))
            << quarry.logTail();
        testsupport::typeText(user_, std::string(typed) + "\r");
        if (std::string(typed) == "shared/mine") {
            ASSERT_TRUE(quarry.waitForLog("wish to overwrite", testsupport::kStepWaitMs)) << quarry.logTail();
            testsupport::XTestDriver::pause(300);
            testsupport::typeText(user_, "y\r");
            EXPECT_TRUE(quarry.waitForLog("Saved\n\"mine.sann\"", testsupport::kStepWaitMs)) << quarry.logTail();
            continue;
        }
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return quarry.errors().find("\"theirs.sann\" is another user's file") != std::string::npos; },
            testsupport::kStepWaitMs))
            << quarry.errors() << quarry.logTail();
        testsupport::XTestDriver::pause(800);
        EXPECT_GE(messageLines(), 3) << "the refusal in the status box";
        EXPECT_EQ(quarry.log().find("wish to overwrite"), std::string::npos) << "asked before the refusal";
    }
    quarry.stop();
    EXPECT_EQ(readAll(folder / "shared" / "theirs.sann"), old) << "another user's file was written";
    EXPECT_NE(readAll(folder / "shared" / "mine.sann"), old) << "the user's own file was not saved";
    EXPECT_NE(readAll(folder / "shared" / "mine.sann").find("circle"), std::string::npos);
}

namespace {

// A folder part that is not there, and a file taken for a folder, as the refusal says them.
struct MissingFolder {
    const char* folder;  // the folder part typed
    const char* said;    // what standard error says of it
    const char* reason;  // the same after a file's name
};
const MissingFolder kMissingFolders[] = {
    {"typo", "Error: Directory \"typo\" does not exist.", "typo/fields.txt: Directory \"typo\" does not exist"},
    {"model.faces", "Error: \"model.faces\" is not a directory.",
     "model.faces/fields.txt: \"model.faces\" is not a directory"},
};

}  // namespace

// A name whose folder is not there, or is a file: refused with that reason, said once on
// standard error and in the status box, by -vo, -hd and every typed road; the file of the
// same name in the current folder stays as it was (it is never taken for the folder named).
TEST_F(UnwritableNames, AFolderThatIsNotThereOrIsAFileIsSaidOnEveryRoad) {
    const std::string precious = "precious\n";
    int index = 0;
    for (const MissingFolder& missing : kMissingFolders) {
        SCOPED_TRACE(missing.folder);
        // -vo: said at the start, nothing written at any redraw.
        {
            const fs::path folder = caseFolder("vo-folder-" + std::to_string(index));
            std::ofstream(folder / "out.vue") << precious;
            testsupport::QuarryProcess quarry;
            ASSERT_TRUE(quarry.start(folder, kGeometry, "model.faces -vo " + std::string(missing.folder) + "/out.vue"));
            ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.errors();
            ASSERT_TRUE(testsupport::waitUntil([&] { return linesSaying(quarry.errors(), missing.said) > 0; },
                                               testsupport::kStepWaitMs))
                << quarry.errors();
            const int lines = linesThenTwoMoreFrames(quarry);
            EXPECT_GE(lines, 2) << "the refusal in the status box";
            EXPECT_EQ(linesSaying(quarry.errors(), missing.said), 1) << quarry.errors();
            EXPECT_EQ(readAll(folder / "out.vue"), precious) << "the current folder's file was written";
        }
        // -hd: the run's only job, so it ends with status 1.
        {
            const fs::path folder = caseFolder("hd-folder-" + std::to_string(index));
            std::ofstream(folder / "fields.txt") << precious;
            testsupport::QuarryProcess quarry;
            ASSERT_TRUE(quarry.start(folder, "", "-hd " + std::string(missing.folder) + "/fields.txt"));
            EXPECT_EQ(quarry.waitForEnd(testsupport::kStepWaitMs), 1) << quarry.errors();
            EXPECT_EQ(linesSaying(quarry.errors(), missing.reason), 1) << quarry.errors();
            EXPECT_EQ(readAll(folder / "fields.txt"), precious);
        }
        ++index;
    }
    // The typed roads, each into both folders; then the ordinary name, written.
    const fs::path folder = caseFolder("typed-folder");
    std::ofstream(folder / "notes.sann") << "rgbcolor 255 0 0\ncircle 50 50 10\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(folder, kGeometry, "-v 'outputformat 1' 'model.faces notes.sann'"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.errors();
    index = 0;
    for (const TypedRoad& road : typedRoads()) {
        for (const MissingFolder& missing : kMissingFolders) {
            SCOPED_TRACE(std::string(road.name) + " into " + missing.folder);
            const std::string typed = "f" + std::to_string(index++);
            const fs::path beside = folder / (typed + road.extension);
            std::ofstream(beside) << precious;
            const int said = linesSaying(quarry.errors(), missing.said);
            ASSERT_TRUE(typeAtRoad(quarry, road, std::string(missing.folder) + "/" + typed));
            ASSERT_TRUE(testsupport::waitUntil([&] { return linesSaying(quarry.errors(), missing.said) > said; },
                                               testsupport::kStepWaitMs))
                << quarry.errors() << quarry.logTail();
            testsupport::XTestDriver::pause(800);
            EXPECT_GE(messageLines(), 2) << "the refusal in the status box";
            EXPECT_EQ(linesSaying(quarry.errors(), missing.said), said + 1) << "said once:\n" << quarry.errors();
            EXPECT_EQ(readAll(beside), precious) << "the current folder's file was written";
        }
        if (road.saved == nullptr) continue;
        const std::string typed = "ordinary" + std::to_string(index);
        fs::create_directory(folder / "sub");
        ASSERT_TRUE(typeAtRoad(quarry, road, "sub/" + typed));
        EXPECT_TRUE(quarry.waitForLog(road.saved, testsupport::kStepWaitMs)) << quarry.logTail();
        EXPECT_TRUE(testsupport::waitUntil([&] { return fs::is_regular_file(folder / "sub" / (typed + road.extension)); },
                                           testsupport::kStepWaitMs));
    }
    EXPECT_FALSE(fs::exists(folder / "typo"));
    EXPECT_EQ(quarry.log().find("wish to overwrite"), std::string::npos) << "a refused name was asked about";
    quarry.stop();
}

// A name as long as the file system takes (250 bytes here) is written by -vo, -hd and every
// typed road: the temporary name beside it fits whatever the target's length. A name one byte
// longer than it takes is refused with the system's reason.
TEST_F(UnwritableNames, ANameOfTwoHundredAndFiftyBytesIsWrittenOnEveryRoad) {
    constexpr size_t kLength = 250;
    const auto nameOf = [](char letter, const std::string& extension) {
        return std::string(kLength - extension.size(), letter) + extension;
    };
    {
        const fs::path folder = caseFolder("long-vo");
        const std::string name = nameOf('v', ".vue");
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(folder, kGeometry, "model.faces -vo " + name));
        EXPECT_TRUE(testsupport::waitUntil([&] { return readAll(folder / name).find("#winysize") != std::string::npos; },
                                           testsupport::kStartWaitMs))
            << quarry.errors();
        quarry.stop();
        EXPECT_EQ(quarry.errors().find("nothing written"), std::string::npos) << quarry.errors();
    }
    {
        const fs::path folder = caseFolder("long-hd");
        const std::string name = nameOf('h', ".txt");
        testsupport::QuarryProcess quarry;
        ASSERT_TRUE(quarry.start(folder, "", "-hd " + name));
        EXPECT_EQ(quarry.waitForEnd(testsupport::kStepWaitMs), 0) << quarry.errors();
        EXPECT_FALSE(readAll(folder / name).empty());
    }
    const fs::path folder = caseFolder("long-typed");
    std::ofstream(folder / "notes.sann") << "rgbcolor 255 0 0\ncircle 50 50 10\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(folder, kGeometry, "-v 'outputformat 1' 'model.faces notes.sann'"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.errors();
    char letter = 'a';
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    for (const TypedRoad& road : typedRoads()) {
        SCOPED_TRACE(road.name);
        // First a name longer than the file system takes: refused with the system's reason,
        // not a permission.
        const std::string tooLong(static_cast<size_t>(limit) + 1 - std::strlen(road.extension), letter);
        const int refused = linesSaying(quarry.errors(), "cannot be written: File name too long.");
        ASSERT_TRUE(typeAtRoad(quarry, road, tooLong));
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return linesSaying(quarry.errors(), "cannot be written: File name too long.") > refused; },
            testsupport::kStepWaitMs))
            << quarry.errors();
        testsupport::XTestDriver::pause(300);
        const std::string name = nameOf(letter++, road.extension);
        ASSERT_TRUE(typeAtRoad(quarry, road, name.substr(0, kLength - std::strlen(road.extension))));
        if (road.saved != nullptr) {
            EXPECT_TRUE(quarry.waitForLog(road.saved, testsupport::kStepWaitMs)) << quarry.logTail();
        }
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return fs::is_regular_file(folder / name) && (road.saved == nullptr || fs::file_size(folder / name) > 0); },
            testsupport::kStepWaitMs))
            << quarry.errors() << quarry.logTail();
    }
    quarry.stop();
    EXPECT_EQ(quarry.errors().find("does not have write"), std::string::npos) << quarry.errors();
}

// In a folder the user may not write (another user's), a new name is refused by the folder:
// the folder is said, not a permission of a file that is not there. The program runs as an
// ordinary user; the folder is root's.
TEST_F(UnwritableNames, AFolderTheUserMayNotWriteIsNamedOnEveryTypedRoad) {
    if (geteuid() != 0) GTEST_SKIP() << "running the program as another user needs root";
    const fs::path folder = caseFolder("rodir");
    std::ofstream(folder / "notes.sann") << "rgbcolor 255 0 0\ncircle 50 50 10\n";
    fs::create_directories(folder / "tmp");
    fs::create_directory(folder / "ro");
    fs::permissions(folder / "ro", static_cast<fs::perms>(0755));
    for (const fs::path& path : {folder, folder / "tmp", folder / "model.faces", folder / "notes.sann"})
        ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    testsupport::QuarryProcess quarry;
    quarry.setLauncher("setpriv --reuid=65534 --regid=65534 --clear-groups");
    const std::string home = testsupport::quoted(folder.string());
    ASSERT_TRUE(quarry.start(folder,
                             std::string(kGeometry) + " HOME=" + home + " XDG_RUNTIME_DIR=" + home + " SV_TMPDIR=" +
                                 testsupport::quoted((folder / "tmp").string()) + " PATH=/usr/bin:/bin",
                             "-v 'outputformat 1' 'model.faces notes.sann'"));
    ASSERT_TRUE(quarry.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry.errors();
    const std::string said = "Error: Directory \"ro\" does not have write permission.";
    int index = 0;
    for (const TypedRoad& road : typedRoads()) {
        SCOPED_TRACE(road.name);
        const int before = linesSaying(quarry.errors(), said);
        ASSERT_TRUE(typeAtRoad(quarry, road, "ro/t" + std::to_string(index++) + "-rodir"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return linesSaying(quarry.errors(), said) > before; },
                                           testsupport::kStepWaitMs))
            << quarry.errors() << quarry.logTail();
        testsupport::XTestDriver::pause(800);
        EXPECT_GE(messageLines(), 3) << "the refusal in the status box";
        EXPECT_EQ(linesSaying(quarry.errors(), said), before + 1) << quarry.errors();
    }
    quarry.stop();
    EXPECT_EQ(quarry.errors().find("-rodir.rgb\" does not have write"), std::string::npos) << quarry.errors();
    EXPECT_TRUE(fs::is_empty(folder / "ro"));
}
