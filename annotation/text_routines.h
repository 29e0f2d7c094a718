// Text routines of the annotation library used across the program: blank tests and the
// matching of column names against wanted field names.
//
// The routines themselves live in the data-file library (data/field_def.h), whose record
// readers need them and which cannot depend on this library; this header is their home
// for the annotation code.
#pragma once

#include "data/field_def.h"

// isBlank(text): 1 for null and for texts of white space, CR and LF only.
// fieldNameMatches(column, wanted): see data/field_def.h.
// isWellIdAlias(a, b): 1 when each is "wellid" or "uniqueid" (ignoring case).
