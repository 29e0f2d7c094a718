// Two real quarry processes following each other through exchange directories (-so, -si)
// under the X server: the follower takes the leader's start view and, after a real drag in
// the leader's model window, its azimuth; on one shared directory neither applies its own
// files and each file is applied once and deleted. Bad exchange directories and files are
// said clearly and end nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/ordinary_user.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/status_box_pixels.h"
#include "support/xtest_driver.h"

namespace fs = std::filesystem;

namespace {

// One viewer: its directory, its process and the middle of its model window on the screen.
struct Viewer {
    fs::path dir;
    testsupport::QuarryProcess process;
    int modelX = 0, modelY = 0;

    std::string word(const std::string& keyword) const { return testsupport::vueFileWord(dir / "v.vue", keyword); }
    double azimuth() const {
        const std::string text = word("azimuth");
        return text.empty() ? -1000.0 : std::atof(text.c_str());
    }
    // The exchange files the viewer's log says it wrote, and those it applied.
    std::vector<std::string> logged(const char* pattern) const {
        std::vector<std::string> names;
        const std::string log = process.log();
        const std::regex re(pattern);
        for (std::sregex_iterator it(log.begin(), log.end(), re), end; it != end; ++it) names.push_back((*it)[1]);
        return names;
    }
    std::vector<std::string> written() const { return logged(R"(Writing vuefile: \S*/(sv\d+_\d+\.vue)\.tmp)"); }
    std::vector<std::string> applied() const { return logged(R"(Synchronized input: applying \S*/(sv\d+_\d+\.vue))"); }
};

bool near(double a, double b) { return std::fabs(a - b) < 0.05; }

class DirectorySync : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(user_.isOpen()) << user_.error();
        ASSERT_FALSE(scratchA_.path().empty());
        ASSERT_FALSE(scratchB_.path().empty());
        ASSERT_FALSE(exchange_.path().empty());
        a_.dir = fs::canonical(scratchA_.path());
        b_.dir = fs::canonical(scratchB_.path());
        x_ = fs::canonical(exchange_.path());
        a_.modelX = 300, a_.modelY = 250;
        b_.modelX = 300, b_.modelY = 770;
    }

    // Starts a viewer without its menu window, model window at y top, with the arguments.
    void start(Viewer& viewer, int top, const std::string& arguments) {
        ASSERT_TRUE(testsupport::writeTwoZoneModel(viewer.dir / "model.faces"));
        ASSERT_TRUE(viewer.process.start(viewer.dir, "SV_MODELWIN_GEOM=600x450+0+" + std::to_string(top),
                                         "model.faces -m -vo v.vue " + arguments));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !viewer.word("azimuth").empty(); }, 30000))
            << viewer.process.errors();
    }
    int exchangeFiles() const {
        int n = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(x_)) n += entry.is_regular_file() ? 1 : 0;
        return n;
    }
    // A real drag to the right in the viewer's model window.
    void drag(const Viewer& viewer) {
        user_.moveTo(viewer.modelX, viewer.modelY);
        testsupport::XTestDriver::pause(150);
        user_.press(1);
        user_.glideTo(viewer.modelX + 120, viewer.modelY, 10, 15);
        testsupport::XTestDriver::pause(100);
        user_.release(1);
    }
    std::string x() const { return testsupport::quoted(x_.string()); }

    testsupport::XTestDriver user_;
    testsupport::ScratchDir scratchA_, scratchB_, exchange_;
    Viewer a_, b_;
    fs::path x_;
};

}  // namespace

TEST_F(DirectorySync, TheFollowerTakesTheLeadersStartViewAndItsDrags) {
    start(a_, 0, "-so " + x() + " -v 'azimuth 30'");
    ASSERT_TRUE(near(a_.azimuth(), 30.0)) << a_.azimuth();
    ASSERT_GE(exchangeFiles(), 1) << "the leader's start view is in the exchange directory";
    start(b_, 520, "-si " + x());
    ASSERT_TRUE(testsupport::waitUntil([&] { return near(b_.azimuth(), 30.0); }, 10000)) << b_.azimuth();
    ASSERT_TRUE(testsupport::waitUntil([&] { return exchangeFiles() == 0; }, 10000)) << "applied files are deleted";

    drag(a_);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !near(a_.azimuth(), 30.0); }, 10000)) << "the drag turned A";
    ASSERT_TRUE(testsupport::waitUntil([&] { return near(b_.azimuth(), a_.azimuth()); }, 10000))
        << "B " << b_.azimuth() << " A " << a_.azimuth();
    EXPECT_TRUE(testsupport::waitUntil([&] { return exchangeFiles() == 0; }, 10000));
    EXPECT_TRUE(b_.written().empty()) << "the follower writes nothing";
    EXPECT_EQ(a_.process.waitForEnd(10), -2) << "still running";
    EXPECT_EQ(b_.process.waitForEnd(10), -2) << "still running";
}

TEST_F(DirectorySync, OnOneDirectoryNeitherAppliesItsOwnFilesAndEachFileOnce) {
    start(a_, 0, "-si " + x() + " -so " + x());
    start(b_, 520, "-si " + x() + " -so " + x());
    // Each start view reaches the other; then the directory empties.
    ASSERT_TRUE(testsupport::waitUntil([&] { return exchangeFiles() == 0 && !a_.applied().empty(); }, 15000))
        << exchangeFiles() << " files left";
    drag(a_);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return exchangeFiles() == 0 && near(b_.azimuth(), a_.azimuth()) && b_.applied().size() >= 2; }, 15000))
        << "B " << b_.azimuth() << " A " << a_.azimuth();

    // A view applied is not written back: nothing goes to and fro once both are quiet.
    const size_t quietA = a_.written().size(), quietB = b_.written().size();
    testsupport::XTestDriver::pause(1500);
    EXPECT_EQ(a_.written().size(), quietA) << "A echoed a view it applied";
    EXPECT_EQ(b_.written().size(), quietB) << "B echoed a view it applied";

    const std::vector<std::string> writtenA = a_.written(), writtenB = b_.written();
    std::map<std::string, int> appliedCount;
    for (const std::string& name : a_.applied()) {
        ++appliedCount[name];
        for (const std::string& own : writtenA) EXPECT_NE(name, own) << "A applied its own file";
    }
    for (const std::string& name : b_.applied()) {
        ++appliedCount[name];
        for (const std::string& own : writtenB) EXPECT_NE(name, own) << "B applied its own file";
    }
    for (const auto& [name, count] : appliedCount) EXPECT_EQ(count, 1) << name;
    // Everything written was applied by the other.
    EXPECT_EQ(appliedCount.size(), writtenA.size() + writtenB.size());
}

TEST_F(DirectorySync, BadDirectoriesAndFilesAreSaidAndEndNothing) {
    // A missing input directory and an output "directory" that is a file.
    std::ofstream(a_.dir / "plain") << "not a directory\n";
    start(a_, 0, "-si missing -so plain");
    EXPECT_NE(a_.process.errors().find(
                  "synchronized input directory \"missing\" cannot be read: it does not exist. Input is off."),
              std::string::npos)
        << a_.process.errors();
    EXPECT_NE(a_.process.errors().find("synchronized output directory \"plain\" cannot be written: it is a file, "
                                       "not a folder. Output is off."),
              std::string::npos)
        << a_.process.errors();
    EXPECT_EQ(a_.process.waitForEnd(10), -2) << "still running";

    // An input directory holding a file that is no vue text, a directory and a link named
    // like vue files, then taken away.
    fs::create_directory(x_ / "sub.vue");
    std::ofstream(b_.dir / "target.vue") << "azimuth 77\n";
    fs::create_symlink(b_.dir / "target.vue", x_ / "link.vue");
    std::ofstream(x_ / "bad.vue") << "\x01\x02 zzz\nazimuth notanumber\n\xff\xfe\n";
    start(b_, 520, "-si " + x());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !fs::exists(x_ / "bad.vue"); }, 10000)) << "applied and deleted";
    testsupport::XTestDriver::pause(500);
    EXPECT_TRUE(fs::is_symlink(x_ / "link.vue")) << "a link is left";
    EXPECT_TRUE(fs::is_directory(x_ / "sub.vue"));
    EXPECT_FALSE(near(b_.azimuth(), 77.0)) << "the link was not followed";
    EXPECT_NE(b_.process.log().find("is not a regular file of this user"), std::string::npos);
    fs::remove_all(x_);
    ASSERT_TRUE(b_.process.waitForLog("cannot be read any more", 10000)) << b_.process.log();
    EXPECT_EQ(b_.process.waitForEnd(300), -2) << "still running";
    // And it still draws: a drag turns it and its -vo file says so.
    const double before = b_.azimuth();
    drag(b_);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !near(b_.azimuth(), before); }, 10000));
}

// A file of the user's that others may write (mode 0666) gets a view from another user, who
// then hard-links it into the input directory under an exchange file's name: it is not the
// user's view, and is left with a word in the log; the user's own file after it is applied.
TEST_F(DirectorySync, AHardLinkedFileInTheInputDirectoryIsNotApplied) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    const fs::path shared = a_.dir / "shared.vue";
    std::ofstream(shared) << "azimuth 10\n";
    ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(a_.dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(x_.c_str(), 0777), 0);
    const std::string planted = testsupport::runAsOrdinaryUser({}, [&]() -> std::string {
        std::ofstream(shared, std::ios::trunc) << "azimuth 55\n";
        if (::link(shared.c_str(), (x_ / "sv1_00009.vue").c_str()) != 0)
            return std::string("cannot link: ") + std::strerror(errno);
        return std::string();
    });
    ASSERT_EQ(planted, "");
    std::ofstream(x_ / "sv1_00010.vue") << "azimuth 33\n";
    start(b_, 520, "-si " + x());
    ASSERT_TRUE(testsupport::waitUntil([&] { return near(b_.azimuth(), 33.0); }, 10000)) << b_.process.logTail();
    EXPECT_EQ(b_.applied(), std::vector<std::string>{"sv1_00010.vue"}) << "only the user's own file is applied";
    EXPECT_TRUE(fs::exists(x_ / "sv1_00009.vue")) << "the hard link is left";
    EXPECT_NE(b_.process.log().find("sv1_00009.vue has more than one link"), std::string::npos) << b_.process.logTail();
    EXPECT_EQ(b_.process.waitForEnd(10), -2) << "still running";
}

// A sticky exchange folder open to all (as /tmp is), where another user has taken every name
// the viewer's views would be published under (its process id is known once it starts): no
// view is published, the other user's files are left whole, and that is said once, however
// many redraws follow. The viewer runs as an ordinary user; the test, root, is the other.
TEST_F(DirectorySync, EveryOutputNameTakenByAnotherUserIsSaidOnce) {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    const uid_t user = testsupport::kOrdinaryUser;
    ASSERT_EQ(::chmod(x_.c_str(), 01777), 0);
    ASSERT_TRUE(testsupport::writeTwoZoneModel(a_.dir / "model.faces"));
    for (const fs::path& path : {a_.dir, a_.dir / "model.faces"}) ASSERT_EQ(::chown(path.c_str(), user, user), 0);
    // The names are taken before the program starts, by the process that becomes it.
    const std::string theirs = "taken by another user\n";
    a_.process.setLauncher("sh -c 'for n in $(seq -f %05g 1 3000); do echo taken by another user > " + x_.string() +
                           "/sv$$_$n.vue; done; exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$@\"' sh");
    const std::string home = testsupport::quoted(a_.dir.string());
    ASSERT_TRUE(a_.process.start(a_.dir, "HOME=" + home + " XDG_RUNTIME_DIR=" + home + " SV_MODELWIN_GEOM=600x450+0+0",
                                 "model.faces -m -vo v.vue -so " + x()));
    const std::string said = "no view published in";
    ASSERT_TRUE(a_.process.waitForLog(said, testsupport::kStartWaitMs)) << a_.process.logTail() << a_.process.errors();
    EXPECT_NE(a_.process.log().find("no view published in\n\"" + x_.string() + "/\":\nsv"), std::string::npos)
        << a_.process.logTail();
    // The reason is the other user's file, said as such, on standard error too.
    EXPECT_NE(a_.process.errors().find(".vue: another user's file, in a folder where only its owner may replace it\n"),
              std::string::npos)
        << a_.process.errors();
    testsupport::XTestDriver::pause(500);
    const int saidAtFirst = a_.process.logCount(said);
    // Each view tries names until one takes it: here every name it tries is passed over.
    const std::string tried = "passed over:";
    const int triedAtFirst = a_.process.logCount(tried);
    // More redraws, each of which would publish a view.
    drag(a_);
    drag(a_);
    EXPECT_TRUE(testsupport::waitUntil([&] { return a_.process.logCount(tried) >= triedAtFirst + 2; }, 10000))
        << a_.process.logTail();
    testsupport::XTestDriver::pause(500);
    EXPECT_EQ(a_.process.logCount(said), saidAtFirst) << "said again: " << a_.process.logTail();
    EXPECT_EQ(a_.process.waitForEnd(10), -2) << "still running";
    a_.process.stop();
    int left = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(x_)) {
        EXPECT_EQ(testsupport::readAll(entry.path()), theirs) << entry.path();
        ++left;
    }
    EXPECT_EQ(left, 3000) << "only the other user's files stand in the folder";
}

// -so publishes through the one writer and the held set: a name of its sequence that the run
// holds (the model's view file, read at start) or that another user's entry takes in a sticky
// folder (the program runs as root, the entry is nobody's) is passed over, left whole, and
// the view goes to the next name; that is said once, however many views follow.
TEST_F(DirectorySync, AnOutputNameHeldOrTakenIsPassedOverForTheNext) {
    struct Case {
        const char* what;
        const char* taken;      // the name taken, by counter
        const char* published;  // the name the view that would have gone there goes to
        std::string launcher;   // plants the file at the name (the shell's id is the program's)
        std::string reason;
    };
    const std::string x = x_.string();
    const Case cases[] = {
        {"the model's view file", "00002", "00003",
         "sh -c 'printf \"azimuth 77\\n\" > " + x + "/sv$$_00002.vue; exec \"$@\" " + x + "/sv$$_00002.vue' sh",
         "(a loaded file)"},
        {"another user's entry in a sticky folder", "00001", "00002",
         "sh -c 'printf \"azimuth 77\\n\" > " + x + "/sv$$_00001.vue; chown 65534:65534 " + x +
             "/sv$$_00001.vue; exec \"$@\"' sh",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reason.empty() && geteuid() != 0) continue;  // playing another user needs root
        for (const fs::directory_entry& entry : fs::directory_iterator(x_)) fs::remove(entry.path());
        for (const char* left : {"v.vue", "log.txt", "err.txt"}) fs::remove(a_.dir / left);
        ASSERT_EQ(::chmod(x_.c_str(), 01777), 0);
        Viewer viewer;
        viewer.dir = a_.dir;
        viewer.modelX = a_.modelX, viewer.modelY = a_.modelY;
        viewer.process.setLauncher(c.launcher);
        start(viewer, 0, "-so " + this->x());
        std::string pid;
        for (const fs::directory_entry& entry : fs::directory_iterator(x_)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 10 && name.compare(name.size() - 10, 10, std::string("_") + c.taken + ".vue") == 0)
                pid = name.substr(2, name.size() - 12);
        }
        ASSERT_FALSE(pid.empty()) << "the planted file";
        const fs::path taken = x_ / ("sv" + pid + "_" + c.taken + ".vue");
        const fs::path published = x_ / ("sv" + pid + "_" + c.published + ".vue");
        ASSERT_TRUE(testsupport::waitUntil([&] { return fs::exists(published); }, 10000)) << viewer.process.logTail();
        drag(viewer);
        testsupport::XTestDriver::pause(500);
        EXPECT_EQ(testsupport::readAll(taken), "azimuth 77\n") << "the taken name is left whole";
        EXPECT_NE(testsupport::readAll(published).find("azimuth"), std::string::npos) << "a view is published";
        const std::string said = "passed over";
        const std::string err = viewer.process.errors();
        size_t count = 0;
        for (size_t at = err.find(said); at != std::string::npos; at = err.find(said, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << err;
        EXPECT_NE(err.find("\"" + taken.filename().string() + "\" passed over " + c.reason), std::string::npos) << err;
        EXPECT_NE(err.find("view published as \"" + published.filename().string() + "\""), std::string::npos) << err;
        viewer.process.stop();
    }
}

// Exchange files are applied in the order their writer made them: after 99,999 files the
// counter has six digits, and sv5_100000.vue is newer than sv5_99999.vue.
TEST_F(DirectorySync, ExchangeFilesAreAppliedInCounterOrder) {
    std::ofstream(x_ / "sv5_99999.vue") << "azimuth 10\n";
    std::ofstream(x_ / "sv5_100000.vue") << "azimuth 20\n";
    start(b_, 520, "-si " + x());
    ASSERT_TRUE(testsupport::waitUntil([&] { return exchangeFiles() == 0 && b_.applied().size() == 2; }, 10000))
        << b_.process.logTail();
    EXPECT_EQ(b_.applied(), (std::vector<std::string>{"sv5_99999.vue", "sv5_100000.vue"}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return near(b_.azimuth(), 20.0); }, 5000))
        << "the newest view is the one shown: " << b_.azimuth();
}

// -so into a folder where the first view's name is taken by a folder: passed over for the next
// and said. Later a folder and a pipe take the next two names: passed over again, and said too,
// each name once, on standard error and in the status box (the key's one line before them gives
// way to the five lines that name both).
TEST_F(DirectorySync, EveryOutputNamePassedOverIsSaid) {
    ASSERT_TRUE(testsupport::writeTwoZoneModel(a_.dir / "model.faces"));
    a_.process.setLauncher("sh -c 'mkdir " + x_.string() + "/sv$$_00001.vue; exec \"$@\"' sh");
    ASSERT_TRUE(a_.process.start(a_.dir, std::string("SV_MODELWIN_GEOM=600x450+0+0 ") + testsupport::pinnedMenuWindow(user_),
                                 "model.faces -vo v.vue -so " + x()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !a_.word("azimuth").empty(); }, 30000)) << a_.process.errors();
    std::string pid;
    for (const fs::directory_entry& entry : fs::directory_iterator(x_)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.size() > 12) pid = name.substr(2, name.size() - 12);
    }
    ASSERT_FALSE(pid.empty()) << "the planted folder";
    auto passedOver = [&](const std::string& counter) {
        const std::string said = "\"sv" + pid + "_" + counter + ".vue\" passed over";
        const std::string errors = a_.process.errors();
        int count = 0;
        for (size_t at = errors.find(said); at != std::string::npos; at = errors.find(said, at + 1)) ++count;
        return count;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return passedOver("00001") > 0; }, 10000)) << a_.process.errors();

    // A key that says one line and draws again (the 3D cursor shown), then the next two names
    // taken.
    ASSERT_TRUE(user_.focusWindowAt(a_.modelX, a_.modelY));
    ASSERT_TRUE(user_.tapKey("k"));
    ASSERT_TRUE(a_.process.waitForLog("3D cursor displayed", 10000)) << a_.process.logTail();
    testsupport::XTestDriver::pause(500);
    EXPECT_LE(testsupport::statusBoxLines(user_), 2) << "the key's message";
    int last = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(x_)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("sv" + pid + "_", 0) == 0) last = std::max(last, std::atoi(name.c_str() + 3 + pid.size()));
    }
    char folder[16], pipe[16];
    std::snprintf(folder, sizeof folder, "%05d", last + 1);
    std::snprintf(pipe, sizeof pipe, "%05d", last + 2);
    fs::create_directory(x_ / ("sv" + pid + "_" + folder + ".vue"));
    ASSERT_EQ(::mkfifo((x_ / ("sv" + pid + "_" + pipe + ".vue")).c_str(), 0644), 0);
    drag(a_);
    ASSERT_TRUE(testsupport::waitUntil([&] { return passedOver(folder) > 0 && passedOver(pipe) > 0; }, 10000))
        << a_.process.errors() << a_.process.logTail();
    testsupport::XTestDriver::pause(1000);
    EXPECT_GE(testsupport::statusBoxLines(user_), 4) << "the names passed over in the status box";
    EXPECT_EQ(passedOver("00001"), 1) << a_.process.errors();
    EXPECT_EQ(passedOver(folder), 1) << a_.process.errors();
    EXPECT_EQ(passedOver(pipe), 1) << a_.process.errors();
    EXPECT_TRUE(fs::is_fifo(x_ / ("sv" + pid + "_" + pipe + ".vue"))) << "the pipe is left";
    a_.process.stop();
}
