// Data sets with unsaved edits and the paths that would drop them.
//
// No path that unloads, replaces or ends drops a data set that holds edits or was never
// saved (edit status 1 or 2, or such a twin) until the user has chosen to save it or to
// discard it. Where the user can be asked, the save options of the scattered-data library
// are offered with the exit rows ("Cancel exit", "Exit without save"); where nobody can be
// asked (a script runs, or a vue file of a script, of the exchange directories or of a peer
// is read, also in a model load in its middle), the data set is kept and a message says so.
// Main thread only.
#pragma once

class Model;

// Whether the user can be asked now: no script runs and no vue file of a script, of the
// exchange directories or of a peer is being read.
bool canAskAboutUnsavedEdits();

// Before every loaded data set goes (a reload, a step of the file cycle, the end of the
// program). True when none holds unsaved edits, or the user saved or discarded each of
// them. False when the user cancelled ("Exit 3D Ivevuz~cancelled." stays on show) or
// cannot be asked ("Data file \"NAME\" has~unsaved edits: the models~stay loaded." posted
// with a beep); the caller then leaves models, data sets, view and menus as they are.
bool mayDropAllDataSets();

// Before one loaded data set (and its twin) goes or is replaced: a vue file dropping or
// reloading it, a changed file read again. True when it holds no unsaved edits or the
// user saved or discarded them; false keeps it, with "Data file \"NAME\" has~unsaved edits
// and stays~loaded." posted with a beep. Null or a model that is not a data set: true.
bool mayDropDataSet(Model* file);
