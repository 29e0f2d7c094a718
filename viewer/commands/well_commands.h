// The WELL POSITIONING commands: extending a well of the active data file towards the 3D
// cursor or straight on along its last segment, re-sampling a well through the companion
// program sv_wellpath (looked for in the program's directory and on PATH) with the
// interpolated twin of the control data, and dogleg-severity highlighting.
//
// The program gets an argument vector, one argument per value and no shell, so that no
// character of a well name or a path can end an argument or start a command. Main thread
// only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

class ModelData;
class PlatformPrivateDirectory;

// ---------------------------------------------------------------- extension geometry

constexpr double kWellUnset = 1e20;

// The computed extension (world coordinates); every value kWellUnset while unset.
struct WellExtensionGeometry {
    double start[3] = {kWellUnset, kWellUnset, kWellUnset};
    double end[3] = {kWellUnset, kWellUnset, kWellUnset};
    double azimuthChange = kWellUnset;
    double inclinationChange = kWellUnset;
    double distance = kWellUnset;
};

// How distances are measured when the model has an XY and a Z unit: r is the Z-per-XY unit
// ratio; inZUnits says distances are shown in Z units. Without both units (known false)
// the plain Euclidean length counts.
struct WellDistanceUnits {
    bool known = false;
    double ratio = 1.0;
    bool inZUnits = false;
};

using WellPoint = std::array<double, 3>;

// Towards a target (world): from the line's last point (world). A line without points gives
// an unset extension; a line of one point a distance without angle changes.
WellExtensionGeometry computeWellExtensionToPoint(const std::vector<WellPoint>& line, const WellPoint& target,
                                           const WellDistanceUnits& units);
// Straight on along the last segment by distance (in the shown units). Unset without two
// distinct last points.
WellExtensionGeometry computeWellExtensionAlongLine(const std::vector<WellPoint>& line, double distance,
                                             const WellDistanceUnits& units);

// ---------------------------------------------------------------- the well-path program

// The program's name: looked for by it, and named by it in the messages.
constexpr const char* kWellPathProgram = "sv_wellpath";

// The argument vector of a run (argument 0 the program path): -l -q -k -e -n <well> -w
// <input> -o <output> -s -d <distance "%f"> -z <zField>.
std::vector<std::string> wellPathArguments(const std::string& program, const std::string& well,
                                           const std::string& input, const std::string& output, double distance,
                                           const std::string& zField);
// Runs sv_wellpath with the interval distance (times the Z-per-XY ratio when the model has
// both units); the command line goes to standard output when DERADERU is set and to the
// log. With a folder the program runs in it (input is then a name inside it, and a relative
// output is given as the absolute path it names from here). The exit code,
// kWellPathProgramMissing when the program is in neither the program's directory nor PATH,
// or -1 when it could not be started.
constexpr int kWellPathProgramMissing = -127;
int runWellPathProgram(const std::string& well, const std::string& input, const std::string& output,
                       const std::string& zField, const PlatformPrivateDirectory* folder = nullptr);
// The message for an exit code (empty for none: code 0 with a readable output).
std::string wellPathExitMessage(const std::string& output, int code);
// Whether an interpolation output is the control file, however spelled (isSamePath: a link,
// a hard link or a linked directory reach it; a name differing in letter case does not).
bool isControlFileName(const std::string& control, const std::string& output);
// The refusal of an interpolation output that another loaded data set's file holds (set,
// when known: its own name for the file is said after another name of it).
std::string loadedOutputRefusal(const std::string& output, const ModelData* set = nullptr);
// The name of the copy of edited control data inside the interpolation's private folder:
// "inputTmp_<pid>" and the data file's extension.
std::string interpolationInputName(const std::string& extension);
// Makes the private folder for that copy in gTempDir (which others may write): a new folder
// for the user alone named "inputTmp_<pid>_" and six unique characters, held by its
// descriptor. False (logged) when none can be made.
bool makeInterpolationFolder(PlatformPrivateDirectory& folder);
// Saves the control data as name inside the folder held, through its descriptor. False when
// the save fails.
bool saveInterpolationInput(ModelData* control, const PlatformPrivateDirectory& folder, const std::string& name);

// The checks before an interpolation (each refusal beeps, resets the toggle and posts): a
// data file with well or line ids and known XY and Z units. 1 when they pass.
int checkWellInterpolation();
// The refusal of output as the file the control set's well is interpolated into, first or
// again: the control data's own file, another loaded data set's file (old, the interpolated
// set the new interpolation replaces, aside; null for a first interpolation), the open
// capture file, the log or any other file read in this run (old's own aside), each however
// its name is spelled; "" when it is none of them.
std::string interpolationOutputRefusal(const ModelData* control, const ModelData* old, const std::string& output);
// Every check before an interpolation of the control set's well writes output, the first
// and each one again after an edit, undo or redo of the control data: a refused output
// (interpolationOutputRefusal) beeps and posts its reason in message slot 3 before anything
// is asked; then offers (when given: the offers to save what the new interpolation would
// replace) decide; then a file that exists is written over only on the user's word, unless
// it is still what the program or old itself last wrote there. False (the toggle shown as
// it stands, "Well interpolation cancelled." when the question was answered no) stops the
// interpolation.
bool mayInterpolateInto(const ModelData* control, ModelData* old, const std::string& output,
                        const std::function<bool()>& offers = {});
// Runs the program on the control set's well (its unsaved edits first saved to a temporary
// file that is removed afterwards) and loads the output into the model list: the new set,
// or null with the program's or the loader's message posted. An output that
// interpolationOutputRefusal refuses (old, the interpolation it replaces, taken to have left
// the list; its own output may be written again) is never written: the refusal is posted
// instead. replacesPrimary: the output
// is the primary data file's own, whose set has left the list to make way for the new one.
ModelData* reinterpolateWell(ModelData* control, const std::string& well, const std::string& output,
                             bool replacesPrimary = false, const ModelData* old = nullptr);
// The " Interpolate existing well" toggle shown as it stands: on while the active edit file
// and an interpolated twin form a pair.
void showInterpolationToggle();
// The file cycle's entry names the primary data file on show (the info box's "Primary:"
// line, a reload, the written view's model): file, which has just become the primary data,
// takes it. False when the entry's primary model is no data file.
bool cycleEntryFollowsPrimaryData(const ModelData& file);

// ---------------------------------------------------------------- settings

// The settings live in gDisplaySettings (wellExtendMode 1 to the cursor, 2 along the
// vector, 3 off; wellextendid, vecextenddist, interpdist, dlhighlight, dlmincutoff) and the
// shown extension in gWellExtension (well_extension.h). The extension's mode, well and
// distance are the active file's: every change is kept in its edit state, and
// takeWellExtensionFromActiveFile shows those of the active file (none without one).
// " Interpolate existing well":
extern int gWellInterpolation;

// The distance units of the primary model as the extension uses them.
WellDistanceUnits currentWellDistanceUnits();
// "unknown units" without both units, else the unit name distances are shown in.
std::string wellDistanceUnitsText();

// ---------------------------------------------------------------- menu callbacks

void onExtendWellToCursor(int state);
void onExtendWellAlongVector(int state);
void onVectorExtendDistance(int, double value, const char* text);
void onSelectWellId();
void onSaveExtendedDataPoint();
void onInterpolateWell(int state);
void onInterpolatedSet();
void onControlSet();
void onIntervalDistance(int, double value, const char*);
void onDlsHighlighting(int state);
void onDlsMinimumCutoff(int, double value, const char*);
void onWellToolbox();
int isWellExtensionToCursorOn();
int isWellExtensionAlongVectorOn();
// Whether the active edit file is one of a pair of control and interpolated sets.
int isActiveWellInterpolated();
// Whether the active edit file is the interpolated set of its pair.
int isActiveWellShowingInterpolated();
// Keeps the mode, well and distance in the active file and recomputes the extension of the
// chosen well in the current mode.
void updateWellExtension();
// The active file's extension mode, well and distance into the settings.
void takeWellExtensionFromActiveFile();
