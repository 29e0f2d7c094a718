// Field codes of a data model and the default values of new points: which columns the
// edit commands can set, the lists that choose them, and the questions that ask their
// values.
//
// Built so far: the field codes, the test whether a model has fields that take defaults,
// the two choice lists (one check row per field) and the typed values of the text fields
// lineid, featureid and wellid. The value checks and prompts of the other fields come with
// the editing of data: until then they are said to be not available.
#pragma once

#include <optional>
#include <string>
#include <vector>

class ModelData;

// The field codes: 0..34 for role columns (12 lineid, 10 featureid, 9 featurecol, 32
// wellid), 35 + i for unclaimed column i.
enum : int {
    kFieldCodeFeatureColor = 9,
    kFieldCodeFeatureId = 10,
    kFieldCodeLineid = 12,
    kFieldCodeWellid = 32,
    kFixedFieldCodes = 35,
};

// The number of codes of the model (35 + its unclaimed columns).
int fieldCodeCount(const ModelData& model);
// The header column of a code, or -1 when the model has none.
int fieldCodeColumn(const ModelData& model, int code);
// Whether the model has any column that takes a default value.
int hasDefaultableFields(const ModelData& model);
// The default text of the lineid (12) or wellid (32) field: none unless a default is set.
std::optional<std::string> defaultIdText(const ModelData& model, int code);

// "Select fields to change:": the model's change switches as the user checks them; the
// number chosen.
int chooseFieldsToChange(ModelData& model);
// "Specify default field values:": selection[code] = 1 for every field chosen (the vector
// is sized to fieldCodeCount); the number chosen.
int chooseDefaultFields(ModelData& model, std::vector<int>& selection);
// Asks the value of every selected field into the default point and sets its default
// switch.
void promptFieldValue(ModelData& model, const std::vector<int>& selection);
