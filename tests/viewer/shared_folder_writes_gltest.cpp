// Black-box: what another user plants in a folder the viewer writes into never decides what is
// written. A real quarry process runs in a start folder that everyone may write; another user
// ("nobody" when the test runs as root) plants links to the user's files, a pipe and a folder
// at the next temporary names of the -so folder and of -vo, and puts folders of its own, full
// of such names, in the place of the TCP link's output and input folders. After the redraws
// and the peer's view that write there, every file outside those folders is as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/net.h"
#include "support/free_port.h"
#include "support/ordinary_user.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// What the other user puts at a name.
enum class Planted { Link, Pipe, Folder };

struct Plant {
    fs::path at;
    Planted kind;
    fs::path target;  // of a link
};

// Plants each entry as another user; "" when all were made, else why not.
// Renames come first (from, to).
std::string plantAsAnotherUser(const std::vector<Plant>& plants,
                               const std::vector<std::pair<fs::path, fs::path>>& renames = {}) {
    return testsupport::runAsOrdinaryUser({}, [&]() -> std::string {
        for (const auto& [from, to] : renames) {
            if (::rename(from.c_str(), to.c_str()) != 0)
                return "cannot rename " + from.string() + ": " + std::strerror(errno);
        }
        for (const Plant& plant : plants) {
            int made = 0;
            switch (plant.kind) {
            case Planted::Link: made = ::symlink(plant.target.c_str(), plant.at.c_str()); break;
            case Planted::Pipe: made = ::mkfifo(plant.at.c_str(), 0666); break;
            case Planted::Folder: made = ::mkdir(plant.at.c_str(), 0777); break;
            }
            if (made != 0) return "cannot plant " + plant.at.string() + ": " + std::strerror(errno);
        }
        return std::string();
    });
}

// Which of the shared folders a case plants in.
enum class Folder { SyncOutput, ViewOutput, LinkOutput, LinkInput };

const char* folderName(Folder folder) {
    switch (folder) {
    case Folder::SyncOutput: return "-so folder";
    case Folder::ViewOutput: return "-vo";
    case Folder::LinkOutput: return "the link's output folder";
    case Folder::LinkInput: return "the link's input folder";
    }
    return "";
}

class SharedFolderWrites : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratch_.path().empty());
        root_ = fs::canonical(scratch_.path());
        start_ = root_ / "start";
    }
    void TearDown() override { endCase(); }

    // A fresh start folder for a case, with the user's files beside it.
    void prepare() {
        // The user's own files, outside every folder the viewer writes into.
        fs::create_directory(root_ / "keep");
        std::ofstream(root_ / "victim.txt") << "the user's own text\n";
        std::ofstream(root_ / "keep" / "precious.dat") << "1 2 3\n";
        fs::create_directory(start_);
        ASSERT_TRUE(testsupport::writeTwoZoneModel(start_ / "model.faces"));
        ::chmod(root_.c_str(), 0755);
        ::chmod((root_ / "keep").c_str(), 0755);
        // The start folder and the -so folder: everyone may write them (not sticky).
        ASSERT_EQ(::chmod(start_.c_str(), 0777), 0);
        fs::create_directory(start_ / "sx");
        ASSERT_EQ(::chmod((start_ / "sx").c_str(), 0777), 0);
        before_ = outsideFiles();
        ASSERT_EQ(before_.size(), 2u);
    }
    // The viewer and the test peer's connections ended, the start folder removed.
    void endCase() {
        quarry_.stop();
        for (int* s : {&client_, &peerListen_, &peerSender_}) {
            platformSocketClose(*s);
            *s = -1;
        }
        std::error_code ignored;
        fs::remove_all(start_, ignored);
    }

    // Every regular file outside the start folder, with its content.
    std::map<std::string, std::string> outsideFiles() const {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
            if (entry.path().string().rfind(start_.string(), 0) == 0) continue;
            if (fs::is_regular_file(fs::symlink_status(entry.path())))
                files[entry.path().string()] = testsupport::readAll(entry.path());
        }
        return files;
    }
    // The links, a pipe and a folder at the names: links alternate between the two files.
    std::vector<Plant> plantsAt(const std::vector<fs::path>& names) const {
        std::vector<Plant> plants;
        for (size_t i = 0; i < names.size(); ++i) {
            const Planted kind = i == 1 ? Planted::Pipe : i == 2 ? Planted::Folder : Planted::Link;
            plants.push_back({names[i], kind, i % 2 == 0 ? root_ / "victim.txt" : root_ / "keep" / "precious.dat"});
        }
        return plants;
    }

    void startQuarry(const std::string& environment, const std::string& arguments) {
        ASSERT_TRUE(quarry_.start(start_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=600x450+0+0 " + environment,
                                  "model.faces " + arguments));
        ASSERT_TRUE(testsupport::waitUntil([&] { return writesOf("") > 0; }, 30000)) << quarry_.errors();
    }
    // A key in the model window, which takes the keyboard first.
    void key(const char* keysym) {
        user_.moveTo(300, 225);
        EXPECT_TRUE(user_.focusWindowAt(300, 225));
        testsupport::XTestDriver::pause(150);
        user_.tapKey(keysym);
    }
    // A click on the push button of the menu whose top is y.
    void clickButton(int y) {
        user_.moveTo(970 + 55 - 17, 1023 - (y - 10));
        testsupport::XTestDriver::pause(100);
        user_.click(1);
    }
    // How many vue files the log says were written under names starting with the text.
    int writesOf(const std::string& start) const { return quarry_.logCount("Writing vuefile: " + start); }

    void runSyncOutput();
    void runViewOutput();
    void runLink(bool output);

    // A case of a colleague's renames: a fresh start folder holding the group project folder G
    // (2775, the colleague in its group), and the user's own folders outside it, "views" with
    // views of the user's and "home" with a file named as the view output.
    void prepareProjectFolder() {
        std::error_code ignored;
        fs::remove_all(root_ / "user", ignored);
        prepare();
        user_folder_ = root_ / "user";
        for (const char* folder : {"views", "home", "home2", "own"}) fs::create_directories(user_folder_ / folder);
        ::chmod(user_folder_.c_str(), 0755);
        std::ofstream(user_folder_ / "views" / "sv7_00001.vue") << "azimuth 77\n";
        std::ofstream(user_folder_ / "views" / "keep1.vue") << "azimuth 77\n";
        std::ofstream(user_folder_ / "views" / "keep3.vue") << "the user's third view\n";
        std::ofstream(user_folder_ / "views" / "keep4.vue") << "the user's fourth view\n";
        std::ofstream(user_folder_ / "home" / "out.vue") << "precious\n";
        project_ = start_ / "G";
        fs::create_directory(project_);
        ASSERT_EQ(::chown(project_.c_str(), 0, testsupport::kOrdinaryUser), 0);
        ASSERT_EQ(::chmod(project_.c_str(), 02775), 0);
        for (const char* folder : {"si", "so", "vo"}) {
            fs::create_directory(project_ / folder);
            ::chmod((project_ / folder).c_str(), 0755);
        }
        before_ = outsideFiles();
    }
    // The colleague renames each folder to "<name>.old" and puts a link to the target in its
    // place; "" when all went.
    std::string swapForLinks(const std::vector<std::pair<std::string, fs::path>>& swaps) {
        std::vector<Plant> plants;
        std::vector<std::pair<fs::path, fs::path>> renames;
        for (const auto& [name, target] : swaps) {
            renames.push_back({project_ / name, project_ / (name + ".old")});
            plants.push_back({project_ / name, Planted::Link, target});
        }
        return plantAsAnotherUser(plants, renames);
    }
    // A redraw (Left) and the -vo write it makes to the name shown.
    bool redrawWrites(const fs::path& view) {
        const int writes = writesOf(view.string() + ".tmp");
        key("Left");
        return testsupport::waitUntil([&] { return writesOf(view.string() + ".tmp") > writes; }, 10000);
    }

    fs::path user_folder_, project_;

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratch_;
    fs::path root_, start_;
    std::map<std::string, std::string> before_;
    testsupport::QuarryProcess quarry_;
    int client_ = -1, peerListen_ = -1, peerSender_ = -1;
};

// -so: the next temporary names of the exchange files, planted once the first one showed the
// writer's number; each Left key redraws and writes the next file.
void SharedFolderWrites::runSyncOutput() {
    const fs::path sx = start_ / "sx";
    startQuarry("", "-so sx");
    // The counter of the last file written, and the writer's number.
    const std::regex name(R"(Writing vuefile: \S*/sv(\d+)_(\d+)\.vue\.tmp)");
    auto lastWritten = [&](std::string* id) {
        const std::string log = quarry_.log();
        int last = 0;
        for (std::sregex_iterator it(log.begin(), log.end(), name), end; it != end; ++it) {
            if (id != nullptr) *id = (*it)[1];
            last = std::max(last, std::stoi((*it)[2]));
        }
        return last;
    };
    std::string id;
    testsupport::XTestDriver::pause(500);
    const int first = lastWritten(&id);
    ASSERT_FALSE(id.empty()) << quarry_.logTail();
    std::vector<fs::path> names;
    char text[64];
    for (int counter = first + 1; counter <= first + 40; ++counter) {
        std::snprintf(text, sizeof text, "sv%s_%05d.vue.tmp", id.c_str(), counter);
        names.push_back(sx / text);
    }
    ASSERT_EQ(plantAsAnotherUser(plantsAt(names)), "");
    for (int press = 0; press < 12 && lastWritten(nullptr) < first + 4; ++press) {
        key("Left");
        testsupport::waitUntil([&] { return lastWritten(nullptr) > first + press; }, 3000);
    }
    ASSERT_GE(lastWritten(nullptr), first + 4) << "the redraws wrote past the planted link, pipe and folder\n"
                                               << quarry_.logTail();
    // Each view still went to its own name, as a file of its own.
    std::snprintf(text, sizeof text, "sv%s_%05d.vue", id.c_str(), first + 1);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(sx / text))) << text;
}

// -vo: the link, then the pipe, then the folder at "v.vue.tmp", each followed by a redraw.
void SharedFolderWrites::runViewOutput() {
    startQuarry("", "-vo v.vue");
    const std::vector<Plant> plants = plantsAt({start_ / "v.vue.tmp", start_ / "v.vue.tmp", start_ / "v.vue.tmp"});
    for (const Plant& plant : plants) {
        std::error_code ignored;
        fs::remove(start_ / "v.vue.tmp", ignored);
        ASSERT_EQ(plantAsAnotherUser({plant}), "");
        const int writes = writesOf((start_ / "v.vue.tmp").string());
        key("Left");
        ASSERT_TRUE(testsupport::waitUntil([&] { return writesOf((start_ / "v.vue.tmp").string()) > writes; }, 10000))
            << quarry_.logTail();
        testsupport::XTestDriver::pause(300);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(start_ / "v.vue"))) << "the view stands under its name";
    }
}

// The TCP link: " Initialize socket" makes the folders; another user renames the output (or
// input) folder away and puts its own in its place, with the names the next exchange file
// takes; " Connect", then a redraw (or the test peer's view) writes there.
void SharedFolderWrites::runLink(bool output) {
    const int listenPort = testsupport::freeTestPortFrom(testsupport::testPortBlock());
    const int peerPort = testsupport::freeTestPortFrom(listenPort + 1);
    ASSERT_NE(listenPort, 0);
    ASSERT_NE(peerPort, 0);
    int failure = 0;
    peerListen_ = platformTcpListen(peerPort, &failure);
    ASSERT_GE(peerListen_, 0);
    startQuarry("SV_SYNC_DEFAULT_IP=127.0.0.1 SV_SYNC_DEFAULT_PORT=" + std::to_string(peerPort) +
                    " QUARRY_SYNC_LISTEN_PORT=" + std::to_string(listenPort),
                "-vo v.vue");
    key("5");  // FILE
    testsupport::XTestDriver::pause(700);
    clickButton(307);  // " Initialize socket"
    ASSERT_TRUE(quarry_.waitForLog("Using IP address", 10000)) << quarry_.logTail();
    fs::path folder;
    for (const fs::directory_entry& entry : fs::directory_iterator(start_)) {
        if (entry.path().filename().string().rfind(output ? "synco_" : "synci_", 0) == 0) folder = entry.path();
    }
    ASSERT_FALSE(folder.empty());
    const std::string id = folder.filename().string().substr(6);
    std::vector<fs::path> names;
    char text[64];
    for (int counter = 1; counter <= 20; ++counter) {
        std::snprintf(text, sizeof text, "sv%s%05d.vue.tmp", id.c_str(), counter);
        names.push_back(folder / text);
    }
    // The other user's folder, open to all, made in the place of the viewer's.
    std::vector<Plant> plants = plantsAt(names);
    plants.insert(plants.begin(), Plant{folder, Planted::Folder, {}});
    const fs::path away = start_ / ("away_" + folder.filename().string());
    ASSERT_EQ(plantAsAnotherUser(plants, {{folder, away}}), "");

    clickButton(277);  // " Connect"
    ASSERT_TRUE(quarry_.waitForLog("Connection established.", 10000)) << quarry_.logTail();
    peerSender_ = platformTcpAccept(peerListen_, nullptr);
    ASSERT_GE(peerSender_, 0);
    // Both folders are held by their descriptors: the view for the peer is still written in
    // the output folder wherever it was renamed, and sent; the peer's view is still received
    // in the input folder, and applied (the view written with -vo shows it).
    const auto applied = [&] { return testsupport::vueFileWord(start_ / "v.vue", "azimuth") == "123.0"; };
    std::string sent;
    const auto viewSent = [&] {
        char block[1024];
        const long got = platformSocketReceive(peerSender_, block, sizeof block);
        if (got > 0) sent.append(block, static_cast<size_t>(got));
        return got <= 0 || sent.find('\xff') != std::string::npos;
    };
    const auto settled = [&] { return outsideFiles() != before_ || (output ? viewSent() : applied()); };
    if (output) {
        key("Left");
    } else {
        std::string error;
        client_ = platformTcpConnect("127.0.0.1", listenPort, nullptr, &error);
        ASSERT_GE(client_, 0) << error;
        const std::string view = "azimuth 123\n\xff";
        ASSERT_TRUE(platformSocketSend(client_, view.data(), view.size()));
    }
    EXPECT_TRUE(testsupport::waitUntil(settled, 10000)) << quarry_.logTail();
    testsupport::XTestDriver::pause(500);
    if (output) {
        EXPECT_NE(sent.find("azimuth"), std::string::npos) << "no view reached the peer\n" << quarry_.logTail();
    } else {
        EXPECT_TRUE(applied()) << "the peer's view was not applied\n" << quarry_.logTail();
    }
    // Nothing of the viewer's went into the other user's folder at the name.
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) found.push_back(entry.path().string());
    EXPECT_EQ(found.size(), plants.size() - 1) << "the other user's folder gained a file";
}

}  // namespace

TEST_F(SharedFolderWrites, PlantedLinksPipesAndFoldersLeaveEveryFileOutsideUnchanged) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    const Folder cases[] = {Folder::SyncOutput, Folder::ViewOutput, Folder::LinkOutput, Folder::LinkInput};
    for (Folder folder : cases) {
        SCOPED_TRACE(folderName(folder));
        prepare();
        switch (folder) {
        case Folder::SyncOutput: runSyncOutput(); break;
        case Folder::ViewOutput: runViewOutput(); break;
        case Folder::LinkOutput: runLink(true); break;
        case Folder::LinkInput: runLink(false); break;
        }
        EXPECT_EQ(outsideFiles(), before_) << "a file outside the shared folders was written";
        EXPECT_EQ(quarry_.waitForEnd(10), -2) << "the viewer still runs";
        endCase();
    }
}

// A colleague who shares the group project folder G (2775) renames the folders the user
// named for -si, -so and -vo away and puts links to the user's own folders at their names:
// the views in the user's "views" folder are neither applied nor deleted, the user's
// "out.vue" at home is not written, nothing is made in the linked folders; the folders
// named, where they now are, still serve: a view put into the input folder is applied and
// removed, the view output and the exchange files are written there.
TEST_F(SharedFolderWrites, AColleaguesRenameOfTheNamedFoldersLeavesEverythingOutsideThem) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    prepareProjectFolder();
    const fs::path view = project_ / "vo" / "out.vue";
    startQuarry("", "-si G/si -so G/so -vo G/vo/out.vue");
    ASSERT_EQ(swapForLinks({{"si", user_folder_ / "views"}, {"vo", user_folder_ / "home"}, {"so", user_folder_ / "home2"}}),
              "");
    const fs::path held = project_ / "vo.old" / "out.vue";
    // Polls go on while the program waits (every 200 ms); a file of another writer is
    // taken once it has not changed for a second.
    testsupport::XTestDriver::pause(2500);
    ASSERT_TRUE(redrawWrites(view)) << quarry_.logTail();
    testsupport::XTestDriver::pause(300);
    EXPECT_EQ(outsideFiles(), before_) << "a file of the user's outside the named folders was read and deleted or written";
    EXPECT_EQ(std::distance(fs::directory_iterator(user_folder_ / "home2"), fs::directory_iterator()), 0)
        << "an exchange file was written into the linked folder";
    EXPECT_NE(testsupport::vueFileWord(held, "azimuth"), "") << "the view output is written where the folder now is";

    // The ordinary work in the folders held.
    const int exchanged = static_cast<int>(std::distance(fs::directory_iterator(project_ / "so.old"), fs::directory_iterator()));
    EXPECT_GE(exchanged, 2) << "the redraw's view was not published in the output folder";
    std::ofstream(project_ / "si.old" / "sv9_00001.vue") << "azimuth 123\n";
    EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::vueFileWord(held, "azimuth") == "123.0"; }, 10000))
        << "the view put into the input folder was not applied\n"
        << quarry_.logTail();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !fs::exists(project_ / "si.old" / "sv9_00001.vue"); }, 5000))
        << "the applied view was not removed";
    EXPECT_EQ(outsideFiles(), before_);
    EXPECT_EQ(quarry_.waitForEnd(10), -2) << "the viewer still runs";
}

// The colleague moves the user's own link (to a view in the user's folder) onto the -vo name
// in the project folder: the next view is written at the name as a new file, the linked view
// keeps its content, and standard error says so. The user's own link in a folder only the
// user may change is still written through.
TEST_F(SharedFolderWrites, TheUsersLinkMovedOntoTheViewOutputNameIsNotWrittenThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    prepareProjectFolder();
    fs::create_symlink(user_folder_ / "views" / "keep3.vue", project_ / "mylink.vue");
    const fs::path view = project_ / "out2.vue";
    startQuarry("", "-vo G/out2.vue");
    ASSERT_EQ(plantAsAnotherUser({}, {{project_ / "mylink.vue", view}}), "");
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(view)));
    ASSERT_TRUE(redrawWrites(view)) << quarry_.logTail();
    testsupport::XTestDriver::pause(300);
    EXPECT_EQ(testsupport::readAll(user_folder_ / "views" / "keep3.vue"), "the user's third view\n");
    EXPECT_EQ(outsideFiles(), before_);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(view))) << "the name was not written as a new file";
    EXPECT_NE(testsupport::vueFileWord(view, "azimuth"), "");
    EXPECT_NE(quarry_.errors().find(view.string() + " is a link, in a folder others may change: it is written as a new file"),
              std::string::npos)
        << quarry_.errors();
    endCase();

    // The user's own link in the user's own folder: followed, as every save follows it.
    prepareProjectFolder();
    const fs::path own = user_folder_ / "own" / "out3.vue";
    fs::create_symlink(user_folder_ / "views" / "keep4.vue", own);
    startQuarry("", "-vo " + testsupport::quoted(own.string()));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(own)));
    EXPECT_NE(testsupport::vueFileWord(user_folder_ / "views" / "keep4.vue", "azimuth"), "")
        << "the user's own link was not written through";
}

// -vo into a folder that does not exist, or through a file taken for a folder: said at the
// start on standard error, nothing is written (the current folder's file of that name keeps
// its content) and the viewer runs on.
TEST_F(SharedFolderWrites, AViewOutputFolderThatIsMissingOrNoFolderIsSaidAndNothingIsWritten) {
    struct Case {
        const char* name;
        const char* said;
    };
    for (const Case& c : {Case{"typo/out.vue", "does not exist."}, Case{"model.faces/out.vue", "is not a directory."}}) {
        SCOPED_TRACE(c.name);
        prepare();
        std::ofstream(start_ / "out.vue") << "precious\n";
        ASSERT_TRUE(quarry_.start(start_, "SV_MENUWIN_GEOM=310x1024+970+0 SV_MODELWIN_GEOM=600x450+0+0",
                                  std::string("model.faces -vo ") + c.name));
        ASSERT_TRUE(quarry_.waitForLog("Rendering...", testsupport::kStartWaitMs)) << quarry_.errors();
        // The first picture is drawn: -vo would have written after it.
        testsupport::XTestDriver::pause(1500);
        EXPECT_EQ(testsupport::readAll(start_ / "out.vue"), "precious\n") << "the start folder's file was written";
        EXPECT_NE(quarry_.errors().find(c.said), std::string::npos) << quarry_.errors();
        EXPECT_EQ(writesOf(""), 0) << quarry_.logTail();
        EXPECT_EQ(quarry_.waitForEnd(10), -2) << "the viewer still runs";
        endCase();
    }
}
