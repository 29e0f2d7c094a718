// Shared fixture of the model-loading tests: a temporary start directory with its own log
// file and temporary directory, faces files written there, and the loaded models, slicer
// state, messages and file cycle cleared after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_dir.h"
#include "tools/lib/faces_writer.h"
#include "viewer/commands/faces_slicer.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/faces_loading.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/model_loading.h"

namespace loading_test {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        startDir_ = fs::current_path();
        ASSERT_FALSE(scratch_.path().empty());
        dir_ = fs::canonical(scratch_.path());
        fs::create_directories(dir_ / "tmp");
        fs::current_path(dir_);
        savedCurrentDir_ = gCurrentDir;
        savedTempDir_ = gTempDir;
        gCurrentDir = dir_.string();
        gTempDir = (dir_ / "tmp").string();
        closeLog();
        gLog = new LogFile((dir_ / "log.txt").string().c_str());
        clearMessages();
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
    }

    void TearDown() override {
        unloadAllModels();
        unloadPrimaryModel(1);
        removeUnslicedCopies();
        removeSlicerOutput();
        gSliceState = FacesSliceState();
        setSliceAnswerSource(nullptr);
        clearMessages();
        delete gFileCycleList;
        gFileCycleList = nullptr;
        gFileCycle = nullptr;
        closeLog();
        setenv("PATH", savedPath_.c_str(), 1);
        // The directories go back to what they were: the test's own are removed with it.
        gCurrentDir = savedCurrentDir_;
        gTempDir = savedTempDir_;
        fs::current_path(startDir_);
    }

    // Writes a faces file into the test directory and returns its path.
    std::string writeFaces(const std::string& name, const FacesFileDescription& model) {
        std::string path = (dir_ / name).string();
        std::string error;
        EXPECT_TRUE(writeFacesFile(path, model, nullptr, &error)) << error;
        return path;
    }

    std::string logText() const { return readText(dir_ / "log.txt"); }

    // The text of message slot 1..3 ("" when empty).
    static std::string slot(int n) {
        const MessageSlot& s = gMessageSlots[n - 1];
        return s.filled ? s.text : std::string();
    }

    // A file cycle of the named files in the test directory; the first is current.
    void makeCycle(std::initializer_list<const char*> names) {
        delete gFileCycleList;
        gFileCycleList = new FileCycle();
        gFileCycleList->makeList();
        for (const char* name : names) gFileCycleList->append(new FileCycle(name, dir_.string().c_str()));
        gFileCycle = gFileCycleList->entryAt(0);
    }

    std::string savedPath_;
    std::string savedCurrentDir_, savedTempDir_;
    fs::path startDir_;
    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

}  // namespace loading_test
