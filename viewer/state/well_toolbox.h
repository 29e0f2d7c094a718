// The well toolbox link: the companion program "zuduvuruvazor" reads the viewer's reduced
// view from "toolbox.vue" and answers with vue files in the directory "toolbox_vues", which
// the directory synchronisation's input reads like any other instance's files. Both names
// are given to the program as they are, relative to its working directory: a folder of the
// program's own, made for the user alone in the temporary directory at each start, so that
// nothing another user puts in the start folder is read or written by either side. The
// viewer holds that folder by a descriptor from its making to its removal and works in it
// only through it (the view written, the answers read and removed, the toolbox started
// there), so that another user who may write the temporary directory and swaps the folder's
// name for a link reaches nothing of anyone's. Main thread only.
#pragma once

// The toolbox's own names: its program, its answer directory and the view file it reads.
inline constexpr const char* kToolboxProgram = "zuduvuruvazor";
inline constexpr const char* kToolboxDirectory = "toolbox_vues";
inline constexpr const char* kToolboxVueName = "toolbox.vue";

// Starts the toolbox: a toolbox that still runs is kept as it is ("Well toolbox is already
// running.", 0: pressing the button again only sends it the view); one that ended by itself is
// cleared away and started afresh; directory input in use given up only
// when the user says yes; a new folder of its own made (with an empty answer directory); the
// program (found in the program's directory or on PATH) started there with the argument
// vector "toolbox_vues", "toolbox.vue", not waited for; the answer directory becomes the
// synchronisation input. 0 when started; 1 when refused or when it could not start (the
// reason posted, its folder removed). The link stays set once a start was tried. A folder
// that cannot be made fails the start with the directory message.
int startWellToolbox();
// Stops a started toolbox: the process ended, "toolbox.vue" deleted, the answer directory
// removed with its files, then the folder when nothing else is left in it; the directory
// input off. The link stays set.
void stopWellToolbox();
// Removes the toolbox folders in the temporary directory that runs ended by a kill left
// behind: those the program can prove it made (platformRemoveStaleDirectories), with the view
// and the answers in them (start-up).
void removeStaleToolboxHomes();
// Whether a start was tried (the redraws then write "toolbox.vue"), and whether the program
// runs.
int isWellToolboxLinked();
int isWellToolboxRunning();
// Writes the reduced view state to "toolbox.vue" in the toolbox's folder through
// "toolbox.vue.tmp" and a rename; a failed move is logged. Nothing without a started folder.
void writeToolboxVue();

// The well-design mode, the vue setting "vazizera" (0 or 1; any other value counts as 1):
// while it is on, a data file written by the well-design program is shown but cannot be
// edited, saved or extended as a well (EDIT DATA and WELL POSITIONING grey those entries).
// The data menus are built again when the mode changes.
void setVaZizeraMode(int on);
int isVaZizeraMode();

// Whether the toolbox waits for the user to pick a well: it runs and has turned the
// well-design mode on. The directory input says so ("Welltoolbox: click on data~points ...")
// after applying a toolbox answer that turned it on.
int isWellToolboxSelecting();

// Forgets the toolbox (tests): stopped, not linked, the well-design mode off.
void resetWellToolbox();
