// Black-box: quarry started on a data file, edited and saved with the keys a user presses at
// the real X server (XTest): the 3D cursor on ('k'), " Add point" (Ctrl+F), " Save"
// (Ctrl+W). The save writes through a symbolic link, in place where the directory takes no
// new file, and where neither the directory nor the file can be written it says so, keeps
// the file as it was and keeps the edit for a save once the file can be written. What is no
// file at the name (a folder, a pipe, a device, a loop of links) is refused by " Save as..."
// and " Save" before any question, said where it can be read.
//
// The program runs as an ordinary user (uid 65534 when the test runs as root, for whom a
// read-only directory would take files all the same).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/data_records.h"
#include "support/quarry_process.h"
#include "support/scratch_dir.h"
#include "support/user_script.h"
#include "support/status_box_pixels.h"
#include "support/xtest_driver.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecords = 12;

// Record lines of a data file.
int countRecords(const fs::path& file) { return testsupport::countDataRecords(testsupport::readAll(file)); }

// Occurrences of text in the program's log.
int countInLog(const testsupport::QuarryProcess& quarry, const std::string& text) {
    const std::string log = quarry.log();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
    return count;
}

struct ProgramSaveCase {
    const char* name;
    bool link;               // files/d.dat is a link to real/data.dat
    bool directoryWritable;  // files/ takes new files
    bool fileWritable;
    const char* refusal;  // what the first save says when it cannot write, else null
};

const ProgramSaveCase kCases[] = {
    {"through a symbolic link", true, true, true, nullptr},
    {"in place in a read-only directory", false, false, true, nullptr},
    {"refused by a read-only directory and file", false, false, false, "Error: no write permission\nfor d.dat"},
};

const char kSaved[] = "Data file saved to\n\"d.dat\"";

class DataSaveOnScreen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(user_.isOpen()) << user_.error(); }

    // Presses a key over the model window, with Control when asked.
    void press(const char* key, bool control = false) {
        ASSERT_TRUE(user_.focusWindowAt(300, 300));
        if (control) user_.keyDown("Control_L");
        user_.tapKey(key);
        if (control) user_.keyUp("Control_L");
    }

    // Starts quarry on the data set `set` of dir, its windows at the places the status box is
    // read at (environment before them), and adds a point at the 3D cursor: an edit to save.
    void startWithAPointAdded(testsupport::QuarryProcess& quarry, const fs::path& dir, const std::string& set,
                              const std::string& environment = "") {
        ASSERT_TRUE(quarry.start(dir, environment + "SV_MODELWIN_GEOM=600x600+0+0 " + testsupport::pinnedMenuWindow(user_),
                                 set));
        ASSERT_TRUE(quarry.waitForLog("Rendering...")) << quarry.errors();
        press("k");
        ASSERT_TRUE(quarry.waitForLog("3D cursor displayed")) << quarry.log();
        press("f", true);
        ASSERT_TRUE(quarry.waitForLog("Data point added.")) << quarry.log();
    }

    testsupport::XTestDriver user_;
};

}  // namespace

TEST_F(DataSaveOnScreen, SaveWritesThroughALinkInPlaceAndSaysWhyItCannot) {
    for (const ProgramSaveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir scratch;
        ASSERT_FALSE(scratch.path().empty());
        const fs::path dir = fs::canonical(scratch.path());
        fs::create_directories(dir / "files");
        fs::create_directories(dir / "real");
        const fs::path real = c.link ? dir / "real" / "data.dat" : dir / "files" / "d.dat";
        tools::ScatterFilePlan plan;
        plan.lines = 0;
        plan.pointsPerLine = kRecords;
        ASSERT_TRUE(tools::writeScatterFile(real.string(), plan));
        if (c.link) fs::create_symlink(fs::path("..") / "real" / "data.dat", dir / "files" / "d.dat");

        testsupport::QuarryProcess quarry;
        if (geteuid() == 0) {
            for (const auto& entry : fs::recursive_directory_iterator(dir)) {
                ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
            }
            ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
            quarry.setLauncher("setpriv --reuid=65534 --regid=65534 --clear-groups");
        }
        if (!c.fileWritable) fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (!c.directoryWritable) fs::permissions(dir / "files", static_cast<fs::perms>(0555));

        const std::string home = testsupport::quoted(dir.string());
        ASSERT_NO_FATAL_FAILURE(
            startWithAPointAdded(quarry, dir, "files/d.dat", "HOME=" + home + " XDG_RUNTIME_DIR=" + home + " "));
        press("w", true);
        if (c.refusal != nullptr) {
            ASSERT_TRUE(quarry.waitForLog(c.refusal)) << quarry.log();
            EXPECT_EQ(countInLog(quarry, kSaved), 0) << quarry.log();
            EXPECT_EQ(countRecords(real), kRecords) << "the file is as it was";
            // The edit is kept: once the file can be written the same key saves it.
            fs::permissions(real, fs::perms::owner_write, fs::perm_options::add);
            press("w", true);
        }
        ASSERT_TRUE(quarry.waitForLog(kSaved)) << quarry.log();
        EXPECT_EQ(countRecords(real), kRecords + 1);
        EXPECT_EQ(fs::is_symlink(dir / "files" / "d.dat"), c.link);
        std::vector<std::string> stray;
        for (const auto& entry : fs::directory_iterator(dir / "files")) {
            if (entry.path().filename() != "d.dat") stray.push_back(entry.path().filename().string());
        }
        EXPECT_TRUE(stray.empty()) << stray.front();
        quarry.stop();
        fs::permissions(dir / "files", fs::perms::owner_all, fs::perm_options::add);
    }
}

// " Save as..." (Ctrl+S) onto a folder: refused at once, saying it is a folder, without the
// overwrite question that no answer could make good; the name is asked again, and a new
// file's name then saves the edit there.
TEST_F(DataSaveOnScreen, SaveAsOntoAFolderIsRefusedBeforeTheOverwriteQuestion) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    fs::create_directories(dir / "sub.dat");
    tools::ScatterFilePlan plan;
    plan.lines = 0;
    plan.pointsPerLine = kRecords;
    ASSERT_TRUE(tools::writeScatterFile((dir / "d.dat").string(), plan));
    testsupport::QuarryProcess quarry;
    ASSERT_NO_FATAL_FAILURE(startWithAPointAdded(quarry, dir, "d.dat"));
    const std::string asked = "file name to save, then";
    press("s", true);
    ASSERT_TRUE(quarry.waitForLog(asked)) << quarry.log();
    for (const char* key : {"s", "u", "b", "Return"}) user_.tapKey(key);
    ASSERT_TRUE(quarry.waitForLog("Error: \"sub.dat\" is\na folder, not a file:\nit cannot be written.\nEnter another name:"))
        << quarry.log();
    EXPECT_EQ(quarry.log().find("exists in directory"), std::string::npos) << "the overwrite question was asked";
    for (const char* key : {"e", "Return"}) user_.tapKey(key);
    ASSERT_TRUE(quarry.waitForLog("Data file saved to\n\"e.dat\"")) << quarry.log();
    EXPECT_EQ(countRecords(dir / "e.dat"), kRecords + 1);
    EXPECT_TRUE(fs::is_directory(dir / "sub.dat"));
    quarry.stop();
}

namespace {

// Lines of the program's own on standard error that name the file and say what it is.
int saidOnStandardError(const std::string& errors, const std::string& name, const std::string& what) {
    int count = 0;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("quarry: ", 0) == 0 && line.find("\"" + name + "\"") != std::string::npos &&
            line.find(what + ", not a file") != std::string::npos)
            ++count;
    }
    return count;
}

}  // namespace

// " Save as..." (Ctrl+S) onto a folder, a pipe, a device node (a socket without root) and a
// loop of links: each is refused before the overwrite question, said on standard error and in
// the status box, where it stands above the question that asks for another name at once (the
// window never stands still for it to be read), and stays as it was; a new name then saves. " Save" (Ctrl+W) into the set's own file, which another
// program has since replaced by a pipe, is refused before any question and leaves the pipe.
TEST_F(DataSaveOnScreen, SaveAndSaveAsRefuseWhatIsNoFileWithTheTrueReasonOnScreenAndStandardError) {
    testsupport::ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = fs::canonical(scratch.path());
    tools::ScatterFilePlan plan;
    plan.lines = 0;
    plan.pointsPerLine = kRecords;
    ASSERT_TRUE(tools::writeScatterFile((dir / "d.dat").string(), plan));
    struct Planted {
        const char* typed;
        const char* what;
        // Where the name's folder is what refuses (not there, or a file): what is said of it.
        const char* folderSaid = nullptr;
    };
    std::vector<Planted> planted = {{"dir", "a folder"}, {"pipe", "a pipe"}, {"loopa", "a loop of links"}};
    fs::create_directory(dir / "dir.dat");
    ASSERT_EQ(::mkfifo((dir / "pipe.dat").c_str(), 0644), 0);
    fs::create_symlink("loopb.dat", dir / "loopa.dat");
    fs::create_symlink("loopa.dat", dir / "loopb.dat");
    if (geteuid() == 0) {
        ASSERT_EQ(::mknod((dir / "dev.dat").c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
        planted.push_back({"dev", "a device"});
    }
    struct stat before[4];
    for (size_t i = 0; i < planted.size(); ++i)
        ASSERT_EQ(::lstat((dir / (std::string(planted[i].typed) + ".dat")).c_str(), &before[i]), 0);
    // A folder that is not there, and a file taken for one: refused when typed, the folder
    // named; the current folder's file of the name stays as it was.
    std::ofstream(dir / "x.dat") << "kept\n";
    const size_t plantedAtNames = planted.size();
    planted.push_back({"typo/x", "", "Error: Directory \"typo\" does not exist."});
    planted.push_back({"d.dat/x", "", "Error: \"d.dat\" is not a directory."});
    const auto said = [&](const Planted& p, const std::string& errors) {
        if (p.folderSaid == nullptr) return saidOnStandardError(errors, std::string(p.typed) + ".dat", p.what);
        int count = 0;
        std::istringstream lines(errors);
        for (std::string line; std::getline(lines, line);)
            count += line.rfind("quarry: ", 0) == 0 && line.find(p.folderSaid) != std::string::npos ? 1 : 0;
        return count;
    };

    testsupport::QuarryProcess quarry;
    ASSERT_NO_FATAL_FAILURE(startWithAPointAdded(quarry, dir, "d.dat"));
    const std::string asked = "file name to save, then";
    press("s", true);
    ASSERT_TRUE(quarry.waitForLog(asked)) << quarry.log();
    const std::string askedAgain = "Enter another name:";
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.typed);
        const int askedBefore = quarry.logCount(askedAgain);
        testsupport::typeText(user_, std::string(p.typed) + "\r");
        ASSERT_TRUE(testsupport::waitUntil([&] { return said(p, quarry.errors()) > 0; }, 10000))
            << quarry.errors() << quarry.logTail();
        // Asked again at once, the refusal above the question.
        EXPECT_TRUE(testsupport::waitUntil([&] { return quarry.logCount(askedAgain) > askedBefore; }, 1000))
            << "the name is not asked again at once\n" << quarry.logTail();
        ASSERT_TRUE(testsupport::waitUntil([&] { return quarry.logCount(askedAgain) > askedBefore; }, 10000))
            << "the name is asked again\n" << quarry.logTail();
        const int refusalLines = p.folderSaid == nullptr ? 4 : 3;
        EXPECT_TRUE(testsupport::waitUntil([&] { return testsupport::statusBoxLines(user_) >= refusalLines; }, 1000))
            << "the refusal above the question in the status box";
        EXPECT_EQ(said(p, quarry.errors()), 1) << quarry.errors();
    }
    EXPECT_EQ(testsupport::readAll(dir / "x.dat"), "kept\n") << "the current folder's file was written";
    for (const char* key : {"e", "Return"}) user_.tapKey(key);
    ASSERT_TRUE(quarry.waitForLog("Data file saved to\n\"e.dat\"")) << quarry.log();
    EXPECT_EQ(countRecords(dir / "e.dat"), kRecords + 1);
    EXPECT_EQ(quarry.log().find("exists in directory"), std::string::npos) << "the overwrite question was asked";
    for (size_t i = 0; i < plantedAtNames; ++i) {
        struct stat after {};
        ASSERT_EQ(::lstat((dir / (std::string(planted[i].typed) + ".dat")).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before[i].st_ino) << planted[i].typed;
        EXPECT_EQ(after.st_mode & S_IFMT, before[i].st_mode & S_IFMT) << planted[i].typed;
    }

    // The set now follows e.dat: another program puts a pipe in its place, and " Save" is
    // refused before the question whether to overwrite a changed file.
    press("f", true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return quarry.logCount("Data point added.") >= 2; }, 10000)) << quarry.log();
    fs::remove(dir / "e.dat");
    ASSERT_EQ(::mkfifo((dir / "e.dat").c_str(), 0644), 0);
    press("w", true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return saidOnStandardError(quarry.errors(), "e.dat", "a pipe") > 0; }, 10000))
        << quarry.errors() << quarry.logTail();
    testsupport::XTestDriver::pause(800);
    EXPECT_GE(testsupport::statusBoxLines(user_), 3) << "the refusal in the status box";
    EXPECT_EQ(quarry.log().find("changed since it was read"), std::string::npos) << "a question no answer could help";
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "e.dat")));
    quarry.stop();
}
