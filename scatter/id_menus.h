// The selection lists built on a data file's id lists: the display filters that show and
// hide points by line id, feature id and fault block, the choice of a fault-block label or
// of a feature id and colour for a typed value or for picking features, and the choice of a
// line id for the well-positioning commands.
//
// Each runs on a data file (the forms without one take the active edit file, scatter/
// scatter_hooks.h), shows a short pop-up list when its rows fit one page and a scrolling
// list otherwise, and returns to its caller without redrawing.
#pragma once

#include <optional>
#include <string>

class ModelData;

// The display filters: every id's shown flag as the user left its row. 1 when any flag
// changed, else 0 (also without a file or a list).
int chooseShownLineIds(ModelData* file);
int chooseShownFeatureIds(ModelData* file);
int chooseShownFaultBlocks(ModelData* file);
int chooseShownLineIds();
int chooseShownFeatureIds();
int chooseShownFaultBlocks();

// A fault-block label from the list or typed: 0 with the label (possibly empty), -1 for a
// blank value (label empty).
int chooseFaultBlockLabel(ModelData* file, std::string& label);
int chooseFaultBlockLabel(std::string& label);

// A feature id and colour from the list or typed. In pick mode (pickMode 1) a typed id
// without a colour takes the first colour no point uses, and the prompt line tells the user
// to pick features. 0 when a feature was chosen (or blank outside pick mode); -1 when
// cancelled in pick mode (name none, colour -999999).
int chooseFeatureIdAndColor(ModelData* file, int pickMode, std::optional<std::string>& name, int& color);
int chooseFeatureIdAndColor(int pickMode, std::optional<std::string>& name, int& color);

// A line id: with a single line id that one without a list; else the list, the current line
// id (or null) checked. 1 with the id, 0 for none.
int selectLineid(ModelData* file, const char* currentLineid, std::string& lineid);
int selectLineid(const char* currentLineid, std::string& lineid);
