// Text helpers of the scattered-data code: a case-insensitive search and the two
// case-insensitive sorts of name arrays used by the pick-field lists and the vue writer.
// (The trimming of number texts, trimTrailingZeros, is the data library's: data/strings.h.)
#pragma once

// The first place in text where pattern occurs, ASCII letters compared without regard to
// case; null when either is null or empty, or when there is none.
const char* findNoCase(const char* text, const char* pattern);
// Sorts n names in place, ignoring case (a bubble sort: neighbours are swapped when both
// are present and the first is greater); a null entry stays where it is.
void sortStringsNoCase(const char** names, int n);
// Fills index with 0 .. n-1 and sorts it by the names it refers to, as above; the names are
// left as they are.
void sortIndexNoCase(const char* const* names, int* index, int n);
