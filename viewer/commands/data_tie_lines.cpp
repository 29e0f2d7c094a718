// " Create tielines" of EDIT DATA: runs the suite's tie-line program on the active edit file
// and loads its result in the file's place.
//
// The program ("dazedidoz") is a companion of the viewer, looked for in the program's own
// directory and on PATH. It is given an argument vector (never a shell line): "-funnel",
// the file it is to write the result's name into, the active edit file's absolute path and,
// for a .pdat file, "-property". That file lives in a fresh private folder of the temporary
// directory, held by a descriptor from its making to its removal: the program runs in it and
// is given the file's name there, the viewer reads the file and removes the folder through
// the descriptor, so another user who may write the temporary directory and renames a link
// over the folder's name changes nothing the program writes or the viewer reads or removes. While the program runs the windows keep being
// painted and Escape stops it. Only a program that ended with status 0 and named an existing
// data file has its result loaded; anything else leaves the data files as they were.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "data/file_types.h"
#include "data/held_files.h"
#include "data/input_file.h"
#include "data/paths.h"
#include "data/sv_alloc.h"
#include "platform/private_directory.h"
#include "platform/process.h"
#include "scatter/data_saving.h"
#include "scatter/model_data.h"
#include "scatter/scatter_hooks.h"
#include "viewer/commands/data_menu_commands.h"
#include "viewer/commands/data_menu_support.h"
#include "viewer/scene/model_lists.h"
#include "viewer/scene/unsaved_edits.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/events.h"
#include "viewer/shell/file_cycle.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/windows.h"

namespace {

constexpr const char* kTieLineProgram = "dazedidoz";

// The result file's path: the first word of the program's output file (open), with $NAME
// variables expanded; it must name an existing data file.
std::optional<std::string> readResultPath(std::FILE* in) {
    // The first word, no longer than a path and its quotes: a longer word names no file.
    std::string word;
    int c = std::fgetc(in);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = std::fgetc(in);
    while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r' && word.size() <= kLongestInputPath) {
        word += static_cast<char>(c);
        c = std::fgetc(in);
    }
    if (word.empty() || word.size() > kLongestInputPath) return std::nullopt;
    std::optional<std::string> path = expandEnvPath(word.c_str());
    if (!path) return std::nullopt;
    const int type = getFileType(path->c_str());
    if (type != kTypeScatteredData && type != kTypePropertyData && type != kTypeWellPath) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_regular_file(*path, error)) return std::nullopt;
    return path;
}

// Puts the result in the old active edit file's place.
void replaceActiveEditFile(ModelData* old, const std::string& resultPath) {
    // A result that is another loaded data set's file, however its name is spelled, would
    // make two sets of one file, each saving over the other's edits.
    if (const ModelData* set = findLoadedDataSet(resultPath, old, old->twin)) {
        refuseWith((std::string(kTieLineProgram) + ": its result~" + refusedFileName(resultPath.c_str(), set->filePath()) +
                    " is~loaded as another~data set.")
                       .c_str());
        return;
    }
    // So would any other file read in this run, and the open capture file or the log.
    if (const std::string refused = heldFileRefusal(resultPath.c_str(), old, old->twin); !refused.empty()) {
        refuseWith(refused.c_str());
        return;
    }
    ModelData* head = dataListHead();
    std::string message;
    int status = 0;
    auto* result = new ModelData(head, resultPath.c_str(), nullptr, old->primaryFlag, nullptr, &message, &status);
    if (status != kDataOk) {
        delete result;
        if (!message.empty()) refuseWith(message.c_str(), 1, 3);
        return;
    }
    // The file cycle follows a primary data file once its replacement has loaded.
    if (old->primaryFlag && gFileCycle != nullptr && gFileCycle->primaryType() == kTypeScatteredData) {
        gFileCycle->setModelFile(getBaseName(resultPath).c_str(), getDirectoryPart(resultPath.c_str()).c_str());
    }
    if (result->primaryFlag) setExtentsFromDataFile(result);
    const bool wasPrimary = gPrimaryDataFile == old;
    if (gDataEditPick.point != nullptr) gDataEditPick = DataEditPick();
    gActiveEditFile = nullptr;
    old->unlink();
    delete old;
    if (wasPrimary) gPrimaryDataFile = result;
    if (head != nullptr) {
        head->insertSorted(result);
        head->makeCurrent(result);
    }
    gActiveEditFile = result;
    result->editStatus = 0;
    rebuildMenusAfterListChange();
    scatterShowPrompt(1, "");
}

}  // namespace

void computeFunnel() {
    ModelData* file = activeDataModel();
    const char* refusal = file == nullptr                ? "Error: No data files~loaded."
                          : !hasFeatureIdColumn(*file)   ? "Data file must have~featureid field to createtielines."
                          : selectedZColumns(*file) >= 2 ? "Only one Z field, named~\"Z\", may be specified."
                                                         : nullptr;
    if (refusal != nullptr) {
        refuseWith(refusal, 0);
        return;
    }
    if (file->editStatus != 0) {
        scatterBeep();
        scatterShowPrompt(1, "Active edit file has been~edited. Select save options.");
        askSaveEditedData(file, 0, nullptr);
        // The program reads the file from disk and its result replaces it: unsaved edits
        // stop the command.
        if (file->editStatus != 0) return;
    }
    // The file's twin goes with it: its edits are saved or given up first, or kept with the
    // file and the command stops.
    if (!mayDropDataSet(file)) return;

    const std::string program = locateProgram(kTieLineProgram);
    if (program.empty()) {
        refuseWith(programNotFoundText(kTieLineProgram).c_str());
        return;
    }
    PlatformPrivateDirectory folder;
    if (!folder.make(gTempDir.empty() ? std::string("/tmp") : gTempDir, "tmp_")) {
        if (isLogging()) logLine(folder.failureText().c_str());
        refuseWith("Error: can't open temporary~funnel file.");
        return;
    }
    // A name inside the folder, where the program runs.
    const std::string outputFile = "tmp_" + std::to_string(platformProcessId()) + ".fnl";

    std::vector<std::string> arguments = {program, "-funnel", outputFile, file->fullPath};
    if (getFileType(file->fullPath.c_str()) == kTypePropertyData) arguments.push_back("-property");
    std::string commandLine;
    for (const std::string& argument : arguments) commandLine += (commandLine.empty() ? "" : " ") + argument;
    const int cursor = scatterSetCursorShape(20);
    if (std::getenv("DERADERU") != nullptr) std::printf("\n%s\n", commandLine.c_str());
    if (isLogging()) logLine(commandLine.c_str());

    const int processId = platformStartProcessIn(program, arguments, folder.descriptor());
    int status = processId > 0 ? waitForChildOrEscape(processId) : -1;
    if (processId <= 0) {
        refuseWith((std::string(kTieLineProgram) + ": system call~failed!").c_str());
    } else if (status == kChildStoppedByUser) {
        refuseWith((std::string(kTieLineProgram) + ":~stopped.").c_str());
    } else if (status > 128) {
        refuseWith((std::string(kTieLineProgram) + ":~ended by signal " + std::to_string(status - 128) + ".").c_str());
    } else if (status != 0) {
        refuseWith((std::string(kTieLineProgram) + ":~failed with exit status " + std::to_string(status) + ".").c_str());
    } else {
        std::FILE* in = folder.openFile(outputFile);
        const std::optional<std::string> result = in != nullptr ? readResultPath(in) : std::nullopt;
        if (in != nullptr) std::fclose(in);
        if (in == nullptr) {
            refuseWith("Error: can't open temporary~funnel file.");
        } else if (result) {
            replaceActiveEditFile(file, *result);
        } else {
            refuseWith((std::string(kTieLineProgram) + ":~no data file named~in its result.").c_str());
        }
    }
    folder.removeAll();
    scatterSetCursorShape(cursor);
}
