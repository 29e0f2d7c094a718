// The private folder worked in through its descriptor: files made exclusively inside it, a
// folder whose name was swapped for a link still reached as itself and emptied, with the
// link and what it leads to untouched; a walk that removes a link inside as a link; what a
// killed run left removed only where the program can prove it made it; and the process's
// PATH kept to absolute entries, never empty.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/private_directory.h"
#include "support/ordinary_user.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// A process id no process has: a child that has ended and been reaped.
pid_t endedProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// The files below a folder, each as its path inside it and its content.
std::vector<std::string> contentsOf(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator at(folder, error), end; !error && at != end; at.increment(error)) {
        const std::string inside = fs::relative(at->path(), folder).string();
        found.push_back(at->is_regular_file() ? inside + "=" + testsupport::readAll(at->path()) : inside + "/");
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The lines of a mark that name this host and this boot.
std::string thisHostAndBoot() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string boot = testsupport::readAll("/proc/sys/kernel/random/boot_id");
    while (!boot.empty() && boot.back() == '\n') boot.pop_back();
    return std::string("host ") + host + "\nboot " + boot + "\n";
}

}  // namespace

TEST(PrivateDirectory, ASwappedNameLeadsNowhereAndTheFolderIsEmptiedThroughWhatIsHeld) {
    testsupport::ScratchDir scratch;
    const fs::path base = fs::canonical(scratch.path()), outside = base / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "capture.rgb") << "the user's own";

    PlatformPrivateDirectory folder;
    ASSERT_TRUE(folder.make(base.string(), "quarry-7-")) << folder.failureText();
    const fs::path made = folder.path();
    struct stat status;
    ASSERT_EQ(::lstat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    FILE* file = folder.createFile("capture.rgb");
    ASSERT_NE(file, nullptr);
    std::fputs("capture", file);
    std::fclose(file);
    errno = 0;
    EXPECT_EQ(folder.createFile("capture.rgb"), nullptr) << "an existing name is never opened";
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(folder.makeDirectory("answers"));
    fs::create_directory_symlink(outside, made / "answers" / "link");

    // The name is swapped for a link to the user's folder.
    const fs::path away = base / "away";
    fs::rename(made, away);
    fs::create_directory_symlink(outside, made);
    ASSERT_TRUE(folder.rename("capture.rgb", "converted.rgb"));
    FILE* read = folder.openFile("converted.rgb");
    ASSERT_NE(read, nullptr);
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, read), 7u);
    std::fclose(read);
    EXPECT_STREQ(text, "capture");
    EXPECT_EQ(testsupport::readAll(outside / "capture.rgb"), "the user's own");
    EXPECT_FALSE(fs::exists(outside / "converted.rgb"));

    EXPECT_FALSE(folder.removeAll()) << "the folder itself is not at its name";
    EXPECT_FALSE(folder.isOpen());
    EXPECT_TRUE(fs::is_empty(away)) << "its contents go through what was held";
    EXPECT_TRUE(fs::is_symlink(made)) << "what stands at its name is not touched";
    EXPECT_EQ(testsupport::readAll(outside / "capture.rgb"), "the user's own") << "the walk followed a link";

    // The ordinary end: everything and the folder go.
    PlatformPrivateDirectory plain;
    ASSERT_TRUE(plain.make(base.string(), "quarry-7-"));
    const fs::path plainPath = plain.path();
    FILE* kept = plain.createFile("a");
    ASSERT_NE(kept, nullptr);
    std::fclose(kept);
    ASSERT_TRUE(plain.makeDirectory("sub"));
    EXPECT_TRUE(plain.removeAll()) << plain.failureText();
    EXPECT_FALSE(fs::exists(fs::symlink_status(plainPath)));
}

// A group project folder (set-group-ID, 2775): the folder made inside inherits the bit, is
// still the user's alone and is worked in; one a killed run left there carries its mark and
// goes at the next clean-up, as anywhere else.
TEST(PrivateDirectory, AFolderInASetGroupIdProjectFolderIsMadeUsedAndCleanedUp) {
    testsupport::ScratchDir scratch;
    const fs::path project = fs::canonical(scratch.path()) / "project";
    fs::create_directories(project);
    ASSERT_EQ(::chmod(project.c_str(), 02775), 0);
    const std::string prefix = "quarry-" + std::to_string(endedProcessId()) + "-";

    PlatformPrivateDirectory folder;
    ASSERT_TRUE(folder.make(project.string(), prefix, true)) << folder.failureText();
    const fs::path made = folder.path();
    struct stat status;
    ASSERT_EQ(::lstat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "for the user alone";
    FILE* file = folder.createFile("capture.rgb");
    ASSERT_NE(file, nullptr) << std::strerror(errno);
    std::fclose(file);
    folder.close();  // as a killed run leaves it

    std::vector<std::string> removed, left;
    EXPECT_EQ(platformRemoveStaleDirectories(project.string(), "quarry-", {"capture.*"}, &removed, &left), 1);
    EXPECT_EQ(removed, std::vector<std::string>{made.string()});
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_FALSE(fs::exists(fs::symlink_status(made)));

    // A folder of that form without the mark still stays, in a project folder too.
    PlatformPrivateDirectory unmarked;
    ASSERT_TRUE(unmarked.make(project.string(), prefix)) << unmarked.failureText();
    const fs::path plain = unmarked.path();
    unmarked.close();
    EXPECT_EQ(platformRemoveStaleDirectories(project.string(), "quarry-", {"capture.*"}), 0);
    EXPECT_TRUE(fs::is_directory(plain));
}

// Only absolute entries stay; where none is left, PATH is the system's default path (never
// empty, which execvp takes for the current directory), and that is returned.
TEST(PrivateDirectory, OnlyAbsolutePathEntriesAreKept) {
    const char* saved = std::getenv("PATH");
    const std::string keep = saved != nullptr ? saved : "";
    const size_t size = confstr(_CS_PATH, nullptr, 0);
    ASSERT_GT(size, 1u);
    std::string system(size, '\0');
    confstr(_CS_PATH, &system[0], size);
    system.resize(size - 1);
    struct Case {
        const char* path;
        std::string kept;
        std::vector<std::string> dropped;
        bool systemDefault;
    };
    const Case cases[] = {{".::/usr/bin:/bin", "/usr/bin:/bin", {".", ""}, false},
                          {"/usr/bin:/bin", "/usr/bin:/bin", {}, false},
                          {"bin:/opt/x/bin:", "/opt/x/bin", {"bin", ""}, false},
                          {"", system, {""}, true},
                          {".", system, {"."}, true},
                          {":", system, {"", ""}, true},
                          {"./", system, {"./"}, true},
                          {"./tools:../up", system, {"./tools", "../up"}, true}};
    for (const Case& c : cases) {
        setenv("PATH", c.path, 1);
        std::string said = "not set";
        EXPECT_EQ(platformDropRelativePathEntries(&said), c.dropped) << c.path;
        EXPECT_EQ(std::string(std::getenv("PATH")), c.kept) << c.path;
        EXPECT_EQ(said, c.systemDefault ? c.kept : std::string()) << c.path;
    }
    setenv("PATH", keep.c_str(), 1);
}

// Folders "quarry-<pid>-XXXXXX" of runs that have ended, in a temporary directory others may
// write (0777, not sticky): a folder the program made and left (its mark inside) goes with
// the names the program writes there; one that also holds a name the program does not write
// keeps that name and stays; the user's own folder that the other user renamed to such a
// name, and a folder the program made that the other user moved onto another such name, stay
// whole, and each left folder is said with why.
TEST(PrivateDirectory, OnlyFoldersTheProgramProvablyMadeAreRemovedWithTheNamesItWrites) {
    if (geteuid() != 0) GTEST_SKIP() << "playing the other user needs root";
    testsupport::ScratchDir scratch;
    const fs::path base = fs::canonical(scratch.path());
    ASSERT_EQ(::chmod(base.c_str(), 0777), 0);
    const std::string dead = std::to_string(endedProcessId());
    const std::string prefix = "quarry-" + dead + "-";
    const std::vector<std::string> ownNames = {"capture.*", "converted.*", "scene.wrl"};

    auto leave = [&](bool extra) {
        PlatformPrivateDirectory folder;
        EXPECT_TRUE(folder.make(base.string(), prefix, true)) << folder.failureText();
        for (const char* name : {"capture.rgb", "converted.jpg", "scene.wrl"}) {
            FILE* file = folder.createFile(name);
            EXPECT_NE(file, nullptr) << name;
            if (file != nullptr) std::fclose(file);
        }
        if (extra) std::ofstream(fs::path(folder.path()) / "notes.txt") << "the user's note";
        const fs::path made = folder.path();
        folder.close();  // as a killed run leaves it
        return made;
    };
    const fs::path left = leave(false), withNote = leave(true), moved = leave(false);
    const fs::path results = base / "results", renamed = base / (prefix + "abcdef"), movedTo = base / (prefix + "Moved1");
    fs::create_directories(results / "sub");
    ASSERT_EQ(::chmod(results.c_str(), 0700), 0);
    std::ofstream(results / "a.txt") << "a";
    std::ofstream(results / "sub" / "b.txt") << "b";
    std::ofstream(results / "capture.rgb") << "the user's capture";
    const std::vector<std::string> resultsBefore = contentsOf(results), movedBefore = contentsOf(moved);

    // The other user may rename entries of the temporary directory, not look into them.
    const std::string renaming = testsupport::runAsOrdinaryUser({}, [&]() -> std::string {
        if (::rename(results.c_str(), renamed.c_str()) != 0) return std::string("rename results: ") + std::strerror(errno);
        if (::rename(moved.c_str(), movedTo.c_str()) != 0) return std::string("rename moved: ") + std::strerror(errno);
        return "";
    });
    ASSERT_EQ(renaming, "");

    std::vector<std::string> removed, kept;
    EXPECT_EQ(platformRemoveStaleDirectories(base.string(), "quarry-", ownNames, &removed, &kept), 1);
    EXPECT_EQ(removed, std::vector<std::string>{left.string()});
    EXPECT_FALSE(fs::exists(fs::symlink_status(left))) << "the folder the program left stays";

    EXPECT_EQ(contentsOf(renamed), resultsBefore) << "the user's renamed folder was not left whole";
    EXPECT_EQ(contentsOf(movedTo), movedBefore) << "a marked folder moved onto another name was taken for it";
    EXPECT_EQ(contentsOf(withNote), (std::vector<std::string>{".quarry-folder=made by quarry as " +
                                                                   withNote.filename().string() + "\n" + thisHostAndBoot(),
                                                               "notes.txt=the user's note"}))
        << "the program's names go, the others stay";

    struct Said {
        fs::path folder;
        const char* why;
    };
    for (const Said& said : {Said{renamed, "it carries no mark of a folder this program made there"},
                             Said{movedTo, "it carries no mark of a folder this program made there"},
                             Said{withNote, "it holds names this program does not write there"}}) {
        const std::string start = said.folder.string() + ": " + said.why;
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }),
                  1)
            << "not said once: " << start;
    }
    EXPECT_EQ(kept.size(), 3u);
}

// Folders of the program's own shared by two machines (a project folder on a network disk):
// the mark names the host and the boot a folder was made on. A folder whose mark names
// another host stays whole whatever its process id means here, and so does one whose mark
// names no host (an older run's, which may have been on another machine); each is said with
// why. This host's folder goes when its run has ended: its process is gone, or the machine
// has started again since (its boot is past, even where a process of that id runs now).
TEST(PrivateDirectory, OnlyThisHostsFoldersWhoseRunEndedAreRemoved) {
    testsupport::ScratchDir scratch;
    const fs::path base = fs::canonical(scratch.path());
    const std::string ended = std::to_string(endedProcessId()), running = std::to_string(getppid());
    // A folder the program made for the process id, its mark then made to say what the case says.
    auto made = [&](const std::string& process, const std::string& markAfterName) {
        PlatformPrivateDirectory folder;
        EXPECT_TRUE(folder.make(base.string(), "synco_" + process + "_", true)) << folder.failureText();
        FILE* file = folder.createFile("sv1_00001.vue");
        if (file != nullptr) std::fclose(file);
        const fs::path path = folder.path();
        folder.close();
        if (markAfterName != "as made")
            std::ofstream(path / ".quarry-folder", std::ios::trunc)
                << "made by quarry as " << path.filename().string() << "\n" << markAfterName;
        return path;
    };
    const fs::path endedHere = made(ended, "as made");
    const fs::path pastBoot = made(running, thisHostAndBoot().substr(0, thisHostAndBoot().find("boot ")) +
                                                "boot 00000000-0000-0000-0000-000000000000\n");
    const fs::path otherHost = made(ended, "host elsewhere.example\nboot 11111111-2222-3333-4444-555555555555\n");
    const fs::path noHost = made(ended, "");
    const fs::path liveHere = made(running, "as made");

    std::vector<std::string> removed, left;
    EXPECT_EQ(platformRemoveStaleDirectories(base.string(), "synco_", {"sv*"}, &removed, &left), 2);
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected = {endedHere.string(), pastBoot.string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const fs::path& stays : {otherHost, noHost, liveHere})
        EXPECT_TRUE(fs::exists(stays / "sv1_00001.vue")) << stays << " was emptied";
    struct Said {
        fs::path folder;
        const char* why;
    };
    for (const Said& said :
         {Said{otherHost, "it was made on another host (elsewhere.example), whose runs are not judged here"},
          Said{noHost, "its mark names no host"}, Said{liveHere, "its run still goes on"}}) {
        const std::string start = said.folder.string() + ": " + said.why;
        EXPECT_EQ(std::count_if(left.begin(), left.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }),
                  1)
            << "not said once: " << start;
    }
}
