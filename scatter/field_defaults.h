// Field codes of a data model and the values of new and changed points: which columns the
// edit commands can set, the lists that choose them, the questions that ask their values
// with the check of each field, and the copying and clearing of values between points.
//
// A field code names an editable column: 0..34 for role columns (the table in
// field_defaults.cpp: 9 featurecol, 10 featureid, 12 lineid, 13 the property, 25..30 the
// vector ends, 32 wellid, ...), then 35 + i for unclaimed column i. Every per-field array
// (the model's default and change switches, the masks below) has one entry per code. The
// symbol-attribute columns intersect_angle, intersect_surface, md and relative_dip have no
// code. Everything works on the model given (the commands pass the active edit file).
#pragma once

#include <optional>
#include <string>
#include <vector>

class ModelData;
class DataPoint;
class DataLine;

enum : int {
    kFieldCodeFaultblock = 8,
    kFieldCodeFeatureColor = 9,
    kFieldCodeFeatureId = 10,
    kFieldCodeLinecol = 11,
    kFieldCodeLineid = 12,
    kFieldCodeProperty = 13,
    kFieldCodeSymcolor = 18,
    kFieldCodeTime = 23,
    kFieldCodeWellid = 32,
    kFixedFieldCodes = 35,
};

// The number of codes of the model (35 + its unclaimed columns).
int fieldCodeCount(const ModelData& model);
// The header column of a code, or -1 when the model has none.
int fieldCodeColumn(const ModelData& model, int code);
// Whether the model has a field that the Change edit and the defaults can use: a symbol
// attribute with a code, the feature, the property, the time, a vector column, lineid or
// wellid while "Edit entire line" is on (gScatterHooks.editEntireLine), wellid with lineid,
// or an unclaimed column whose switch is on.
int hasDefaultableFields(const ModelData& model);
// The default text of the lineid (12) or wellid (32) field: none unless a default is set.
std::optional<std::string> defaultIdText(const ModelData& model, int code);

// Copies every field set in mask (by code) that the model has from source to target (texts
// copied, a missing unclaimed value becoming its kind's null); lineid (12) never, wellid
// (32) only with a lineid column. update: the fault-block and feature lists and the colour
// counters follow. The target is marked edited, its vector checked again, and the model
// edited.
void copyAttributes(ModelData& model, const DataPoint& source, DataPoint& target, const std::vector<int>& mask,
                    int update);
// The same for every point of the line.
void copyAttributesToLine(ModelData& model, const DataPoint& source, DataLine& line, const std::vector<int>& mask,
                          int update);
// The point's field takes its null (lineid: the point's lineid text; an unclaimed column
// only when its switch is on).
void clearFieldValue(const ModelData& model, DataPoint& point, int code);
// The width in pixels (font 1) of each present field's column name, by code (0 absent).
std::vector<int> measureFieldNames(const ModelData& model);
// The row of a field in the defaults list (changeStyle 0) or the change list (1): the name,
// and with a default its value after blanks up to a common column. None when the field has
// no row.
std::optional<std::string> formatFieldRow(const ModelData& model, int code, const std::vector<int>& widths,
                                          int changeStyle);

// "Specify default field values:": sets the default switches as the user checks the rows
// (blank mode clears a field's default value to null); mask[code] = 1 for every field
// whose value is to be asked now. 1 when some mask entry is set.
int chooseDefaultFields(ModelData& model, std::vector<int>& mask);
// "Select fields to change:": the change switches as the user toggles the rows. 1 when
// some switch is set.
int chooseFieldsToChange(ModelData& model);
// A palette colour 1..72 from a scrolling list of colour rows titled title: 1 with the
// colour, 0 when none was chosen.
int chooseLineColor(const std::string& title, int& color);

// Asks the value of every field set in mask that the model has, in code order, checking
// each (a rejected number is asked again with the field's error text; no answer stores the
// null), then chooses the fault block, the feature pair (in " Pick feature" mode), symcolor
// and linecol from their lists. 1, or 0 when a required lineid or wellid was not given.
int promptFieldValue(ModelData& model, DataPoint& point, const std::vector<int>& mask);
