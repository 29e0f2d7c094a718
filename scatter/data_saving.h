// Saving data models, with the questions and messages of the save commands.
//
// These talk to the user through the viewer's hooks (scatter/scatter_hooks.h): typed
// answers, the save-options pop-up, the prompt line and the message slots. The writing
// itself is ModelData::save (scatter/model_data.h).
#pragma once

#include <string>

class ModelData;

// Saves model to newPath (null: its own file), after the once-only warning of a file made
// by the design program, the question before its own file is overwritten when another
// program changed it since it was read (where nobody can answer, the save is refused) and
// the offer to give a file of unknown units the primary model's units. A target that is
// another loaded data set's file, the open capture file, the log or any other file read in
// this run (however reached: its own name may have become a link to one) is refused with a beep and the reason posted.
// 1 saved (the edit
// history is emptied, the file-cycle entry follows a primary data file), 0 not saved
// (cancelled, or the failure posted with a beep).
int saveDataFile(ModelData* model, const char* newPath);
// Asks for a new name (the kind's extension is always appended, $NAME variables
// expanded) and saves there: 0 cancelled, 2 saved (the model takes the name and counts as
// unedited), 4 failed. A name naming refusedPath (a file about to be written over) is
// refused with refusal posted in message slot 3 and a beep, and the name asked again; so is
// a name that another loaded data set (a list member or a twin kept off the list) holds.
int saveDataFileAs(ModelData* model, const char* refusedPath = nullptr, const char* refusal = nullptr);
// The loaded data set (a list member, or a twin kept off the list) whose file is path,
// other than skip and alsoSkip; null when there is none.
ModelData* findLoadedDataSet(const std::string& path, const ModelData* skip, const ModelData* alsoSkip = nullptr);
// The refusal of a name that a loaded data set's file holds, naming the file as messages do
// and, when the name is another of that file's, the set's own name for it (set, when known).
std::string loadedDataSetRefusal(const std::string& path, const ModelData* set = nullptr);
// The refusal of path as a file to write or to load as a data set: loadedDataSetRefusal when
// it is the file of a loaded data set other than skip and alsoSkip, else heldFileRefusal
// (data/held_files.h) with skip and alsoSkip as the owners that may write back the files
// they read; "" when it is none of them.
std::string heldOrLoadedFileRefusal(const std::string& path, const ModelData* skip = nullptr,
                                    const ModelData* alsoSkip = nullptr);
// The save-options pop-up titled title at screen x, y: "Save to", "Save as...", and with
// an exit flag "Cancel exit" and "Exit without save", else "Cancel save". 0 nothing saved,
// 1 saved, 2 saved under a new name, 3 exit cancelled (the exit flag cleared), 4 saving
// under a new name failed. With an exit flag a failed save, and a "Save as..." whose name
// question is left unanswered or whose overwrite is refused, asks again, and a click
// outside the options cancels the exit; the separator asks again when separatorAgain is
// set.
int chooseSaveOption(int* exitFlag, ModelData* model, int separatorAgain, const char* title, int x, int y);
// Offers the save options for model, or for every edited member of the list (and edited
// twins), each at the pointer as it is when it opens; with an exit flag a cancelled exit
// ends the walk. The result of the last choice
// from 1 to 3, or 0; the data menus are rebuilt afterwards.
int askSaveEditedData(ModelData* model, int separatorAgain, int* exitFlag);
// The save options before the program drops or replaces model on its own (nothing ends):
// "Save to", "Save as...", "---", "Keep the file" and "Drop without saving", titled title
// at screen x, y. Where the model's own file is about to be written over
// (ownFileRewritten not null: the text saying so), "Save to" is not offered and "Save
// as..." refuses that file with that text and asks for another name. 1 saved, 2 saved
// under a new name, 0 drop without saving (nothing said: the caller tells what became of
// the edits), 3 keep the file (also a click outside the options or on the separator). A
// failed save, and a "Save as..." whose name is left unsaid or whose overwrite is refused,
// ask again.
int chooseDropOption(ModelData* model, const char* ownFileRewritten, const char* title, int x, int y);
// Posts message in message slot 3, shows the messages and offers chooseDropOption at the
// cursor; its result. After a save EDIT DATA and POST DATA are rebuilt.
int askSaveBeforeDropping(ModelData* model, const char* message, const char* title,
                          const char* ownFileRewritten = nullptr);
// Before a vue file is saved: offers to save every new data set that was never saved.
void askSaveBeforeVueSave();
