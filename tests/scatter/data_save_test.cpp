// Where saving a data file writes, and what a failed save leaves: through a symbolic link to
// the file it names, keeping the file's permission bits, in place where the directory takes
// no new file or the file has a second name (a hard link, which keeps the new content) in a
// folder only the user may change, as a new file (which is said) where others may change it,
// and
// refused by a file size limit or a full disk (a small tmpfs) with the file
// as it was, the reason said and the edits kept for a save that can succeed.
//
// Every case runs in a child process as an ordinary user (uid 65534 when the test runs as
// root, for whom a read-only directory would take files all the same), the full disk cases
// in a private mount namespace of their own, so that nothing outlives the case.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <string>
#include <vector>

#include "data/replacing_file.h"
#include "scatter/data_editing.h"
#include "scatter/data_saving.h"
#include "scatter/model_data.h"
#include "scatter_test_support.h"
#include "support/data_records.h"
#include "support/ordinary_user.h"
#include "support/run_program.h"
#include "tools/lib/scatter_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLoadedRecords = 20;
constexpr int kAddedPoints = 600;

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return bool(out);
}

// ---- the child process -----------------------------------------------------------------------

// An unprivileged process may mount a tmpfs in a user namespace of its own, mapping only
// itself; the capabilities it has there are then dropped, so that permissions count again.
bool enterOwnUserNamespace(std::string& why) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        why = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    if (!writeText("/proc/self/setgroups", "deny") ||
        !writeText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !writeText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
        why = "cannot map the user namespace";
        return false;
    }
    return true;
}

bool dropCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    return syscall(SYS_capset, &header, data) == 0;
}

// A 64 KiB tmpfs at disk, seen by this process only.
bool mountSmallDisk(const fs::path& disk, std::string& why) {
    const bool root = geteuid() == 0;
    if (root ? unshare(CLONE_NEWNS) != 0 : !enterOwnUserNamespace(why)) {
        if (why.empty()) why = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0) {
        why = std::string("mount: ") + std::strerror(errno);
        return false;
    }
    if (!root && !dropCapabilities()) {
        why = std::string("capset: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Runs body in a child process as an ordinary user, in dir (made the user's), with a small
// disk mounted at dir/disk when asked. What body returned, or "unavailable: why" when the
// small disk cannot be had.
std::string runAsOrdinaryUser(const fs::path& dir, bool smallDisk, const std::function<std::string()>& body) {
    return testsupport::runAsOrdinaryUser({dir.string(), (dir / "disk").string()}, body, [&]() -> std::string {
        std::string why;
        if (smallDisk && !mountSmallDisk(dir / "disk", why)) return "unavailable: " + why;
        return "";
    });
}

// ---- the cases -------------------------------------------------------------------------------

// What stands in the save's way once the edits are made; lifted for a second save after a
// failed one.
enum Restriction : unsigned {
    kNone = 0,
    kReadOnlyDirectory = 1,
    kReadOnlyFile = 2,
    kFileSizeLimit = 4,
    kFullDisk = 8,  // the file lives on the 64 KiB tmpfs
    kHardLink = 16, // the file has a second name, hard.dat beside it
    kOpenFolder = 32,  // its folder is open to all for writing: another user may have moved a name there
};

struct SaveCase {
    const char* name;
    bool link;  // the file is reached through a symbolic link
    unsigned restrictions;
    unsigned mode;  // the file's permission bits
    // What the case must show.
    bool saved;
    const char* message;
    bool inPlace;  // the file keeps its inode
};

// Fills the disk at dir up, then frees a few pages: less room than the edited file needs.
bool fillDisk(const fs::path& dir) {
    const std::string filler = (dir / "filler").string();
    FILE* file = std::fopen(filler.c_str(), "wb");
    if (file == nullptr) return false;
    std::vector<char> block(4096, 'f');
    long size = 0;
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
        size += static_cast<long>(block.size());
    }
    std::fclose(file);
    return truncate(filler.c_str(), size > 8192 ? size - 8192 : 0) == 0;
}

// The names in directory other than the data file, the link and the filler.
std::string strayFiles(const fs::path& directory) {
    std::string names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (name != "d.dat" && name != "data.dat" && name != "hard.dat" && name != "filler") names += name + " ";
    }
    return names.empty() ? "none" : names;
}

// What the case showed, in words that compare with what it must show.
std::string describe(bool saved, const std::string& message, bool isNew, bool sameInode, const std::string& mode,
                     bool link, const std::string& stray) {
    return "saved=" + std::to_string(saved) + " message=" + message + " content=" + (isNew ? "new" : "old") +
           " inode=" + (sameInode ? "same" : "new") + " mode=" + mode + " link=" + (link ? "kept" : "none") +
           " stray=" + stray;
}

std::string expected(const SaveCase& c) {
    std::string text = describe(c.saved, c.message, c.saved, !c.saved || c.inPlace, "kept", c.link, "none");
    if (c.restrictions & kHardLink)
        text += c.inPlace ? " hard.dat=the same file" : " hard.dat=another file holding the old content";
    if (!c.saved) text += " second save=saved records=" + std::to_string(kLoadedRecords + kAddedPoints);
    return text;
}

// "kept", or the permission bits before and after.
std::string modeChange(unsigned before, unsigned after) {
    if ((before & 0777) == (after & 0777)) return "kept";
    char text[32];
    std::snprintf(text, sizeof text, "0%o-became-0%o", before & 0777, after & 0777);
    return text;
}

// Loads the file, adds points, saves it under the case's restriction and tells what came of
// it; a failed save is followed by a second one with the restriction lifted.
std::string runCase(const fs::path& dir, const SaveCase& c) {
    const fs::path files = (c.restrictions & kFullDisk) ? dir / "disk" : dir / "files";
    const fs::path own = dir / "tmp";
    fs::create_directories(files);
    fs::create_directories(own);
    fs::create_directories(dir / "real");
    // The temporary directory of the save is the case's own, named as the program names its
    // own: nothing may be left there.
    setReplacingFileScratchDirectory(own.string());
    const fs::path real = c.link ? dir / "real" / "data.dat" : files / "d.dat";
    tools::ScatterFilePlan plan;
    plan.lines = 0;
    plan.pointsPerLine = kLoadedRecords;
    if (!tools::writeScatterFile(real.string(), plan)) return "cannot write the data file";
    if (c.link) fs::create_symlink(fs::path("..") / "real" / "data.dat", files / "d.dat");
    if (c.restrictions & kHardLink) fs::create_hard_link(real, files / "hard.dat");
    fs::permissions(real, static_cast<fs::perms>(c.mode));
    const std::string original = testsupport::readAll(real);
    struct stat before;
    stat(real.c_str(), &before);

    scattertest::ScriptedUser user;
    static std::vector<std::string>* posted = nullptr;
    std::vector<std::string> messages;
    posted = &messages;
    gScatterHooks.postMessage = [](int, const char* text, int) { posted->push_back(text); };
    int status = 0;
    std::string message;
    const std::string path = (files / "d.dat").string();
    ModelData model(nullptr, path.c_str(), "\"z\"", 1, nullptr, &message, &status);
    if (status != kDataOk) return "cannot load: " + message;
    user.activeFile = &model;
    for (int i = 0; i < kAddedPoints; ++i) {
        const double world[3] = {model.origin[0] + i, model.origin[1] + 2.0 * i, model.origin[2] - i};
        if (!addDataPoint(model, world)) return "cannot add a point";
    }
    // What the edited file must hold, written where nothing restricts it.
    const fs::path reference = dir / "reference.dat";
    if (model.save(reference.c_str(), 0) != kDataOk) return "cannot write the reference";
    const std::string edited = testsupport::readAll(reference);

    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    if ((c.restrictions & kFullDisk) && !fillDisk(files)) return "cannot fill the disk";
    if (c.restrictions & kReadOnlyFile) fs::permissions(real, static_cast<fs::perms>(0444));
    if (c.restrictions & kReadOnlyDirectory) fs::permissions(files, static_cast<fs::perms>(0555));
    if (c.restrictions & kOpenFolder) fs::permissions(files, static_cast<fs::perms>(0777));
    if (c.restrictions & kFileSizeLimit) {
        signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = original.size() + 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    struct stat restricted;
    stat(real.c_str(), &restricted);
    const int saved = saveDataFile(&model, nullptr);
    setrlimit(RLIMIT_FSIZE, &unlimited);
    struct stat after;
    stat(real.c_str(), &after);
    const std::string content = testsupport::readAll(real);
    std::string shown = messages.empty() ? "(none)" : messages.back();
    std::string out = describe(saved == 1, shown, content == edited && content != original,
                               before.st_ino == after.st_ino, modeChange(restricted.st_mode, after.st_mode),
                               c.link && fs::is_symlink(files / "d.dat") &&
                                   fs::read_symlink(files / "d.dat") == fs::path("..") / "real" / "data.dat",
                               strayFiles(files) == "none" && strayFiles(own) == "none" ? "none"
                                                                                         : strayFiles(files) + strayFiles(own));
    if (c.restrictions & kHardLink) {
        struct stat other;
        const bool same = stat((files / "hard.dat").c_str(), &other) == 0 && other.st_ino == after.st_ino &&
                          other.st_dev == after.st_dev;
        out += same ? " hard.dat=the same file" : " hard.dat=another file";
        if (!same && testsupport::readAll(files / "hard.dat") == original) out += " holding the old content";
    }
    if (content != edited && content != original) out += " (the file holds neither the old nor the new content)";
    if (saved == 1) return out;
    // The edits are kept: with the restriction lifted the same model saves them all.
    fs::permissions(files, static_cast<fs::perms>(0755));
    fs::permissions(real, static_cast<fs::perms>(c.mode | 0200));
    std::error_code ignored;
    fs::remove(files / "filler", ignored);
    const int again = saveDataFile(&model, nullptr);
    out += std::string(" second save=") + (again == 1 ? "saved" : "failed") +
           " records=" + std::to_string(testsupport::countDataRecords(testsupport::readAll(real)));
    if (again != 1) out += " (" + messages.back() + ")";
    return out;
}

const std::vector<SaveCase> kCases = {
    {"a plain file keeps its permission bits", false, kNone, 0640, true, "Data file saved to~\"d.dat\"", false},
    {"a symbolic link stays a link to the file it names", true, kNone, 0604, true, "Data file saved to~\"d.dat\"",
     false},
    {"a read-only directory takes the writable file in place", false, kReadOnlyDirectory, 0620, true,
     "Data file saved to~\"d.dat\"", true},
    {"a read-only directory and file refuse the save", false, kReadOnlyDirectory | kReadOnlyFile, 0644, false,
     "Error: no write permission~for d.dat", true},
    {"a file size limit refuses the new file", false, kFileSizeLimit, 0644, false,
     "Error: d.dat~not saved:~File too large.", true},
    {"a full disk refuses the new file", false, kFullDisk, 0644, false,
     "Error: d.dat~not saved:~No space left on device.", true},
    {"a full disk puts the old content back in place", false, kFullDisk | kReadOnlyDirectory, 0644, false,
     "Error: d.dat~not saved:~No space left on device.", true},
    {"a file with a second name is written in place: both names hold the new content", false, kHardLink, 0640, true,
     "Data file saved to~\"d.dat\"", true},
    {"a file with a second name behind a symbolic link is written in place", true, kHardLink, 0600, true,
     "Data file saved to~\"d.dat\"", true},
    {"a file with a second name in a folder open to all is saved as a new file, and that is said", false,
     kHardLink | kOpenFolder, 0640, true,
     "Data file saved to~\"d.dat\"~as a new file: its other~names keep the old content.", false},
    {"a full disk puts the old content of a file with a second name back in place", false, kFullDisk | kHardLink,
     0644, false, "Error: d.dat~not saved:~No space left on device.", true},
};

}  // namespace

TEST(DataSave, LinksPermissionBitsReadOnlyDirectoriesAndWriteErrors) {
    std::vector<std::string> unavailable;
    for (const SaveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        char pattern[] = "/tmp/quarry-datasave-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fs::path dir = pattern;
        fs::create_directory(dir / "disk");
        const std::string observed = runAsOrdinaryUser(dir, c.restrictions & kFullDisk, [&] { return runCase(dir, c); });
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
        fs::remove_all(dir, error);
        if (observed.rfind("unavailable: ", 0) == 0) {
            unavailable.push_back(std::string(c.name) + ": " + observed);
            continue;
        }
        EXPECT_EQ(observed, expected(c));
    }
    if (!unavailable.empty()) GTEST_SKIP() << "cases that could not run here: " << unavailable.front();
}

// What a save says of itself is worded from its parts, whatever the file is called: a name
// holding "; " or ", and " (the words that join the notice's own parts) is said whole, and
// the notice follows it. A file with a second name in a folder open to all becomes a new
// file, as said; the user's own read-only file in a group the user is not in is replaced,
// and its group could not be kept.
TEST(DataSave, TheSavedNoticeKeepsANameHoldingItsOwnWords) {
    struct Case {
        const char* name;
        bool secondName;  // else a read-only file in the administrator's group
        const char* notice;
    };
    const Case cases[] = {
        {"run; 2.dat", true, "~as a new file: its other~names keep the old content."},
        {"wells, and tops.dat", false, "~its group could not be kept."},
        {"a; b, and c.dat", true, "~as a new file: its other~names keep the old content."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.secondName && geteuid() != 0) {
            // Only the administrator can give the user's file a group the user is not in.
            continue;
        }
        char pattern[] = "/tmp/quarry-datasave-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fs::path dir = pattern;
        const fs::path files = dir / "files", file = files / c.name;
        fs::create_directories(files);
        tools::ScatterFilePlan plan;
        plan.lines = 0;
        plan.pointsPerLine = kLoadedRecords;
        ASSERT_TRUE(tools::writeScatterFile(file.string(), plan));
        if (c.secondName) fs::create_hard_link(file, files / "hard.dat");
        // The folders and (with a second name) the file are the user's; the read-only file is
        // given its group below.
        std::vector<std::string> given = {dir.string(), files.string()};
        if (c.secondName) given.push_back(file.string());
        const std::string observed = testsupport::runAsOrdinaryUser(
            given,
            [&]() -> std::string {
                if (c.secondName) fs::permissions(files, static_cast<fs::perms>(0777));
                setReplacingFileScratchDirectory(dir.string());
                scattertest::ScriptedUser user;
                static std::vector<std::string>* posted = nullptr;
                std::vector<std::string> messages;
                posted = &messages;
                gScatterHooks.postMessage = [](int, const char* text, int) { posted->push_back(text); };
                int status = 0;
                std::string message;
                ModelData model(nullptr, file.c_str(), "\"z\"", 1, nullptr, &message, &status);
                if (status != kDataOk) return "cannot load: " + message;
                user.activeFile = &model;
                const double world[3] = {model.origin[0] + 1, model.origin[1] + 2, model.origin[2] - 1};
                if (!addDataPoint(model, world)) return "cannot add a point";
                if (saveDataFile(&model, nullptr) != 1) return "not saved: " + (messages.empty() ? "" : messages.back());
                return messages.empty() ? std::string("(nothing said)") : messages.back();
            },
            [&]() -> std::string {
                // The user's own file, read-only, in the administrator's group.
                if (!c.secondName && (::chown(file.c_str(), testsupport::kOrdinaryUser, 0) != 0 ||
                                      ::chmod(file.c_str(), 0440) != 0))
                    return std::string("cannot give the file its group: ") + std::strerror(errno);
                return "";
            });
        std::error_code error;
        fs::remove_all(dir, error);
        EXPECT_EQ(observed, std::string("Data file saved to~\"") + c.name + "\"" + c.notice);
    }
}
