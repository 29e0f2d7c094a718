// The command line and the environment of the start.
//
// parseCommandLine runs once at start-up, before any window exists: it opens the log file
// (SV_LOGGING_FILE), logs the version, the arguments and the environment, answers the help
// and version options, applies the options and reads the environment switches. The model
// files named on the command line are left to buildFileCycle (file_cycle.h). This header
// also holds the settings the options set, the temporary directory and the installation's
// etc and help directories.
#pragma once

#include <string>
#include <utility>
#include <vector>

// ---- result of parseCommandLine ------------------------------------------------------------

// parseCommandLine's result when start-up goes on; any other value is the exit status with
// which the caller ends the program (help and version options, usage errors).
constexpr int kContinueStartup = -1;

// Handles the command line and the environment of the start (see above). displayName
// receives the value of -display or -d ("" when none). Returns kContinueStartup, or the
// status the program must exit with after a help text, the version or a usage message was
// shown.
int parseCommandLine(int argc, char** argv, std::string& displayName);

// ---- settings of the options and the environment ---------------------------------------------

// One -v option: a vue keyword and its value.
struct VueOption {
    std::string keyword;
    std::string value;
};

// What the options and the environment switches set. The owners of the features (window
// creation, stereo, synchronisation, the redraw's vue output, annotation symbols) read them
// from here.
struct CommandLineSettings {
    bool menuShown = true;            // -m clears: no menu window
    bool menuOnLeft = false;          // -ml, -mr; side-by-side stereo puts it on the left
    bool dualScreen = false;          // -dual
    std::string viewerLabel;          // -n: shown in window titles ("" for none)
    std::string symbolFile;           // -symbolFile ("" for none)
    std::string displayName;          // -display, -d (not used on this platform)
    bool stereoAtStart = false;       // -s
    bool sideBySideStereo = false;    // -ss <num>
    int stereoLayout = 2;             // -ss <num>: monitors, 2 or 3
    std::string syncInputDir;         // -si ("" for none); input files are deleted after reading
    bool syncDeleteAfterRead = false; // set with -si
    std::string syncOutputDir;        // -so ("" for none)
    std::string afterRedrawVue;       // -vo: vue file written after each redraw ("" for none)
    bool largeArrowCursor = false;    // -c: accepted, no effect on this platform
    bool tmpDirGiven = false;         // -tmpdir was given
    bool allVolumePrecision = false;  // SV_ALL_VOL_PRECISION is set
};

extern CommandLineSettings gCommandLine;
// Flow vectors are offered (SV_ENABLE_FLOWVEC is set).
extern bool gFlowVectorsEnabled;
// The -v options in command-line order.
extern std::vector<VueOption> gVueOptionList;
// Appends the pair held in text ("<keyword> <value>": first word, then the next word after
// blanks, or the whole double-quoted text when the value opens with a double quote that is
// closed). A text with fewer than two words appends nothing and returns false. A value that no
// view's line could hold (vueValueRefusal: too long, or holding a line break) appends nothing
// either: false, with *refusal (when given) saying why; it is "" for the other failures.
bool addParsedVueOption(std::vector<VueOption>& list, const char* text, std::string* refusal = nullptr);

// The start directory: the current directory when the options were read, renewed by -dir
// and by directory changes.
extern std::string gCurrentDir;
// The temporary directory (SV_TMPDIR, TMP, TMPDIR, /tmp, else the start directory; -tmpdir).
extern std::string gTempDir;

// Reads the current directory into gCurrentDir.
void refreshCurrentDir();

// ---- temporary directory -------------------------------------------------------------------

// Sets gTempDir from SV_TMPDIR, else TMP, else TMPDIR, else "/tmp"; a choice that is not a
// writable directory falls back to the start directory. Logs "Using tmp directory: %s".
void setTempDirectory();
// Makes path (relative to the start directory) the temporary directory when it can be
// entered and written; otherwise gTempDir stays as it was. Returns true when it changed.
bool setTempDirectoryOption(const char* path);

// ---- installation directories ----------------------------------------------------------------

// The variable's value followed by suffix when that directory exists, else "".
std::string findDirectoryUnder(const char* variable, const char* suffix);
// The etc directory ending in '/': $SVHOME/etc/, else $QLIHOME/sv7.5/etc/, else the
// installation's share/quarry/etc/ beside the executable's bin/; "" when none exists.
std::string getEtcDirectory();
// The help directory, found as getEtcDirectory with "help" in place of "etc".
std::string getHelpDirectory();

// ---- help, version and environment ---------------------------------------------------------

// Help option: copies the help file "name" of the help directory into argv[2]. Returns the
// exit status (0) after writing or after the usage or error box.
int showHelpFile(char** argv, const char* name, int argc, int toFile);
// The whole environment help text in a box titled "Environment variable help"; printed on
// standard output instead when the program was started from a terminal. Returns 0.
int showEnvironmentHelp();
// The version box ("%s: Version %s %s, %s"); printed on standard output instead when the
// program was started from a terminal. Returns 0.
int showVersionBox(int argc, char** argv);
// The usage text of the "Usage" box (printed on standard output instead when the program was
// started from a terminal).
std::string getUsageText();
// Writes the environment lines of the log (variables of the start that are set).
void logEnvironment();
