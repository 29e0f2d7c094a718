// Black-box: a save keeps the file as everyone who shares it had it. A real quarry process,
// run as an ordinary user ("nobody", primary group "nogroup"; the test, root, plays the
// colleague and the other user), writes its view with -vo over files shared in each way the
// one writer tells apart:
// - a colleague's file the group may write, in a folder the user may not write: written in
//   place, keeping its owner;
// - a colleague's file with one name in a folder the group may write: in place, keeping its
//   owner and group;
// - the user's hard link moved by another user onto the output's name, in a folder others may
//   write: the name becomes a new file and the user's other name keeps its content, as said;
// - the user's own file with an access list and an extended attribute: replaced, keeping the
//   list (the group's entry never widened to the mask's rights) and the attribute;
// - the user's own file: replaced by a new file keeping its mode and group;
// - the user's own file with a second name in a private folder: in place, both names show it;
// - a colleague's file the user may not write: refused, the refusal naming the file; with a
//   second name, in a folder of the shared group, refused too, keeping its inode and owner;
// - the user's own setgid file: replaced, keeping the bit;
// - the user's own read-only file with an extended attribute: replaced, keeping the attribute;
// - the user's own read-only file in a group the user is not in: replaced, saying that its
//   group could not be kept.
// A script's compressed VRML scene named with its ".gz" goes over a colleague's file the group
// may write, in a folder the user may not write, in place too: the one file named is checked
// and written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ordinary_user.h"
#include "support/quarry_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readAll;

constexpr uid_t kUser = testsupport::kOrdinaryUser;  // the user who runs the program
constexpr gid_t kUserGroup = 65534;                   // "nogroup", the user's group
constexpr uid_t kThirdUser = 1;                       // named in an access list ("daemon")

const char kOldText[] = "the old content, before the program writes\n";

bool isView(const std::string& text) { return text.find("#winysize") != std::string::npos; }

struct stat statOf(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// An access list as the kernel keeps it (system.posix_acl_access): a version word, then per
// entry a tag, its rights and the user or group it names.
std::string accessList(const std::vector<std::tuple<uint16_t, uint16_t, uint32_t>>& entries) {
    std::string bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(2, 4);
    for (const auto& [tag, rights, id] : entries) {
        put(tag, 2);
        put(rights, 2);
        put(id, 4);
    }
    return bytes;
}
constexpr uint16_t kUserObject = 0x01, kNamedUser = 0x02, kGroupObject = 0x04, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xffffffffu;

std::string attribute(const fs::path& path, const char* name) {
    char value[4096];
    const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
    return got < 0 ? std::string() : std::string(value, static_cast<size_t>(got));
}

// What a case writes: the view, by -vo, or a compressed VRML scene, by a script's "vrmlfile"
// (the user answering yes to the question whether the existing file is written over).
enum class Output { View, Scene };

// One file the output is written over, made by prepare in the case's folder; check looks at
// what the run left.
struct SharedCase {
    const char* what;
    std::function<fs::path(const fs::path& folder)> prepare;  // returns the output's name
    std::function<void(const fs::path& folder, const fs::path& target, const std::string& errors)> check;
    bool written = true;  // the output is written (else refused)
    Output output = Output::View;
};

class SharedFileWrites : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "playing the colleague and the other user needs root";
        ASSERT_FALSE(scratch_.path().empty());
        root_ = fs::canonical(scratch_.path());
        ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    }

    // A folder of the case's own, made by root with the given owner, group and mode.
    static fs::path folder(const fs::path& at, uid_t owner, gid_t group, mode_t mode) {
        fs::create_directories(at);
        EXPECT_EQ(::chown(at.c_str(), owner, group), 0);
        EXPECT_EQ(::chmod(at.c_str(), mode), 0);
        return at;
    }
    static fs::path file(const fs::path& at, uid_t owner, gid_t group, mode_t mode, const std::string& text = kOldText) {
        std::ofstream(at, std::ios::binary) << text;
        EXPECT_EQ(::chown(at.c_str(), owner, group), 0);
        EXPECT_EQ(::chmod(at.c_str(), mode), 0);
        return at;
    }

    // Runs every case at once, each in a quarry process of its own writing its view with -vo
    // (or its scene by a script), and checks each once the output stands (or the refusal is
    // said).
    void run(const std::vector<SharedCase>& cases) {
        struct Run {
            fs::path dir, target, work;
            std::unique_ptr<testsupport::QuarryProcess> quarry;
            int x = 0, y = 0;  // the window's place
        };
        std::vector<Run> runs;
        int scenes = 0;
        for (size_t i = 0; i < cases.size(); ++i) {
            const bool scene = cases[i].output == Output::Scene;
            Run r;
            // A scene's window is answered through: it lies below the views' windows, clear
            // of every other.
            r.x = scene ? 310 * scenes++ : 40 * static_cast<int>(i);
            r.y = scene ? 260 : 0;
            r.dir = root_ / ("case-" + std::to_string(i));
            fs::create_directories(r.dir);
            ASSERT_EQ(::chmod(r.dir.c_str(), 0755), 0);
            r.target = cases[i].prepare(r.dir);
            if (HasFatalFailure()) return;
            // The user's own start folder, with the model.
            r.work = folder(r.dir / "work", kUser, kUserGroup, 0755);
            EXPECT_TRUE(testsupport::writeTwoZoneModel(r.work / "model.faces"));
            EXPECT_EQ(::chown((r.work / "model.faces").c_str(), kUser, kUserGroup), 0);
            if (scene) {
                std::ofstream(r.work / "scene.script") << "scriptcycle 0\nfacesfile model.faces\nautovrml 1\nvrmlfile "
                                                        << r.target.string() << "\n";
            }
            r.quarry = std::make_unique<testsupport::QuarryProcess>();
            r.quarry->setLauncher("setpriv --reuid=65534 --regid=65534 --clear-groups");
            const std::string home = testsupport::quoted(r.work.string());
            ASSERT_TRUE(r.quarry->start(r.work,
                                        "HOME=" + home + " XDG_RUNTIME_DIR=" + home +
                                            " PATH=/usr/bin:/bin SV_MODELWIN_GEOM=300x200+" + std::to_string(r.x) + "+" +
                                            std::to_string(r.y),
                                        scene ? std::string("-m scene.script")
                                              : "model.faces -m -vo " + testsupport::quoted(r.target.string())));
            runs.push_back(std::move(r));
        }
        std::unique_ptr<testsupport::XTestDriver> user;
        if (scenes > 0) {
            user = std::make_unique<testsupport::XTestDriver>();
            ASSERT_TRUE(user->isOpen()) << user->error();
        }
        for (size_t i = 0; i < cases.size(); ++i) {
            const SharedCase& c = cases[i];
            Run& r = runs[i];
            SCOPED_TRACE(c.what);
            if (c.output == Output::Scene) {
                // The scene's file exists: the user answers that it be written over.
                EXPECT_TRUE(r.quarry->waitForLog("wish to overwrite?", testsupport::kStartWaitMs)) << r.quarry->logTail();
                user->moveTo(r.x + 150, r.y + 100);
                EXPECT_TRUE(user->focusWindowAt(r.x + 150, r.y + 100));
                testsupport::XTestDriver::pause(150);
                user->tapKey("y");
                user->tapKey("Return");
            }
            const bool settled = testsupport::waitUntil(
                [&] {
                    if (c.output == Output::Scene) return r.quarry->log().find("VRML saved to") != std::string::npos;
                    return c.written ? isView(readAll(r.target)) : r.quarry->errors().find("nothing written") != std::string::npos;
                },
                testsupport::kStartWaitMs);
            // Written again at a later redraw, if any: the program is ended between writes.
            testsupport::XTestDriver::pause(300);
            r.quarry->stop();
            EXPECT_TRUE(settled) << r.quarry->errors() << r.quarry->logTail();
            c.check(r.dir, r.target, r.quarry->errors());
        }
    }

    testsupport::ScratchDir scratch_;
    fs::path root_;
};

}  // namespace

TEST_F(SharedFileWrites, EachSaveKeepsTheFileAsThoseWhoShareItHadIt) {
    // Whether the file system keeps access lists and attributes, tried on a file of the test's.
    const fs::path probe = file(root_ / "probe", 0, 0, 0640);
    const std::string probeList = accessList(
        {{kUserObject, 6, kNoId}, {kNamedUser, 6, kThirdUser}, {kGroupObject, 4, kNoId}, {kMask, 6, kNoId}, {kOther, 0, kNoId}});
    const bool lists = ::setxattr(probe.c_str(), "system.posix_acl_access", probeList.data(), probeList.size(), 0) == 0;
    const bool attributes = ::setxattr(probe.c_str(), "user.tag", "kept", 4, 0) == 0;

    std::vector<SharedCase> cases = {
        {"a colleague's file the group may write, in a folder the user may not write",
         [](const fs::path& dir) {
             // Root makes the file whatever the folder's mode says.
             const fs::path w2 = folder(dir / "w2", 0, 0, 0555);
             return file(w2 / "grp.vue", 0, kUserGroup, 0664);
         },
         [](const fs::path&, const fs::path& target, const std::string&) {
             const struct stat after = statOf(target);
             EXPECT_EQ(after.st_uid, 0u) << "the colleague's file changed owner";
             EXPECT_EQ(after.st_gid, kUserGroup);
             EXPECT_EQ(after.st_mode & 07777, 0664u);
         }},
        {"a colleague's file with one name, in a folder the group may write",
         [](const fs::path& dir) {
             const fs::path shared = folder(dir / "shared", 0, kUserGroup, 0775);
             return file(shared / "grp.vue", 0, kUserGroup, 0664);
         },
         [](const fs::path& dir, const fs::path& target, const std::string&) {
             const struct stat after = statOf(target);
             EXPECT_EQ(after.st_uid, 0u) << "the colleague's file was taken over";
             EXPECT_EQ(after.st_gid, kUserGroup);
             EXPECT_EQ(after.st_mode & 07777, 0664u);
             EXPECT_EQ(std::distance(fs::directory_iterator(dir / "shared"), fs::directory_iterator()), 1)
                 << "left beside the file";
         }},
        {"a colleague's file the group may write, with a second name, in a folder others may write",
         [](const fs::path& dir) {
             const fs::path open = folder(dir / "open", 0, 0, 0777);
             const fs::path target = file(open / "grp.vue", 0, kUserGroup, 0664);
             EXPECT_EQ(::link(target.c_str(), (open / "grp-other").c_str()), 0);
             return target;
         },
         [](const fs::path& dir, const fs::path& target, const std::string& errors) {
             const struct stat after = statOf(target);
             EXPECT_EQ(after.st_uid, 0u) << "the colleague's file was taken over";
             EXPECT_EQ(after.st_gid, kUserGroup);
             EXPECT_EQ(after.st_mode & 07777, 0664u);
             std::error_code error;
             EXPECT_TRUE(fs::equivalent(target, dir / "open" / "grp-other", error)) << "no longer one file";
             EXPECT_EQ(readAll(dir / "open" / "grp-other"), readAll(target));
             EXPECT_EQ(errors.find("other names keep the old content"), std::string::npos) << errors;
         }},
        {"the user's hard link moved by another user onto the output's name, in a folder others may write",
         [](const fs::path& dir) {
             const fs::path home = folder(dir / "uhome", kUser, kUserGroup, 0700);
             const fs::path precious = file(home / "precious", kUser, kUserGroup, 0600);
             const fs::path open = folder(dir / "open", 0, 0, 0777);
             EXPECT_EQ(::link(precious.c_str(), (open / "precious.bak").c_str()), 0);
             // The other user's doing: the user's second name moved onto the output's.
             EXPECT_EQ(::rename((open / "precious.bak").c_str(), (open / "out.vue").c_str()), 0);
             return open / "out.vue";
         },
         [](const fs::path& dir, const fs::path& target, const std::string& errors) {
             EXPECT_EQ(readAll(dir / "uhome" / "precious"), kOldText) << "the view went into the user's other name";
             EXPECT_EQ(statOf(dir / "uhome" / "precious").st_nlink, 1u);
             const struct stat after = statOf(target);
             EXPECT_EQ(after.st_uid, kUser);
             EXPECT_EQ(after.st_mode & 07777, 0600u) << "the new file is wider than the one it replaced";
             EXPECT_NE(errors.find("quarry: -vo: " + target.string() +
                                   " has other names, in a folder others may change: it is written as a new file, "
                                   "and its other names keep the old content\n"),
                       std::string::npos)
                 << errors;
         }},
        {"the user's own file, replaced by a new one",
         [](const fs::path& dir) {
             const fs::path mine = folder(dir / "mine", kUser, kUserGroup, 0755);
             return file(mine / "own.vue", kUser, kUserGroup, 0640);
         },
         [](const fs::path& dir, const fs::path& target, const std::string&) {
             const struct stat after = statOf(target);
             EXPECT_EQ(after.st_uid, kUser);
             EXPECT_EQ(after.st_gid, kUserGroup);
             EXPECT_EQ(after.st_mode & 07777, 0640u);
             EXPECT_EQ(after.st_nlink, 1u);
             EXPECT_EQ(std::distance(fs::directory_iterator(dir / "mine"), fs::directory_iterator()), 1)
                 << "left beside the file";
         }},
        {"the user's own file with a second name, in a folder only the user may change",
         [](const fs::path& dir) {
             const fs::path mine = folder(dir / "private", kUser, kUserGroup, 0700);
             const fs::path target = file(mine / "linked.vue", kUser, kUserGroup, 0600);
             EXPECT_EQ(::link(target.c_str(), (mine / "second-name").c_str()), 0);
             return target;
         },
         [](const fs::path& dir, const fs::path& target, const std::string&) {
             std::error_code error;
             EXPECT_TRUE(fs::equivalent(target, dir / "private" / "second-name", error)) << "no longer one file";
             EXPECT_EQ(readAll(dir / "private" / "second-name"), readAll(target));
         }},
        {"a colleague's file the user may not write, in a folder the user may not write",
         [](const fs::path& dir) {
             const fs::path w2 = folder(dir / "w2", 0, 0, 0555);
             return file(w2 / "theirs.vue", 0, 0, 0644);
         },
         [](const fs::path&, const fs::path& target, const std::string& errors) {
             EXPECT_EQ(readAll(target), kOldText);
             EXPECT_NE(errors.find("quarry: -vo: nothing written: " + target.string() + ": Permission denied"),
                       std::string::npos)
                 << "the refusal names the file: " << errors;
         },
         false},
        {"a colleague's file the user may not write, with a second name, in a folder of the shared group",
         [](const fs::path& dir) {
             const fs::path shared = folder(dir / "shared", 0, kUserGroup, 02775);
             const fs::path target = file(shared / "r1.vue", 0, kUserGroup, 0644);
             EXPECT_EQ(::link(target.c_str(), (shared / "r1_other.vue").c_str()), 0);
             return target;
         },
         [](const fs::path& dir, const fs::path& target, const std::string& errors) {
             const struct stat after = statOf(target);
             EXPECT_EQ(after.st_ino, statOf(dir / "shared" / "r1_other.vue").st_ino) << "the colleague's file was replaced";
             EXPECT_EQ(after.st_uid, 0u) << "the colleague's file was taken over";
             EXPECT_EQ(after.st_mode & 07777, 0644u);
             EXPECT_EQ(readAll(target), kOldText);
             EXPECT_EQ(std::distance(fs::directory_iterator(dir / "shared"), fs::directory_iterator()), 2)
                 << "left beside the file";
             EXPECT_NE(errors.find("quarry: -vo: nothing written: " + target.string() + ": Permission denied"),
                       std::string::npos)
                 << "the refusal names the file: " << errors;
         },
         false},
        {"the user's own setgid file",
         [](const fs::path& dir) {
             const fs::path mine = folder(dir / "mine", kUser, kUserGroup, 0755);
             return file(mine / "gid.vue", kUser, kUserGroup, 02640);
         },
         [](const fs::path&, const fs::path& target, const std::string&) {
             const struct stat after = statOf(target);
             EXPECT_EQ(after.st_uid, kUser);
             EXPECT_EQ(after.st_gid, kUserGroup);
             EXPECT_EQ(after.st_mode & 07777, 02640u) << "the set-group-ID bit was not kept";
         }},
        {"the user's own read-only file in a group the user is not in",
         [](const fs::path& dir) {
             const fs::path mine = folder(dir / "mine", kUser, kUserGroup, 0755);
             return file(mine / "other-group.vue", kUser, 0, 0444);
         },
         [](const fs::path&, const fs::path& target, const std::string& errors) {
             const struct stat after = statOf(target);
             EXPECT_EQ(after.st_uid, kUser);
             EXPECT_EQ(after.st_mode & 07777, 0404u) << "never wider than the file it replaced";
             EXPECT_NE(errors.find("quarry: -vo: " + target.string() +
                                   " is written as a new file, and its group could not be kept\n"),
                       std::string::npos)
                 << errors;
         }},
    };
    // The colleague's compressed scene, written over by the user's script in place: the same
    // file, the colleague's still, holding the new scene. (Without gzip the scene is written
    // uncompressed.)
    auto sceneBefore = std::make_shared<struct stat>();
    if (testsupport::onPath("gzip")) cases.push_back(
        {"a colleague's compressed scene the group may write, in a folder the user may not write",
         [sceneBefore](const fs::path& dir) {
             const fs::path w2 = folder(dir / "w2", 0, 0, 0555);
             const fs::path target = file(w2 / "X.wrl.gz", 0, kUserGroup, 0664);
             *sceneBefore = statOf(target);
             return target;
         },
         [sceneBefore](const fs::path& dir, const fs::path& target, const std::string& errors) {
             const struct stat after = statOf(target);
             EXPECT_EQ(after.st_ino, sceneBefore->st_ino) << "the colleague's file was replaced: " << errors;
             EXPECT_EQ(after.st_uid, 0u) << "the colleague's file changed owner";
             EXPECT_EQ(after.st_gid, kUserGroup);
             EXPECT_EQ(after.st_mode & 07777, 0664u);
             EXPECT_EQ(std::distance(fs::directory_iterator(dir / "w2"), fs::directory_iterator()), 1)
                 << "another file beside the scene";
             // Read back: the compressed file unpacks to the scene of the run's model, which a
             // VRML reader takes.
             const fs::path unpacked = dir / "unpacked.wrl";
             ASSERT_EQ(std::system(("gzip -dc " + testsupport::quoted(target.string()) + " > " +
                                    testsupport::quoted(unpacked.string()) + " 2>/dev/null")
                                       .c_str()),
                       0)
                 << "not a compressed file: " << readAll(target).substr(0, 80);
             const std::string scene = readAll(unpacked);
             EXPECT_EQ(scene.rfind("#VRML V1.0 ascii\n\nInfo {\n    string  \"Created from model.faces\"\n", 0), 0u)
                 << scene.substr(0, 200);
             EXPECT_NE(scene.find("\n# Faces file\n"), std::string::npos);
             const fs::path said = dir / "reader-errors.txt";
             const int status = std::system(("tovrmlx3d " + testsupport::quoted(unpacked.string()) + " > /dev/null 2> " +
                                             testsupport::quoted(said.string()))
                                                .c_str());
             EXPECT_EQ(status, 0) << readAll(said);
             EXPECT_EQ(readAll(said), "");
         },
         true, Output::Scene});
    const std::string list = accessList({{kUserObject, 6, kNoId},
                                         {kNamedUser, 6, kThirdUser},
                                         {kGroupObject, 4, kNoId},
                                         {kMask, 6, kNoId},
                                         {kOther, 0, kNoId}});
    if (attributes) {
        cases.push_back(
            {"the user's own read-only file with an extended attribute",
             [](const fs::path& dir) {
                 const fs::path mine = folder(dir / "readonly", kUser, kUserGroup, 0755);
                 const fs::path target = file(mine / "ro.vue", kUser, kUserGroup, 0444);
                 EXPECT_EQ(::setxattr(target.c_str(), "user.k", "kept", 4, 0), 0);
                 return target;
             },
             [](const fs::path&, const fs::path& target, const std::string& errors) {
                 EXPECT_EQ(attribute(target, "user.k"), "kept") << "the attribute was lost: " << errors;
                 EXPECT_EQ(statOf(target).st_mode & 07777, 0444u);
                 EXPECT_EQ(errors.find("could not be kept"), std::string::npos) << errors;
             }});
    }
    if (lists && attributes) {
        cases.push_back(
            {"the user's own file with an access list and an extended attribute",
             [list](const fs::path& dir) {
                 const fs::path mine = folder(dir / "listed", kUser, kUserGroup, 0755);
                 const fs::path target = file(mine / "view.vue", kUser, kUserGroup, 0640);
                 EXPECT_EQ(::setxattr(target.c_str(), "system.posix_acl_access", list.data(), list.size(), 0), 0);
                 EXPECT_EQ(::setxattr(target.c_str(), "user.tag", "kept", 4, 0), 0);
                 return target;
             },
             [list](const fs::path&, const fs::path& target, const std::string&) {
                 EXPECT_EQ(attribute(target, "system.posix_acl_access"), list) << "the access list was not kept";
                 EXPECT_EQ(attribute(target, "user.tag"), "kept");
                 const struct stat after = statOf(target);
                 // The group bits show the mask: the group's own entry stays read-only, in the list.
                 EXPECT_EQ(after.st_mode & 0777, 0660u);
                 EXPECT_EQ(after.st_gid, kUserGroup);
             }});
    }
    run(cases);
    if (!lists || !attributes)
        GTEST_SKIP() << "the test's file system keeps no " << (!lists ? "access lists" : "extended attributes")
                     << ": the case of the access list and the attribute was not run";
}

// A script's screen dump and VRML scene over another user's files in a sticky folder open to
// all (which only their owner may replace, and the program leaves alone even when run by the
// administrator): each is refused, and standard error says the file and the reason, as the
// status box does; the files stay as they were.
TEST_F(SharedFileWrites, AScreenDumpAndASceneOverAnotherUsersFileSayTheFileAndTheReason) {
    const fs::path open = folder(root_ / "open", 0, 0, 01777);
    const std::vector<fs::path> theirs = {open / "shot.rgb", open / "scene.wrl", open / "scene.wrl.gz"};
    for (const fs::path& path : theirs) file(path, kUser, kUserGroup, 0644);
    const fs::path work = folder(root_ / "work", 0, 0, 0755);
    ASSERT_TRUE(testsupport::writeTwoZoneModel(work / "model.faces"));
    std::ofstream(work / "run.script") << "scriptcycle 0\nfacesfile model.faces\nautoscreendump 1\nscreendumpfile "
                                       << theirs[0].string() << "\nautovrml 1\nvrmlfile " << theirs[1].string()
                                       << "\nquit\n";
    testsupport::QuarryProcess quarry;
    ASSERT_TRUE(quarry.start(work, "PATH=/usr/bin:/bin SV_MODELWIN_GEOM=300x200+0+0", "-v 'outputformat 78' run.script"));
    EXPECT_EQ(quarry.waitForEnd(60000), 0) << quarry.errors() << quarry.logTail();
    const std::string errors = quarry.errors();
    const std::string reason = ": another user's file, in a folder where only its owner may replace it";
    EXPECT_NE(errors.find("quarry: Failed to create " + theirs[0].string() + "! " + theirs[0].string() + reason + "\n"),
              std::string::npos)
        << errors;
    // The scene is refused before the overwrite question, which no answer could make go through.
    const bool zipped = errors.find("\"scene.wrl.gz\" is") != std::string::npos;
    const fs::path scene = zipped ? theirs[2] : theirs[1];
    EXPECT_NE(errors.find("quarry: Error: \"" + scene.filename().string() +
                          "\" is another user's file, in a folder where only its owner may replace it.\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(quarry.log().find("wish to overwrite?"), std::string::npos) << quarry.logTail();
    for (const fs::path& path : theirs) {
        EXPECT_EQ(readAll(path), kOldText) << path;
        EXPECT_EQ(statOf(path).st_uid, kUser) << path;
    }
}
