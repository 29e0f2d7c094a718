// The well toolbox link: the companion program "zuduvuruvazor" reads the viewer's reduced
// view from "toolbox.vue" and answers with vue files in the directory "toolbox_vues", which
// the directory synchronisation's input reads like any other instance's files. Both names
// are those of the current directory at the start; the viewer keeps them as full paths, so
// a later change of directory does not move them. Main thread only.
#pragma once

// The toolbox's own names: its program, its answer directory and the view file it reads.
inline constexpr const char* kToolboxProgram = "zuduvuruvazor";
inline constexpr const char* kToolboxDirectory = "toolbox_vues";
inline constexpr const char* kToolboxVueName = "toolbox.vue";

// Starts the toolbox: its answer directory emptied (made when missing), a running toolbox
// stopped first, directory input in use given up only when the user says yes; the program
// (found in the program's directory or on PATH) started with the argument vector
// "toolbox_vues", "toolbox.vue", not waited for; the answer directory becomes the
// synchronisation input. 0 when started; 1 when refused or when it could not start (the
// reason posted, the answer directory removed). The link stays set once a start was tried.
// An answer directory that is not the user's own directory (a symbolic link, a file, another
// user's directory) is neither emptied nor used: the start fails with the directory message.
int startWellToolbox();
// Stops a started toolbox: the process ended, "toolbox.vue" deleted, the answer directory
// removed with its files, the directory input off. The link stays set.
void stopWellToolbox();
// Whether a start was tried (the redraws then write "toolbox.vue"), and whether the program
// runs.
int isWellToolboxLinked();
int isWellToolboxRunning();
// Writes the reduced view state to "toolbox.vue" through "toolbox.vue.tmp" and a replacing
// move; a failed move is logged. Nothing before a start was tried.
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
