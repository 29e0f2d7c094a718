// The data files in vue files: the keywords of a data file's display (the ids shown, the
// highlighted line, tubes, symbols, pick fields, points shown, the well extension), the data
// file to edit with the fields it is loaded with, and the writer's description of a data
// file, so that a data file's block read back gives the display it was written from.
//
// The display keywords act on the active edit file, which "dataeditfile" (or, for the
// primary data file's block, the load of the primary model) has made current; the highlight
// keywords act on the file "datahilitfile" named. Main thread only.
#pragma once

#include <string>
#include <vector>

class Model;
struct VueReadContext;

// Applies key (lower case, index stripped) when it is a data-file keyword; value is its
// first value line, more readVueValueLine's answer for it (2: continued lines follow, read
// here for the keywords that take lists). Returns 1 when key was one of them.
int applyVueDataKeyword(const std::string& key, const std::string& value, int more, VueReadContext& context);

// Installs the writer's description of a data file and the after-read steps of the data
// files (point size, point and dip display, the colour-key word). Called once at start-up.
void installVueDataFiles();

// The names of a data file's selected Z columns, in order; none for a file that is not a
// data model.
std::vector<std::string> dataFileZFieldNames(const Model* file);
// The name of a property data file's property column; "" for other files and without one.
std::string dataFilePropertyField(const Model* file);
// Whether a loaded data file shows the fields a load would ask for: a .pdat file's property
// column named pField (case ignored), another file's Z columns named by the quoted list
// zFields (any order, case ignored). An empty choice asks for nothing and always matches.
bool dataFileShowsFields(const Model* file, const std::string& pField, const std::string& zFields);

// Takes a data file that is not the primary model out of the list: the active edit file is
// cleared when it was that file, an emptied list is destroyed (and the property set
// refreshed), else the first file becomes the active edit file when none is. A file whose
// unsaved edits keep it (mayDropDataSet) stays. True when the file went.
bool removeSecondaryDataFile(Model* file);

// "pfield"/"zfield" of a full read naming other fields than the primary data file shows: a
// new model of the same file is built with pField (a .pdat file) or zFields and takes the
// primary's place (frame, ordering keys, list order, primary, active edit file); the
// property set gathers again. A failed build posts the loader's text and keeps the old
// file, as do unsaved edits of the old model that keep it (mayDropDataSet). Returns true
// when the primary was replaced.
bool rebuildPrimaryDataFile(const std::string& pField, const std::string& zFields, VueReadContext& context);
