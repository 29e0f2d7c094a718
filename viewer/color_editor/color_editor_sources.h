// What the colour editor reads of the loaded models: the table entries they use (the
// brackets beside the table), the labels of the table's rows and the data files with their
// uniform colours. Everything comes from the colour keys, the property set, the faces
// model's name tables and the data-file list as they stand. Main thread only.
#pragma once

#include <string>
#include <vector>

class Model;

// One row's label: a single text in lower, or the range lower "to" upper; more marks a row
// that more than one entry maps to ("..." after the label).
struct RowLabel {
    std::string lower;
    std::string upper;
    bool isRange = false;
    bool more = false;
};

// 1 while the zone colours colour the fault blocks (the zone kind is then "Zone (FB)").
int colorEditorZoneColorsOnBlocks();
// The labels of the 64 rows of the page shown for an editor kind, and the two title lines
// of the labels column ("" for a line without text).
std::vector<RowLabel> tableRowLabelParts(int kind, int page, std::string titles[2]);
// The loaded data files in list order (none without a list).
std::vector<Model*> loadedDataFiles();
// The uniform colour index of a data file (its place in the list when nobody says).
int dataFileUniformIndex(const Model* file, int position);
