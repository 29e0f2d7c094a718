#include "viewer/shell/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "data/held_files.h"
#include "data/replacing_file.h"
#include "data/sv_alloc.h"
#include "platform/dialogs.h"
#include "platform/program_lines.h"
#include "viewer/scene/image_output.h"
#include "viewer/shell/file_utils.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/stereo.h"
#include "viewer/shell/versions.h"
#include "viewer/state/vue_keywords.h"

namespace fs = std::filesystem;

CommandLineSettings gCommandLine;
bool gFlowVectorsEnabled = false;
std::vector<VueOption> gVueOptionList;
std::string gCurrentDir;
std::string gTempDir;

// ---- small helpers -----------------------------------------------------------------------------

namespace {

// A message box of the start: no window exists yet, so only the title, the text and OK.
// Errors get the error icon.
void showBox(const char* title, const std::string& text) {
    PlatformBoxIcon icon = std::strcmp(title, "Error") == 0 ? kIconError : kIconInformation;
    platformMessageBox(title, text.c_str(), kBoxOk, icon);
}

// A text the user asked for at the start (the usage, the version, the environment help):
// printed on standard output when the program was started from a terminal, where the user
// reads it and the shell goes on at once; a box otherwise.
void showAskedText(const char* title, const std::string& text) {
    if (!platformStartedFromTerminal()) {
        showBox(title, text);
        return;
    }
    std::fputs(text.c_str(), stdout);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A usage line on standard output, as the console-style options report.
int usageOnStdout(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
    return 0;
}

bool isOption(const char* argument, const char* name) { return argument != nullptr && std::strcmp(argument, name) == 0; }

// The whole decimal integer of text, or false (a value such as "2x" is refused).
bool parseWholeInt(const char* text, int& value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    while (end != nullptr && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (errno != 0 || end == text || *end != '\0' || parsed < -2147483647L || parsed > 2147483647L) return false;
    value = static_cast<int>(parsed);
    return true;
}

std::string withTrailingSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

// The installation's share/quarry/<leaf>/ beside the executable's bin/ ("" when absent).
std::string findInstalledDirectory(const char* leaf) {
    std::string programDirectory = getProgramDirectory();
    if (programDirectory.empty()) return std::string();
    std::error_code error;
    fs::path candidate = fs::path(programDirectory).parent_path() / "share" / "quarry" / leaf;
    if (!fs::is_directory(candidate, error)) return std::string();
    fs::path resolved = fs::canonical(candidate, error);
    return withTrailingSlash(error ? candidate.string() : resolved.string());
}

std::string findSuiteDirectory(const char* leaf) {
    std::string svhomeSuffix = std::string("/") + leaf + "/";
    std::string found = findDirectoryUnder("SVHOME", svhomeSuffix.c_str());
    if (!found.empty()) return found;
    std::string qlihomeSuffix = std::string("/sv7.5/") + leaf + "/";
    found = findDirectoryUnder("QLIHOME", qlihomeSuffix.c_str());
    if (!found.empty()) return found;
    return findInstalledDirectory(leaf);
}

// What readHelpFile found.
enum class HelpRead { Read, Missing, TooLarge };

// Reads the whole help file: Missing when there is no help directory or the file does not
// open (or cannot be read), TooLarge for a file over 1 MB, which is not kept.
HelpRead readHelpFile(const char* name, std::string& text) {
    std::string directory = getHelpDirectory();
    if (directory.empty()) return HelpRead::Missing;
    std::string path = directory + name;
    FILE* file = openLoggedFile(path.c_str(), "rb");
    if (file == nullptr) return HelpRead::Missing;
    // A help page is a few screens of text: one far larger is no help page and is not kept.
    constexpr size_t kLargestHelpFile = 1u << 20;
    char buffer[2000];
    size_t count;
    bool tooLarge = false;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (text.size() + count > kLargestHelpFile) {
            tooLarge = true;
            break;
        }
        text.append(buffer, count);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge) return HelpRead::TooLarge;
    return failed ? HelpRead::Missing : HelpRead::Read;
}

// Says why the help file was not shown, the one true reason; 1, the run's status (showing or
// copying the help text was its only job).
int helpFileNotShown(const char* name, HelpRead found) {
    char text[1200];
    if (found == HelpRead::TooLarge) {
        std::snprintf(text, sizeof text, "Error: Help file \"%s\" is larger than 1 MB; it is not shown.", name);
    } else {
        std::snprintf(text, sizeof text, "Error: Help file \"%s\" not found!", name);
    }
    showBox("Error", text);
    return 1;
}

}  // namespace

bool addParsedVueOption(std::vector<VueOption>& list, const char* text, std::string* refusal) {
    if (refusal != nullptr) refusal->clear();
    if (text == nullptr) return false;
    const char* p = text;
    auto skipBlanks = [&p]() {
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    };
    auto takeWord = [&p]() {
        const char* start = p;
        while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        return std::string(start, static_cast<size_t>(p - start));
    };
    skipBlanks();
    std::string keyword = takeWord();
    skipBlanks();
    // The value is the rest of the text, as the rest of its line is in a vue file: a quoted
    // caption or title keeps its blanks and inner quotes, and a file name its blanks. A line
    // break ends the line there: the text is refused whole, as one that no view's line holds.
    std::string value(p);
    value.erase(value.find_last_not_of(" \t\r\n") + 1);
    if (keyword.empty() || value.empty()) return false;
    if (std::string why = vueValueRefusal(keyword, value); !why.empty()) {
        if (refusal != nullptr) *refusal = why;
        return false;
    }
    list.push_back(VueOption{keyword, value});
    return true;
}

void refreshCurrentDir() { gCurrentDir = getCurrentDirectory(); }

// ---- temporary directory -----------------------------------------------------------------------

namespace {

// The program's temporary directory from now on; files written in place keep their private
// copies there too.
void useTempDirectory(const std::string& directory) {
    gTempDir = directory;
    setReplacingFileScratchDirectory(gTempDir);
    if (isLogging()) gLog->printf("Using tmp directory: %s\n", gTempDir.c_str());
}

}  // namespace

void setTempDirectory() {
    const char* choice = std::getenv("SV_TMPDIR");
    if (choice == nullptr || choice[0] == '\0') choice = std::getenv("TMP");
    // The drive root of the original has no counterpart here: TMPDIR, then /tmp.
    if (choice == nullptr || choice[0] == '\0') choice = std::getenv("TMPDIR");
    if (choice == nullptr || choice[0] == '\0') choice = "/tmp";
    // Kept absolute: a relative name would point elsewhere after -dir or a directory change.
    std::string directory = getAbsoluteDirectory(gCurrentDir.c_str(), choice);
    if (directory.empty() || !isWritableDirectory(directory.c_str())) {
        const char* named = std::getenv("SV_TMPDIR");
        static bool said = false;
        if (named != nullptr && named == choice && !said) {
            // The user named it: that it is passed over is said, once.
            said = true;
            platformWriteProgramLinef("the temporary directory \"%s\" (SV_TMPDIR) cannot be written; "
                                      "temporary files go to %s",
                                      named, gCurrentDir.c_str());
        }
        directory = gCurrentDir;
    }
    useTempDirectory(directory);
}

bool setTempDirectoryOption(const char* path) {
    std::string absolute = getAbsoluteDirectory(gCurrentDir.c_str(), path);
    if (absolute.empty() || !isWritableDirectory(absolute.c_str())) return false;
    useTempDirectory(absolute);
    return true;
}

namespace {

// A folder an option names that the start cannot use, and what the program does instead:
// on standard error and in the log at once, in the status box once the main loop waits.
void noteUnusableOptionFolder(const char* option, const char* folder, const std::string& instead) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    std::string reason = "no file can be made in it";
    if (status.type() == fs::file_type::not_found) {
        reason = "it does not exist";
    } else if (error) {
        reason = error.message();
    } else if (!fs::is_directory(status)) {
        reason = "it is not a folder";
    }
    const std::string text =
        std::string("Error: ") + option + " \"" + folder + "\"~cannot be used:~" + reason + ".~" + instead;
    writeProgramLine(text, true);
    noteAfterAction(text);
}

}  // namespace

// ---- installation directories ----------------------------------------------------------------

std::string findDirectoryUnder(const char* variable, const char* suffix) {
    const char* value = variable != nullptr ? std::getenv(variable) : nullptr;
    if (value == nullptr || value[0] == '\0') return std::string();
    std::string directory = std::string(value) + (suffix != nullptr ? suffix : "");
    std::error_code error;
    return fs::is_directory(directory, error) ? directory : std::string();
}

std::string getEtcDirectory() { return findSuiteDirectory("etc"); }

std::string getHelpDirectory() { return findSuiteDirectory("help"); }

// ---- help, version and environment ---------------------------------------------------------

int showHelpFile(char** argv, const char* name, int argc, int toFile) {
    if (toFile && argc < 3) {
        char text[300];
        std::snprintf(text, sizeof text, "Usage: quarry %s <file.txt>", argv[1]);
        showBox("Usage", text);
        return 0;
    }
    std::string content;
    if (const HelpRead found = readHelpFile(name, content); found != HelpRead::Read) {
        return helpFileNotShown(name, found);
    }
    if (!toFile) {
        showBox("Environment variable help", content);
        return 0;
    }
    // The log is being written: a help text put in its place would take the run's record.
    // Writing the file is the run's only job: a run that writes nothing ends with status 1.
    if (std::string refused = heldFileRefusal(argv[2]); !refused.empty()) {
        for (char& c : refused) {
            if (c == '~') c = ' ';
        }
        showBox("Error", refused);
        return 1;
    }
    if (isLogging()) gLog->logOpen(argv[2], "wb");
    if (!writeFileReplacing(argv[2], content)) {
        // The file and why: in the box, on standard error and in the log. What stands at the
        // name being no file is said as every writer says it.
        const std::string reason = lastWriteFailure();
        sayWriteFailure(std::string(argv[1]) + ": nothing written: " + reason);
        // Without a user to answer, the box would be written to standard error as well: the
        // line above has said it there, once.
        if (platformIsNonInteractive()) return 1;
        std::string text = lastWriteRefusal();
        if (text.empty()) {
            char opened[1200];
            std::snprintf(opened, sizeof opened, "Error: Output file %s cannot be opened!", argv[2]);
            text = std::string(opened) + "\n" + reason;
        }
        for (char& c : text) {
            if (c == '~') c = '\n';
        }
        showBox("Error", text);
        return 1;
    }
    return 0;
}

int showEnvironmentHelp() {
    const char* name = "quarry.env-win32.txt";
    std::string content;
    if (const HelpRead found = readHelpFile(name, content); found != HelpRead::Read) {
        return helpFileNotShown(name, found);
    }
    showAskedText("Environment variable help", content);
    return 0;
}

int showVersionBox(int argc, char** argv) {
    char text[1200];
    std::snprintf(text, sizeof text, "%s: Version %s %s, %s\n", argc > 0 ? argv[0] : "quarry", kProgramVersion,
                  getPlatformName(), getBuildDate());
    showAskedText("Usage", text);
    return 0;
}

std::string getUsageText() {
    std::string text;
    text += "Usage:\n";
    text += "\tquarry <file1> <file2> <file3> etc.  -options\n";
    text += "\tquarry <file1> <vue1> <file2> <vue2> etc.  -options\n";
    text += "\tquarry \"<file1> <file2> ...\" \"<file3> <file4> ...\" etc.  -options\n";
    text += "\tquarry \"<file1> <file2> ...\" <vue1> \"<file3> <file4> ...\" <vue2> etc.  -options\n";
    text += "\tquarry <listfile> -options\n";
    text += "\tquarry <scriptfile> -options\n";
    text += "\nOPTIONS\n";
    text += "\t-c\t\t\tUse large arrow cursor\n";
    text += "\t-dir <directory>\tSpecify the current working directory\n";
    text += "\t-dual\t\t\tEnable dual screen display (if available)\n";
    text += "\t-h\t\t\tPrint command line argument help\n";
    text += "\t-hd <file>\t\tPrint data fields used and exit\n";
    text += "\t-he\t\t\tPrint all environment variables and exit\n";
    text += "\t-hk <file>\t\tPrint hotkey list and exit\n";
    text += "\t-hs <file>\t\tPrint help on scripting keywords\n";
    text += "\t-hv <file>\t\tPrint help on vue file keywords\n";
    text += "\t-m\t\t\tOmit menu panel display\n";
    text += "\t-ml\t\t\tDisplay menu panel on left side of screen\n";
    text += "\t-mr\t\t\tDisplay menu panel on right side of screen\n";
    text += "\t-n <label>\t\tPlaced in titlebar/icon, distinguishs Viewers\n";
    text += "\t-new <file>\t\tNew features for version 7.0\n";
    text += "\t-s\t\t\tEnable stereo mode upon startup\n";
    text += "\t-si <directory>\t\tInput vue files for synchronized 3D Viewers\n";
    text += "\t-so <directory>\t\tOutput vue files for synchronized 3D Viewers\n";
    text += "\t-ss <num>\t\tSide-by-side stereo with <num> monitors\n";
    text += "\t-symbolFile <file>\tSpecify symbols file for annotation\n";
    text += "\t-tmpdir <directory>\tSpecify directory for temporary files\n";
    text += "\t-V\t\t\tPrint version and exit\n";
    text += "\t-v \"<keyword> <value>\"\tSet a single vue file parameter\n";
    text += "\t-vo <file>\t\tOutput named vue file after each redraw\n";
    text += "\nPRIMARY MODELS\n";
    text += "\tThe primary model sets the XYZ space of the view. Several primary models\n";
    text += "\ton the command line are cycled with the \"y\" or \"u\" keys.\n";
    text += "\t\tfaces file (.faces)\n";
    text += "\t\t2D grid file (.2grd)\n";
    text += "\t\t3D grid file (.3grd)\n";
    text += "\t\tdata file (.dat, .pdat, .path)\n";
    text += "\nSECONDARY MODELS\n";
    text += "\tIn a double-quoted group the first file is the primary model and the\n";
    text += "\tothers are secondary models shown in its space.\n";
    text += "\t\t3D grid file (not allowed if used as primary) (.3grd)\n";
    text += "\t\tdata files (.dat, .pdat, .path)\n";
    text += "\t\tannotation file (.ann)\n";
    text += "\t\tvertical fault file (.vflt)\n";
    text += "\t\ttraverse file (.trv)\n";
    text += "\t\tnonvertical fault file (.nvflt)\n";
    text += "\t\tpolygon file (.ply)\n";
    text += "\t\tvertical polygon file (.vply)\n";
    text += "\t\tscreen annotation file (.sann)\n";
    text += "\t\tbinary well display file (.bwd)\n";
    text += "\nVUE FILES\n";
    text += "\tOne vue file may follow each file or group, outside the quotes.\n";
    text += "\tIts suffix follows the primary model:\n";
    text += "\t\tfaces vue file (.vue)\n";
    text += "\t\t3D grid vue file (.3gvue)\n";
    text += "\t\t2D grid vue file (.2gvue)\n";
    text += "\t\tdata vue file (.dvue)\n";
    text += "\nLIST FILE\n";
    text += "\tA single file containing a list of primary models to load (.dlist).\n";
    text += "\nSCRIPT FILE\n";
    text += "\tA single file of scripting keywords (see \"quarry -hs\"), used for\n";
    text += "\tanimating the viewer (.script).\n";
    return text;
}

void logEnvironment() {
    static const char* const kVariables[] = {
        "DERADERU",                "QLIPRINTER",           "QLI_DEFAULT_BOLD_WIDTH", "QLI_DEFAULT_LINE_WIDTH",
        "SV_ALL_VOL_PRECISION",    "SV_DATAPOINT_CLIP",    "SV_DISABLE_OVERLAY",     "SV_DISABLE_SAVEUNDER",
        "SV_DISABLE_SLICE",        "SV_DISABLE_SENSITIVITY", "SV_ENABLE_FLOWVEC",    "SV_LOGGING_FILE",
        "SV_MENU_SINGLEBUFFER",    "SV_MENUWIN_GEOM",      "SV_MODELWIN_GEOM",       "SV_PADKEY_REMAP",
        "SV_STEREO_DUALPRINT",     "SV_STEREO_NOVIDEOCHANGE", "SV_STEREOINWIN_FORMAT", "SV_STEREONONE_FORMAT",
        "SV_SYNC_DEFAULT_IP",      "SV_SYNC_DEFAULT_PORT", "SV_TMPDIR",              "SV_ZBUF_PRIORITY",
        "PRINT_SCRIPT"};
    if (!isLogging()) return;
    gLog->writeLine(" ");
    for (const char* name : kVariables) {
        if (const char* value = std::getenv(name)) logLinef("%s = %s", name, value);
    }
    gLog->writeLine(" ");
}

// ---- parseCommandLine ------------------------------------------------------------------------

namespace {

// The help options: tested on argv[1] alone, each ends the program.
int answerHelpOption(int argc, char** argv) {
    const char* first = argv[1];
    if (isOption(first, "-V")) return showVersionBox(argc, argv);
    if (isOption(first, "-h") || isOption(first, "-help")) {
        showAskedText("Usage", getUsageText());
        return 0;
    }
    if (isOption(first, "-hd") || isOption(first, "-d")) return showHelpFile(argv, "quarry.dat.txt", argc, 1);
    if (isOption(first, "-he") || isOption(first, "-env")) return showEnvironmentHelp();
    if (isOption(first, "-hk")) return showHelpFile(argv, "quarry.key.txt", argc, 1);
    if (isOption(first, "-hs")) return showHelpFile(argv, "quarry.script.txt", argc, 1);
    if (isOption(first, "-hv")) return showHelpFile(argv, "quarry.vue.txt", argc, 1);
    if (isOption(first, "-new")) return showHelpFile(argv, "quarry.new.txt", argc, 1);
    return kContinueStartup;
}

// The usage report of an option whose value is missing (it came last). The options that the
// original reported in a box keep the box; the others print on standard output.
int missingValue(const char* option) {
    if (std::strcmp(option, "-n") == 0) {
        showBox("Usage", "Usage: quarry -n <label>");
        return 0;
    }
    if (std::strcmp(option, "-ss") == 0) {
        showBox("Usage", "Usage: quarry -ss <num>");
        return 0;
    }
    if (std::strcmp(option, "-v") == 0) return usageOnStdout("Usage: quarry -v \"<param> <value>\"\n");
    const char* placeholder = "<directory>";
    if (std::strcmp(option, "-symbolFile") == 0 || std::strcmp(option, "-vo") == 0) placeholder = "<file>";
    if (std::strcmp(option, "-display") == 0 || std::strcmp(option, "-d") == 0) placeholder = "<display>";
    std::printf("Usage: quarry %s %s\n", option, placeholder);
    std::fflush(stdout);
    return 0;
}

// The options that consume the next argument.
bool takesValue(const char* option) {
    static const char* const kWithValue[] = {"-dir", "-directory", "-display", "-d",      "-n", "-ss",
                                             "-si",  "-so",        "-symbolFile", "-tmpdir", "-v", "-vo"};
    for (const char* name : kWithValue) {
        if (std::strcmp(option, name) == 0) return true;
    }
    return false;
}

// Applies one option and its value (null for options without one). Returns
// kContinueStartup or an exit status.
int applyOption(const char* option, const char* value) {
    if (isOption(option, "-c")) {
        gCommandLine.largeArrowCursor = true;
    } else if (isOption(option, "-dir") || isOption(option, "-directory")) {
        std::error_code error;
        fs::current_path(value, error);
        if (error) noteUnusableOptionFolder("-dir", value, "Files are read from~" + getCurrentDirectory() + ".");
        refreshCurrentDir();
        if (!gCommandLine.tmpDirGiven) setTempDirectory();
    } else if (isOption(option, "-display") || isOption(option, "-d")) {
        gCommandLine.displayName = value;
    } else if (isOption(option, "-dual")) {
        gCommandLine.dualScreen = true;
    } else if (isOption(option, "-m")) {
        gCommandLine.menuShown = false;
    } else if (isOption(option, "-ml")) {
        gCommandLine.menuOnLeft = true;
    } else if (isOption(option, "-mr")) {
        gCommandLine.menuOnLeft = false;
    } else if (isOption(option, "-n")) {
        gCommandLine.viewerLabel = value;
    } else if (isOption(option, "-s")) {
        if (!gCommandLine.sideBySideStereo) gCommandLine.stereoAtStart = true;
    } else if (isOption(option, "-ss")) {
        // Stereo in one window was asked for first: the monitor count is not read.
        if (gCommandLine.stereoAtStart) return kContinueStartup;
        int monitors = 0;
        if (!parseWholeInt(value, monitors) || (monitors != 2 && monitors != 3)) {
            showBox("Usage", "Error: quarry -ss <num>, where <num> is 2 or 3.");
            return 0;
        }
        gCommandLine.sideBySideStereo = true;
        gCommandLine.stereoLayout = monitors;
    } else if (isOption(option, "-si")) {
        gCommandLine.syncInputDir = value;
        gCommandLine.syncDeleteAfterRead = true;
    } else if (isOption(option, "-so")) {
        gCommandLine.syncOutputDir = value;
    } else if (isOption(option, "-symbolFile")) {
        gCommandLine.symbolFile = value;
    } else if (isOption(option, "-tmpdir")) {
        if (!setTempDirectoryOption(value)) {
            noteUnusableOptionFolder("-tmpdir", value, "Temporary files go to~" + gTempDir + ".");
        }
        gCommandLine.tmpDirGiven = true;
    } else if (isOption(option, "-v")) {
        addParsedVueOption(gVueOptionList, value);
    } else if (isOption(option, "-vo")) {
        gCommandLine.afterRedrawVue = value;
    }
    return kContinueStartup;
}

}  // namespace

int parseCommandLine(int argc, char** argv, std::string& displayName) {
    displayName.clear();
    openLogFromEnvironment();
    // The log is written all along: no save or load takes its file.
    if (isLogging()) holdFile(HeldFile::Log, gLog->stream(), gLog->name());
    if (isLogging()) gLog->printf("%s%s %s, %s\n", kLogStart, kProgramVersion, getPlatformName(), getBuildDate());
    bool echoArguments = std::getenv("DERADERU") != nullptr;
    for (int i = 0; i < argc; ++i) {
        logLinef("arg %d: %s", i, argv[i]);
        if (echoArguments) std::printf("arg %d: %s\n", i, argv[i]);
    }
    if (echoArguments) std::fflush(stdout);

    if (argc > 1) {
        int status = answerHelpOption(argc, argv);
        if (status != kContinueStartup) return status;
    }

    gCommandLine = CommandLineSettings();
    refreshCurrentDir();
    logEnvironment();
    setTempDirectory();
    gVueOptionList.clear();

    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr || argument[0] != '-') continue;
        const char* value = nullptr;
        if (takesValue(argument)) {
            if (i + 1 >= argc) return missingValue(argument);
            value = argv[++i];
        }
        int status = applyOption(argument, value);
        if (status != kContinueStartup) return status;
    }

    if (gCommandLine.sideBySideStereo) {
        gCommandLine.menuOnLeft = true;
        gCommandLine.dualScreen = false;
    }
    initProgram(kProgramTitle);
    // With each eye shown as soon as it is drawn, the next picture is written as a left and
    // a right image.
    if (gStereo.perEyeSwap) gOutputSettings.stereoPair = 1;
    gCommandLine.allVolumePrecision = std::getenv("SV_ALL_VOL_PRECISION") != nullptr;
    gFlowVectorsEnabled = std::getenv("SV_ENABLE_FLOWVEC") != nullptr;
    displayName = gCommandLine.displayName;
    return kContinueStartup;
}
