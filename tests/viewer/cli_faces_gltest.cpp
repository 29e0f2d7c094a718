// Black-box runs of quarry with faces files: the log records the file opened and the
// reading message; a file the reader refuses gives its warning and the read-error lines and
// the program stays up (it waits in the file choice). The program has no way yet to be
// told to end from outside, so each run is ended with a termination request once the test
// has seen what it waits for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/scratch_dir.h"
#include "platform/process.h"
#include "tools/lib/faces_writer.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

using testsupport::readAll;
using testsupport::quoted;

class CliFacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
    }
    void TearDown() override {
        if (pid_ > 0 && platformPollProcess(pid_) == -2) platformTerminateProcess(pid_);
    }

    void writeFaces(const std::string& name, const FacesFileDescription& description) {
        std::string error;
        ASSERT_TRUE(writeFacesFile((dir_ / name).string(), description, nullptr, &error)) << error;
    }

    // Starts quarry in the test directory with the log file, the extra environment settings
    // ("NAME=value ...", quoted) and the arguments.
    void start(const std::string& arguments, const std::string& environment = "") {
        std::string command = "cd " + quoted(dir_.string()) +
                              " && exec env -u SVHOME -u QLIHOME -u DERADERU QUARRY_NONINTERACTIVE=1 SV_LOGGING_FILE=" +
                              quoted((dir_ / "log.txt").string()) + " " + environment + " " + quoted(QUARRY_BINARY) +
                              " " + arguments +
                              " >out.txt 2>err.txt </dev/null";
        pid_ = platformStartProcess("/bin/sh", {"sh", "-c", command});
        ASSERT_GT(pid_, 0) << platformLastProcessError();
    }

    // Waits (up to 30 s) until the log holds every text; false when the program ended or the
    // time ran out first.
    bool waitForLog(const std::vector<std::string>& texts) {
        for (int round = 0; round < 600; ++round) {
            std::string log = readAll(dir_ / "log.txt");
            bool all = true;
            for (const std::string& text : texts) all = all && log.find(text) != std::string::npos;
            if (all) return true;
            if (platformPollProcess(pid_) != -2) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // True when the program is still running a moment later.
    bool staysUp() {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return platformPollProcess(pid_) == -2;
    }

    testsupport::ScratchDir scratch_;
    fs::path dir_;
    int pid_ = -1;
};

}  // namespace

TEST_F(CliFacesTest, LogsTheFileOpenedAndTheReadingMessage) {
    writeFaces("model.faces", FacesFileDescription());
    start("model.faces");
    EXPECT_TRUE(waitForLog({"fopen(\"model.faces\", \"rb\")", "Reading model.faces..."}))
        << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    EXPECT_TRUE(staysUp()) << "err: " << readAll(dir_ / "err.txt");
    EXPECT_EQ(readAll(dir_ / "log.txt").find("Read error"), std::string::npos);
}

TEST_F(CliFacesTest, VersionThreeFileIsRefusedAndTheProgramStaysUp) {
    FacesFileDescription description;
    description.defect = FacesDefect::Version3;
    writeFaces("old.faces", description);
    start("old.faces");
    EXPECT_TRUE(waitForLog({"Reading old.faces...", "Error: Read error occurred\nin old.faces.\nDeselecting file from list."}))
        << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    EXPECT_TRUE(staysUp()) << "err: " << readAll(dir_ / "err.txt");
    EXPECT_NE(readAll(dir_ / "err.txt").find("Warning:Unable to read faces file. Version unsupported."), std::string::npos)
        << "err: " << readAll(dir_ / "err.txt");
}

// The slicer is looked for on PATH, in its absolute entries only: a relative entry ("bin",
// "./bin", "../folder/bin") is decided by the start folder, which others may write, and a
// stand-in found through it never runs.
TEST_F(CliFacesTest, UnslicedFileIsSlicedByTheProgramOnPathNeverThroughARelativeEntry) {
    fs::create_directories(dir_ / "bin");
    writeFaces("prepared.faces", FacesFileDescription());
    std::ofstream(dir_ / "bin" / "sv_slice")
        << "#!/bin/sh\ntouch " << quoted((dir_ / "ran").string())
        << "\nwhile [ $# -gt 0 ]; do [ \"$1\" = -o ] && cp " << quoted((dir_ / "prepared.faces").string())
        << " \"$2\"; shift; done\nexit 0\n";
    fs::permissions(dir_ / "bin" / "sv_slice", fs::perms::owner_all);
    FacesFileDescription raw;
    raw.sliced = false;
    writeFaces("raw.faces", raw);
    struct Case {
        std::string entry;
        bool found;
    };
    const Case cases[] = {
        {"bin", false},
        {"./bin", false},
        {"../" + dir_.filename().string() + "/bin", false},
        {(dir_ / "bin").string(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        fs::remove(dir_ / "ran");
        fs::remove(dir_ / "log.txt");
        start("raw.faces", "PATH=" + quoted(c.entry + ":/usr/bin:/bin") + " SV_TMPDIR=" + quoted(dir_.string()));
        if (c.found) {
            EXPECT_TRUE(waitForLog({"Reading raw.faces...", "sv_slice -i raw.faces -o ", "Reading tmp_slice_"}))
                << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
            EXPECT_TRUE(fs::exists(dir_ / "ran"));
        } else {
            EXPECT_TRUE(waitForLog({"Reading raw.faces...", "Error: sv_slice not found."}))
                << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
            EXPECT_FALSE(fs::exists(dir_ / "ran")) << "the stand-in on a relative entry ran";
        }
        EXPECT_TRUE(staysUp());
        if (pid_ > 0 && platformPollProcess(pid_) == -2) platformTerminateProcess(pid_);
        pid_ = -1;
    }
}

TEST_F(CliFacesTest, SecondaryFileErrorIsShownAfterTheFirstFrame) {
    writeFaces("model.faces", FacesFileDescription());
    // An annotation header without the x field: refused when it is read.
    std::ofstream(dir_ / "notes.ann") << "# Field: 1 easting\n# End:\n";
    start(quoted("model.faces notes.ann"));
    const std::string error = "Error opening \"notes.ann\"";
    EXPECT_TRUE(waitForLog({"Reading model.faces...", error}))
        << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    std::string log = readAll(dir_ / "log.txt");
    size_t rendering = log.find("Rendering...");
    ASSERT_NE(rendering, std::string::npos) << "the first frame shows its prompt line: " << log;
    EXPECT_GT(log.find(error), rendering) << "the error comes after the first frame's prompt line: " << log;
    EXPECT_TRUE(staysUp());
}

// A view (which another instance may send) names an annotation file holding the terminal's
// escape byte (ESC [2J clears the screen) beside one with accented letters: each is said with
// its name, on standard error and in the log, the escape written as the letters "\x1b" and
// never as the byte a terminal obeys; the accented letters stay as they are.
TEST_F(CliFacesTest, AControlByteInANameIsWrittenAsLettersOnStandardErrorAndInTheLog) {
    writeFaces("model.faces", FacesFileDescription());
    const std::string escaped = "x\033[2Jy.ann", accented = "caf\xc3\xa9.ann";
    std::ofstream(dir_ / escaped) << "# Field: 1 easting\n# End:\n";
    std::ofstream(dir_ / accented) << "# Field: 1 easting\n# End:\n";
    std::ofstream(dir_ / "model.vue", std::ios::binary)
        << "# Version: 8.0\n\nannotationfile \"" << escaped << "\"\n";
    start(quoted("model.faces " + accented));
    const std::string shown = "x\\x1b[2Jy.ann";
    EXPECT_TRUE(waitForLog({"Error opening \"" + shown + "\"", "Error opening \"" + accented + "\""}))
        << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    EXPECT_TRUE(staysUp());
    const std::string errors = readAll(dir_ / "err.txt"), log = readAll(dir_ / "log.txt");
    EXPECT_EQ(std::string::npos, errors.find('\033')) << errors;
    EXPECT_EQ(std::string::npos, log.find('\033')) << log;
    EXPECT_NE(std::string::npos, errors.find("Error opening \"" + shown + "\"")) << errors;
    EXPECT_NE(std::string::npos, errors.find("Error opening \"" + accented + "\"")) << errors;

    // A model whose name holds the same escape and whose bytes are no model: the faces
    // library's own warning names it, as letters too.
    platformTerminateProcess(pid_);
    pid_ = -1;
    fs::remove(dir_ / "log.txt");
    const std::string badModel = "m\033[2Jz.faces";
    std::ofstream(dir_ / badModel) << "not a faces model, but long enough to be looked at as one\n";
    start(quoted(badModel));
    EXPECT_TRUE(waitForLog({"m\\x1b[2Jz.faces.\nDeselecting file from list."}))
        << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    const std::string modelErrors = readAll(dir_ / "err.txt");
    EXPECT_EQ(std::string::npos, modelErrors.find('\033')) << modelErrors;
    EXPECT_EQ(std::string::npos, readAll(dir_ / "log.txt").find('\033'));
    EXPECT_NE(std::string::npos, modelErrors.find("Warning:File m\\x1b[2Jz.faces has unexpected magic number"))
        << modelErrors;
}

TEST_F(CliFacesTest, TheErrorsOfTwoSecondaryFilesAreBothShown) {
    writeFaces("model.faces", FacesFileDescription());
    std::ofstream(dir_ / "wells.bwd") << "not a well display";
    std::ofstream(dir_ / "notes.ann") << "# Field: 1 easting\n# End:\n";
    start(quoted("model.faces wells.bwd notes.ann"));
    // One message of both, shown after the first frame: the second no longer replaces the first.
    EXPECT_TRUE(waitForLog({"Rendering...", "Error: Incorrect magic number\nin wells.bwd!\nError opening \"notes.ann\""}))
        << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    EXPECT_TRUE(staysUp());
}

TEST_F(CliFacesTest, WhatTheCommandLineNamesButCannotUseIsSaidInTheStatusBox) {
    // Nothing usable: the file choice comes up with the reasons beside it.
    std::ofstream(dir_ / "notes.txt") << "not a model\n";
    start("missing.faces notes.txt -v lonely");
    EXPECT_TRUE(waitForLog({"Cannot read model \"missing.faces\"\n", "ignored: \"notes.txt\"\n", "ignored: -v \"lonely\""}))
        << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    EXPECT_TRUE(staysUp());
    platformTerminateProcess(pid_);
    pid_ = -1;
    fs::remove(dir_ / "log.txt");

    // A model that loads: the missing vue file and the missing second model are said after
    // the first frame, together with the missing list file.
    writeFaces("model.faces", FacesFileDescription());
    start("model.faces nothere.vue gone.faces gone.dlist");
    EXPECT_TRUE(waitForLog({"Rendering...", "Cannot read vue file \"nothere.vue\"\nCannot read model \"gone.faces\"\n"
                                            "Unable to open \"gone.dlist\""}))
        << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    EXPECT_TRUE(staysUp());
}

// The shell's own quoting hands a name with a blank over as one argument: an argument that
// names a file is that one file; one that names none is a group as ever, and when that is of
// no known kind the message names the whole argument, not its first word.
TEST_F(CliFacesTest, AWholeArgumentThatNamesAFileIsThatFile) {
    fs::create_directory(dir_ / "my models");
    writeFaces("my models/a model.faces", FacesFileDescription());
    start(quoted((dir_ / "my models" / "a model.faces").string()));
    EXPECT_TRUE(waitForLog({"Reading a model.faces...", "Rendering..."}))
        << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    EXPECT_EQ(std::string::npos, readAll(dir_ / "log.txt").find("Of no known kind")) << readAll(dir_ / "log.txt");
    EXPECT_TRUE(staysUp());
    platformTerminateProcess(pid_);
    pid_ = -1;
    fs::remove(dir_ / "log.txt");

    start(quoted("my models/no model.faces"));
    EXPECT_TRUE(waitForLog({"Of no known kind, ignored: \"my models/no model.faces\""}))
        << "log: " << readAll(dir_ / "log.txt") << "\nerr: " << readAll(dir_ / "err.txt");
    EXPECT_TRUE(staysUp());
}

// A window geometry in the environment that holds neither a size nor a place changes
// nothing, and the terminal says so once with the variable and its text; a usable one is
// taken without a word.
TEST_F(CliFacesTest, AWindowGeometryWithoutSizeOrPlaceIsSaidOnce) {
    writeFaces("model.faces", FacesFileDescription());
    struct Case {
        const char* environment;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"SV_MODELWIN_GEOM=garbage SV_MENUWIN_GEOM=800",
         {"quarry: SV_MODELWIN_GEOM=garbage: no size or place of the form WxH+X+Y in it; it is not used\n",
          "quarry: SV_MENUWIN_GEOM=800: no size or place of the form WxH+X+Y in it; it is not used\n"}},
        {"SV_MODELWIN_GEOM=640x480 SV_MENUWIN_GEOM=+0+0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        start("model.faces", c.environment);
        ASSERT_TRUE(waitForLog({"Reading model.faces...", "Rendering..."})) << readAll(dir_ / "err.txt");
        ASSERT_TRUE(staysUp());
        const std::string errors = readAll(dir_ / "err.txt");
        for (const std::string& line : c.said) {
            int count = 0;
            for (size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1)) ++count;
            EXPECT_EQ(count, 1) << "expected once: " << line << "got: " << errors;
        }
        if (c.said.empty()) {
            EXPECT_EQ(errors.find("it is not used"), std::string::npos) << errors;
        }
        platformTerminateProcess(pid_);
        platformWaitProcess(pid_);
        pid_ = -1;
    }
}
