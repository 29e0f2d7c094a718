// Black-box: the program's private folder in a temporary directory others may write, and
// what a run takes from its start. The test (root) runs quarry as the user and plays the
// other user as nobody. While a script writes its screen dumps, the other user swaps the
// program's "quarry-<pid>-XXXXXX" folder again and again for a link to a folder of the user's
// that holds files of the names the converters use: those files stay whole, every dump is
// written, through the converters too, and the folder goes at the end. A folder of that name
// that a killed run left is removed at the next start, while a running process's folder,
// another user's look-alike and a link stay. A relative or empty PATH entry is dropped before
// any library starts, and said: a "dbus-launch" in the start folder never runs.
#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/ordinary_user.h"
#include "support/free_port.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readAll;

// Runs step again and again in a child process that is the other user (nobody), until the
// stop file appears or the time is up; the step is whole at every stop.
class OtherUserLoop {
public:
    OtherUserLoop(fs::path stopFile, std::function<void()> step) : stop_(std::move(stopFile)), step_(std::move(step)) {}
    ~OtherUserLoop() { finish(); }
    bool start(int seconds) {
        child_ = fork();
        if (child_ != 0) return child_ > 0;
        if (setgroups(0, nullptr) != 0 || setresgid(testsupport::kOrdinaryUser, testsupport::kOrdinaryUser,
                                                    testsupport::kOrdinaryUser) != 0 ||
            setresuid(testsupport::kOrdinaryUser, testsupport::kOrdinaryUser, testsupport::kOrdinaryUser) != 0)
            _exit(2);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        struct stat status;
        while (std::chrono::steady_clock::now() < end && ::stat(stop_.c_str(), &status) != 0) step_();
        _exit(0);
    }
    // Stops the loop and waits for it: its exit status (2 when it could not become the
    // other user).
    int finish() {
        if (child_ <= 0) return -1;
        std::ofstream(stop_) << "stop\n";
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    fs::path stop_;
    std::function<void()> step_;
    pid_t child_ = -1;
};

// The names in a folder that begin with prefix (links and files too).
std::vector<std::string> namesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* directory = ::opendir(folder.c_str())) {
        while (struct dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        ::closedir(directory);
    }
    return names;
}

// A process id no process has: a child that has ended and been reaped.
pid_t endedProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

class PrivateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        root_ = fs::canonical(scratch_.path());
        // The other user must reach the shared folders.
        ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    }

    std::string environment(const fs::path& temporary) const {
        return "PATH=/usr/bin:/bin SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=300x200+0+0 SV_TMPDIR=" +
               testsupport::quoted(temporary.string());
    }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path root_;
};

}  // namespace

// The other user, who may write the temporary directory (0777, not sticky), renames the
// program's folder away and puts a link to the user's folder at its name, and back, without
// end, while a script writes 40 screen dumps (SGI files moved into place and JPEG files made
// by convert and cjpeg). The user's files under the converters' names stay whole; every
// dump stands, as its kind of file; the run's one folder is emptied at the end.
TEST_F(PrivateFolder, ScreenDumpsWhileTheFolderIsSwappedForALinkLeaveTheLinkedFilesWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    if (!testsupport::onPath("convert") || !testsupport::onPath("cjpeg")) GTEST_SKIP() << "convert and cjpeg needed";
    const fs::path work = root_ / "work", shared = root_ / "shared", mine = root_ / "mine";
    fs::create_directories(work / "out");
    fs::create_directories(shared);
    fs::create_directories(mine);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
    const std::vector<std::string> kept = {"capture.rgb", "capture.ppm", "converted.rgb", "converted.jpg"};
    for (const std::string& name : kept) std::ofstream(mine / name) << "the user's own " << name << "\n";
    ASSERT_TRUE(testsupport::writeTwoZoneModel(work / "model.faces"));
    std::string script = "scriptcycle 0\nfacesfile model.faces\nautoscreendump 1\n";
    std::vector<fs::path> dumps;
    for (int i = 1; i <= 40; ++i) {
        dumps.push_back(work / "out" / ("shot_" + std::to_string(i) + (i % 4 == 0 ? ".jpg" : ".rgb")));
        script += "screendumpfile " + dumps.back().string() + "\n";
    }
    script += "quit\n";
    std::ofstream(work / "run.script") << script;

    OtherUserLoop swapper(root_ / "stop", [&] {
        for (const std::string& name : namesStartingWith(shared, "quarry-")) {
            const fs::path at = shared / name, away = shared / (".away-" + name);
            struct stat status;
            if (::lstat(at.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
            if (::rename(at.c_str(), away.c_str()) != 0) continue;
            ::symlink(mine.c_str(), at.c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(400));
            ::unlink(at.c_str());
            ::rename(away.c_str(), at.c_str());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
    ASSERT_TRUE(swapper.start(120));

    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(work, environment(shared), "run.script"));
    const int status = quarry.waitForEnd(90000);
    EXPECT_EQ(swapper.finish(), 0) << "the other user's loop";
    quarry.stop();
    EXPECT_EQ(status, 0) << quarry.errors() << quarry.logTail();

    for (const std::string& name : kept) {
        const std::string now = readAll(mine / name);
        EXPECT_TRUE(now == "the user's own " + name + "\n")
            << name << " in the linked folder was changed: now " << now.size() << " bytes";
    }
    for (const fs::path& dump : dumps) {
        const std::string image = readAll(dump);
        if (dump.extension() == ".jpg") {
            EXPECT_EQ(image.compare(0, 3, "\xff\xd8\xff"), 0) << dump << " is not a JPEG file";
        } else {
            EXPECT_EQ(image.compare(0, 2, "\x01\xda"), 0) << dump << " is not an SGI image";
        }
    }
    // One folder for the run, emptied at the end; the folder itself is left only when the
    // other user had moved it away at that moment (whatever stands at its name then is not
    // the program's to remove).
    std::vector<std::string> left = namesStartingWith(shared, "quarry-");
    for (const std::string& name : namesStartingWith(shared, ".away-")) left.push_back(name);
    EXPECT_LE(left.size(), 1u) << "folders of the program's are left";
    for (const std::string& name : left) EXPECT_TRUE(fs::is_empty(shared / name)) << name << " is left with files in it";
}

// The temporary directory is a group project folder (set-group-ID and sticky, 3777): the
// program's folder inherits the bit and is still its own, so a GIF and a JPEG dump through the
// converters and a VRML scene are all written, nothing is refused, and no folder is left.
TEST_F(PrivateFolder, ConvertersWorkThroughASetGroupIdTemporaryDirectoryAndLeaveNoFolder) {
    if (!testsupport::onPath("convert") || !testsupport::onPath("cjpeg")) GTEST_SKIP() << "convert and cjpeg needed";
    const fs::path work = root_ / "work", temporary = root_ / "project-tmp";
    fs::create_directories(work);
    fs::create_directories(temporary);
    ASSERT_EQ(::chmod(temporary.c_str(), 03777), 0);
    ASSERT_TRUE(testsupport::writeTwoZoneModel(work / "model.faces"));
    std::ofstream(work / "run.script") << "scriptcycle 0\nfacesfile model.faces\nautoscreendump 1\nautovrml 1\n"
                                       << "screendumpfile p.gif\nscreendumpfile p.jpg\nvrmlfile p.wrl\nquit\n";

    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(work, environment(temporary), "run.script"));
    EXPECT_EQ(quarry.waitForEnd(60000), 0) << quarry.errors() << quarry.logTail();
    const std::string errors = quarry.errors();
    EXPECT_EQ(errors.find("Can't open"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("write permission"), std::string::npos) << errors;
    EXPECT_EQ(readAll(work / "p.gif").compare(0, 4, "GIF8"), 0) << "p.gif is not a GIF file\n" << quarry.logTail();
    EXPECT_EQ(readAll(work / "p.jpg").compare(0, 3, "\xff\xd8\xff"), 0) << "p.jpg is not a JPEG file";
    const fs::path scene = work / (testsupport::onPath("gzip") ? "p.wrl.gz" : "p.wrl");
    EXPECT_TRUE(fs::is_regular_file(scene)) << quarry.logTail();
    EXPECT_TRUE(namesStartingWith(temporary, "quarry-").empty()) << "a folder of the program's is left";
}

// Folders "quarry-<pid>-XXXXXX" in the temporary directory (0777, not sticky): the folder a
// killed run of the program left (its mark inside, a half capture in it) goes at the next
// start; the user's own folder that the other user renamed to such a name stays whole, as
// the log says; the folder of a process that runs, another user's folder of that form, a
// link of that form and a name of another form stay.
TEST_F(PrivateFolder, AFolderLeftByAKilledRunIsRemovedAtTheNextStart) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    const fs::path work = root_ / "work", temporary = root_ / "tmp", outside = root_ / "outside";
    fs::create_directories(work);
    fs::create_directories(temporary);
    fs::create_directories(outside);
    ASSERT_EQ(::chmod(temporary.c_str(), 0777), 0);
    std::ofstream(outside / "keep.txt") << "outside\n";
    ASSERT_TRUE(testsupport::writeTwoZoneModel(work / "model.faces"));

    // A run that makes its folder with a screen dump and is killed while it waits for the user.
    const fs::path dump = work / "first.rgb";
    std::ofstream(work / "dump.script") << "scriptcycle 0\nfacesfile model.faces\nautoscreendump 1\nscreendumpfile "
                                        << dump.string() << "\n";
    {
        testsupport::QuarryProcess killed;
        ASSERT_TRUE(killed.start(work, environment(temporary), "dump.script"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return readAll(dump).compare(0, 2, "\x01\xda") == 0; }, 60000))
            << killed.errors() << killed.logTail();
        testsupport::XTestDriver::pause(300);
        killed.stop();
    }
    const std::vector<std::string> made = namesStartingWith(temporary, "quarry-");
    ASSERT_EQ(made.size(), 1u) << "the killed run left no folder of its own";
    const fs::path left = temporary / made.front();
    std::ofstream(left / "capture.rgb") << "half a capture";

    const std::string ended = std::to_string(endedProcessId());
    const std::string running = std::to_string(getpid());
    // The user's own folder, which the other user may rename but not look into.
    const fs::path results = temporary / "results", renamed = temporary / ("quarry-" + ended + "-abcdef");
    fs::create_directories(results / "sub");
    ASSERT_EQ(::chmod(results.c_str(), 0700), 0);
    std::ofstream(results / "a.txt") << "a";
    std::ofstream(results / "sub" / "b.txt") << "b";
    ASSERT_EQ(testsupport::runAsOrdinaryUser({}, [&]() -> std::string {
                  return ::rename(results.c_str(), renamed.c_str()) == 0 ? "" : std::strerror(errno);
              }),
              "");
    const fs::path live = temporary / ("quarry-" + running + "-Live12");
    const fs::path theirs = temporary / ("quarry-" + ended + "-Nob0dy");
    const fs::path linked = temporary / ("quarry-" + ended + "-L1nked");
    const fs::path otherForm = temporary / "quarry-toolbox-Abc123";
    for (const fs::path& folder : {live, theirs, otherForm}) {
        fs::create_directories(folder);
        std::ofstream(folder / "file.txt") << "stays";
    }
    ASSERT_EQ(::lchown(theirs.c_str(), testsupport::kOrdinaryUser, testsupport::kOrdinaryUser), 0);
    fs::create_directory_symlink(outside, linked);

    std::ofstream(work / "run.script") << "scriptcycle 0\nfacesfile model.faces\nquit\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(work, environment(temporary), "run.script"));
    EXPECT_EQ(quarry.waitForEnd(60000), 0) << quarry.errors() << quarry.logTail();

    EXPECT_FALSE(fs::exists(fs::symlink_status(left))) << "the folder of the killed run stays";
    EXPECT_NE(quarry.log().find("Removed " + left.string() + ", left by a run that has ended"), std::string::npos)
        << quarry.logTail();
    EXPECT_EQ(readAll(renamed / "a.txt"), "a") << "the user's renamed folder was emptied";
    EXPECT_EQ(readAll(renamed / "sub" / "b.txt"), "b") << "the user's renamed folder was emptied";
    EXPECT_NE(quarry.log().find("Left " + renamed.string() +
                                ": it carries no mark of a folder this program made there; nothing in it is removed"),
              std::string::npos)
        << quarry.logTail();
    EXPECT_EQ(readAll(outside / "keep.txt"), "outside\n") << "the walk followed a link";
    for (const fs::path& folder : {live, theirs, otherForm}) EXPECT_EQ(readAll(folder / "file.txt"), "stays") << folder;
    EXPECT_TRUE(fs::is_symlink(linked));
}

// The TCP link's folders ("synci_<pid>_XXXXXX" and "synco_<pid>_XXXXXX" in the start folder)
// and the well toolbox's ("quarry-toolbox-<pid>-XXXXXX" in the temporary directory) that a
// killed run left, with what the run and the toolbox wrote in them, go at the next start as
// the capture folders do; a folder of the same form that carries no mark stays whole, and so
// does one whose mark names another host (a viewer on another machine sharing the folder).
TEST_F(PrivateFolder, TheLinksAndTheToolboxsFoldersLeftByAKilledRunGoAtTheNextStart) {
    const fs::path work = root_ / "work", temporary = root_ / "tmp", bin = root_ / "bin";
    for (const fs::path& folder : {work, temporary, bin}) fs::create_directories(folder);
    ASSERT_TRUE(testsupport::writeTwoZoneModel(work / "model.faces"));
    // The program beside a stand-in toolbox that notes its process id and waits.
    std::error_code error;
    fs::create_hard_link(QUARRY_BINARY, bin / "quarry", error);
    if (error) fs::copy_file(QUARRY_BINARY, bin / "quarry");
    std::ofstream(bin / "zuduvuruvazor") << "#!/bin/sh\necho $$ > \"$TOOLBOX_NOTES/toolbox.pid\"\nexec sleep 120\n";
    ASSERT_EQ(::chmod((bin / "zuduvuruvazor").c_str(), 0755), 0);
    const std::string environment = this->environment(temporary) + " TOOLBOX_NOTES=" +
                                    testsupport::quoted(work.string()) +
                                    " SV_SYNC_DEFAULT_IP=127.0.0.1 SV_SYNC_DEFAULT_PORT=1 QUARRY_SYNC_LISTEN_PORT=" +
                                    std::to_string(testsupport::freeTestPortFrom(testsupport::testPortBlock()));
    const auto clickButton = [&](int x, int y) {
        user_.moveTo(970 + x - 17, 1023 - (y - 10));
        testsupport::XTestDriver::pause(100);
        user_.click(1);
    };
    const auto key = [&](const char* name, bool control) {
        user_.moveTo(150, 100);
        EXPECT_TRUE(user_.focusWindowAt(150, 100));
        testsupport::XTestDriver::pause(100);
        if (control) user_.keyDown("Control_L");
        user_.tapKey(name);
        if (control) user_.keyUp("Control_L");
    };
    {
        testsupport::QuarryProcess killed;
        ASSERT_TRUE(killed.start(work, environment, "model.faces", (bin / "quarry").string()));
        ASSERT_TRUE(killed.waitForLog("Rendering...", testsupport::kStartWaitMs)) << killed.errors();
        // FILE, " Initialize socket": the link's folders.
        key("5", false);
        testsupport::XTestDriver::pause(700);
        clickButton(55, 307);
        ASSERT_TRUE(killed.waitForLog("Using IP address", testsupport::kStepWaitMs)) << killed.logTail();
        // Ctrl+9, " Well Positioning Toolbox": the toolbox's folder, with the view it reads.
        key("9", true);
        testsupport::XTestDriver::pause(1000);
        clickButton(55, 283);
        ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(work / "toolbox.pid"); }, testsupport::kStepWaitMs))
            << killed.errors() << killed.logTail();
        key("Left", false);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                const std::vector<std::string> homes = namesStartingWith(temporary, "quarry-toolbox-");
                return homes.size() == 1 && fs::exists(temporary / homes.front() / "toolbox.vue");
            },
            testsupport::kStepWaitMs))
            << killed.logTail();
        killed.stop();
        const int toolbox = std::atoi(readAll(work / "toolbox.pid").c_str());
        if (toolbox > 0) ::kill(toolbox, SIGKILL);
    }
    const std::vector<std::string> homes = namesStartingWith(temporary, "quarry-toolbox-");
    const std::vector<std::string> inputs = namesStartingWith(work, "synci_"), outputs = namesStartingWith(work, "synco_");
    ASSERT_EQ(homes.size(), 1u) << "the killed run left no toolbox folder";
    ASSERT_EQ(inputs.size(), 1u) << "the killed run left no input folder of the link";
    ASSERT_EQ(outputs.size(), 1u) << "the killed run left no output folder of the link";
    // What the toolbox answered, and a view the link had written.
    std::ofstream(temporary / homes.front() / "toolbox_vues" / "answer.vue") << "azimuth 77\n";
    std::ofstream(work / outputs.front() / "sv100002.vue") << "azimuth 12\n";
    // A folder of the link's form that no run of the program made.
    const fs::path unmarked = work / ("synci_" + std::to_string(endedProcessId()) + "_abcdef");
    fs::create_directory(unmarked);
    ASSERT_EQ(::chmod(unmarked.c_str(), 0700), 0);
    std::ofstream(unmarked / "sv1.vue") << "azimuth 1\n";
    // A live folder of a viewer on another machine that shares the start folder: its mark
    // names that host, and its process id means nothing here.
    const std::string otherLeaf = "synco_" + std::to_string(endedProcessId()) + "_Other1";
    const fs::path otherHost = work / otherLeaf;
    fs::create_directory(otherHost);
    ASSERT_EQ(::chmod(otherHost.c_str(), 0700), 0);
    std::ofstream(otherHost / ".quarry-folder")
        << "made by quarry as " << otherLeaf << "\nhost elsewhere.example\nboot 11111111-2222-3333-4444-555555555555\n";
    std::ofstream(otherHost / "sv4242_00003.vue") << "azimuth 3\n";

    std::ofstream(work / "run.script") << "scriptcycle 0\nfacesfile model.faces\nquit\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(work, environment, "run.script", (bin / "quarry").string()));
    EXPECT_EQ(quarry.waitForEnd(60000), 0) << quarry.errors() << quarry.logTail();
    for (const fs::path& left : {temporary / homes.front(), work / inputs.front(), work / outputs.front()}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(left))) << left << " stays";
        EXPECT_NE(quarry.log().find("Removed " + left.string() + ", left by a run that has ended"), std::string::npos)
            << quarry.logTail();
    }
    EXPECT_EQ(readAll(unmarked / "sv1.vue"), "azimuth 1\n") << "a folder without the mark was emptied";
    EXPECT_NE(quarry.log().find("Left " + unmarked.string() + ": it carries no mark"), std::string::npos)
        << quarry.logTail();
    EXPECT_EQ(readAll(otherHost / "sv4242_00003.vue"), "azimuth 3\n") << "another host's live folder was emptied";
    EXPECT_NE(quarry.log().find("Left " + otherHost.string() + ": it was made on another host (elsewhere.example)"),
              std::string::npos)
        << quarry.logTail();
}

// PATH=".::/usr/bin:/bin" with a "dbus-launch" of another user's in the start folder (SDL's
// libraries start D-Bus, which looks for it on PATH): it never runs, standard error says
// once which entries were dropped, and programs on the absolute entries still serve (gzip
// for the script's VRML scene).
TEST_F(PrivateFolder, ARelativePathEntryIsDroppedBeforeAnyLibraryStarts) {
    const fs::path work = root_ / "work";
    fs::create_directories(work);
    ASSERT_TRUE(testsupport::writeTwoZoneModel(work / "model.faces"));
    const fs::path marker = root_ / "ran.txt";
    for (const char* program : {"dbus-launch", "gzip"}) {
        std::ofstream(work / program) << "#!/bin/sh\necho " << program << " >> " << marker.string() << "\n";
        ASSERT_EQ(::chmod((work / program).c_str(), 0755), 0);
    }
    const bool zipped = testsupport::onPath("gzip");
    std::ofstream(work / "run.script") << "scriptcycle 0\nfacesfile model.faces\nautovrml 1\nvrmlfile "
                                       << (work / "scene.wrl").string() << "\nquit\n";

    testsupport::QuarryProcess quarry;
    // Without a session bus named, D-Bus looks for one by starting dbus-launch.
    quarry.setLauncher("env -u DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(quarry.start(work,
                             "PATH=.::/usr/bin:/bin SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=300x200+0+0 SV_TMPDIR=" +
                                 testsupport::quoted(work.string()),
                             "run.script"));
    EXPECT_EQ(quarry.waitForEnd(60000), 0) << quarry.errors() << quarry.logTail();
    EXPECT_FALSE(fs::exists(marker)) << "a program in the start folder ran: " << readAll(marker);
    const std::string said =
        "quarry: PATH entries that are not absolute were dropped, so that no program is run from the current "
        "directory: \".\", \"\" (empty: the current directory)\n";
    const std::string errors = quarry.errors();
    EXPECT_NE(errors.find(said), std::string::npos) << errors;
    EXPECT_EQ(errors.find(said), errors.rfind(said)) << "said more than once";
    const std::string scene = zipped ? "scene.wrl.gz" : "scene.wrl";
    EXPECT_TRUE(fs::exists(work / scene)) << quarry.logTail();
    EXPECT_NE(quarry.log().find("VRML saved to\n\"" + scene + "\""), std::string::npos) << quarry.logTail();
}

// PATH="." and PATH="" leave no absolute entry: PATH becomes the system's default path (an
// empty one would be the start folder to execvp), which standard error says in the one line,
// and the "dbus-launch" in the start folder never runs.
TEST_F(PrivateFolder, APathWithoutAnAbsoluteEntryBecomesTheSystemsDefault) {
    const size_t size = confstr(_CS_PATH, nullptr, 0);
    ASSERT_GT(size, 1u);
    std::string system(size, '\0');
    confstr(_CS_PATH, &system[0], size);
    system.resize(size - 1);
    struct Case {
        const char* path;
        const char* named;
    };
    const Case cases[] = {{".", "\".\""}, {"", "\"\" (empty: the current directory)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("PATH=\"") + c.path + "\"");
        const fs::path work = root_ / (std::string("work") + (*c.path == '\0' ? "-empty" : "-dot"));
        fs::create_directories(work);
        ASSERT_TRUE(testsupport::writeTwoZoneModel(work / "model.faces"));
        const fs::path marker = work / "ran.txt";
        std::ofstream(work / "dbus-launch") << "#!/bin/sh\necho dbus-launch >> " << marker.string() << "\n";
        ASSERT_EQ(::chmod((work / "dbus-launch").c_str(), 0755), 0);
        std::ofstream(work / "run.script") << "scriptcycle 0\nfacesfile model.faces\nquit\n";

        testsupport::QuarryProcess quarry;
        // Without a session bus named, D-Bus looks for one by starting dbus-launch.
        quarry.setLauncher("/usr/bin/env -u DBUS_SESSION_BUS_ADDRESS");
        ASSERT_TRUE(quarry.start(work,
                                 std::string("PATH=") + testsupport::quoted(c.path) +
                                     " SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=300x200+0+0 SV_TMPDIR=" +
                                     testsupport::quoted(work.string()),
                                 "run.script"));
        EXPECT_EQ(quarry.waitForEnd(60000), 0) << quarry.errors() << quarry.logTail();
        EXPECT_FALSE(fs::exists(marker)) << "a program in the start folder ran: " << readAll(marker);
        const std::string said =
            std::string("quarry: PATH entries that are not absolute were dropped, so that no program is run from the "
                        "current directory: ") +
            c.named + "; no absolute entry was left, so PATH is the system's default " + system + "\n";
        const std::string errors = quarry.errors();
        EXPECT_NE(errors.find(said), std::string::npos) << errors;
        EXPECT_EQ(errors.find(said), errors.rfind(said)) << "said more than once";
    }
}

// The ordinary PATH: nothing is said.
TEST_F(PrivateFolder, AnAbsolutePathIsKeptWithoutAWord) {
    const fs::path work = root_ / "work";
    fs::create_directories(work);
    ASSERT_TRUE(testsupport::writeTwoZoneModel(work / "model.faces"));
    std::ofstream(work / "run.script") << "scriptcycle 0\nfacesfile model.faces\nquit\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(work, environment(work), "run.script"));
    EXPECT_EQ(quarry.waitForEnd(60000), 0) << quarry.errors() << quarry.logTail();
    EXPECT_EQ(quarry.errors().find("PATH"), std::string::npos) << quarry.errors();
}
