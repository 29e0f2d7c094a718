// Data sets with unsaved edits and the paths that would drop them.
//
// No path that unloads, replaces or ends drops a data set that holds edits or was never
// saved (edit status 1 or 2, or such a twin) until the user has chosen to save it or to
// discard it. Where the user can be asked, the save options of the scattered-data library
// are offered: with the exit rows ("Cancel exit", "Exit without save") where the program
// ends, reloads or cycles, and with "Keep the file" and "Drop without saving" where one data
// set goes while the program goes on; where nobody can be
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

// What a drop takes: the data set with its twin (deleting a member of a pair deletes the
// other), the data set alone (its twin stays), or the data set alone while its own file is
// about to be written over (an interpolated set interpolated again), where a save to that
// file would be lost at once: "Save to" is not offered and "Save as..." refuses that name,
// saying that the well is interpolated again into it, and asks for another.
enum class DropScope { SetAndTwin, SetAlone, SetAloneFileRewritten };

// Before one loaded data set goes or is replaced, with its twin as scope says: a vue file
// dropping or reloading it, a changed file read again, " Add file" unticking it, the well
// interpolation switched off or run again, the tie-line result taking its place. Each
// member with unsaved edits is offered "Save to", "Save as...", "Keep the file" and "Drop
// without saving" ("Data file edited.~Select save options.", for a twin "Control data
// file edited.~..." or "Interpolated data file edited.~..."). True when none holds unsaved
// edits, or each was saved or dropped at the user's word ("Edits of \"NAME\"~dropped." on
// the prompt line for each dropped one); false keeps the set and its twin as they are, with
// "Data file \"NAME\" has~unsaved edits and stays~loaded." posted with a beep (also when
// nobody can be asked), followed by "~Edits of \"NAME\"~kept with it." for a member whose
// edits the user chose to drop before another member was kept. Null or a model that is
// not a data set: true.
bool mayDropDataSet(Model* file, DropScope scope = DropScope::SetAndTwin);

// Before an interpolated set's interpolation output is written over by the well-path
// program while the user has saved edits into that file (and the set holds no others): the
// offer "Save as..." (refusing that file), "Keep the file" and "Drop without saving". True
// when the file may be written over (saved under another name, or dropped at the user's
// word); false keeps the set, its file and the pair as they are, with "Data file \"NAME\"
// holds~saved edits: the well is~not interpolated again." posted with a beep (also when
// nobody can be asked). True at once for a set whose output holds no saved edits.
bool mayRewriteSavedInterpolation(Model* file);
