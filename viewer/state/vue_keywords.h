// The vue file's keywords: the table of the 349 keywords with their codes, the renaming of
// keywords of older files, the stripping of the index that seven keywords carry, and the
// lookup of a keyword token.
//
// A keyword's code decides its interpreter: the hundreds of the code select one of the
// reader's eleven interpreters (vue_reader.h). Keywords are matched without regard to case;
// the index prefixes ("keyzone3", "blocks11_20") are recognised with case, so "KeyZone3" is
// not a keyword. Main thread only (the sorted index is built once, on first use).
#pragma once

#include <string>

// One table entry: the keyword and its code as decimal text.
struct VueKeyword {
    const char* keyword;
    const char* code;
};

constexpr int kVueKeywordCount = 349;
// In code order, which is alphabetical but for three adjacent pairs.
extern const VueKeyword gVueKeywordTable[kVueKeywordCount];

// Replaces a keyword of older files by its current name (case-insensitive): "objects..."
// becomes "blocks..." with the same tail, "isolist" "plist" and so on. Other tokens stay.
void renameOldVueKeyword(std::string& token);
// The lookup key of a token: a token that begins (with case) with "blocklbl", "blocks",
// "grd3block", "grd3zone", "keyfeature", "keyprop" or "keyzone" loses its trailing digits
// and underscores; any other token is returned unchanged.
std::string stripKeywordIndex(const std::string& token);
// Fills index[0..count) with 0..count-1 and bubble-sorts it by the case-insensitive order
// of the table's keywords.
void sortVueKeywordIndex(int count, int* index, const VueKeyword* table);
// Binary search of key (case-insensitive) in the sorted index: the position in index, or
// -1 when the key is not in the table.
int findVueKeyword(int count, const VueKeyword* table, const int* index, const char* key);

// The whole lookup of a token that has been renamed: strips its index and searches the
// table (whose sorted index is built on the first call). Returns the table position, or -1.
int lookupVueKeyword(const std::string& token);
// Whether a keyword token as written (an old keyword or an index included) names a keyword of
// the table: renamed, stripped and looked up as the reader does.
bool isVueKeywordToken(const std::string& token);
// The code of table position (its code text read as a decimal integer); -1 outside the table.
int vueKeywordCode(int tablePosition);
// The table position of a keyword spelled exactly as in the table; -1 when none.
int vueKeywordPosition(const char* keyword);

// The index an indexed keyword carries: "keyprop" and "keyzone" the integer after 7
// characters, "keyfeature" after 10, "blocklbl" after 8; "blocks", "grd3zone" and
// "grd3block" the integer after the first underscore (the range's last number). -1 when the
// token carries none.
int vueKeywordIndex(const std::string& token);

// Where a -v option's value stands, as a refusal names its place.
constexpr char kVueOptionPlace[] = "(-v option)";
// The longest value a view's line holds. The longest legal value is a quoted path (PATH_MAX
// and its quotes) or a caption; lists continue element by element on lines of their own. A
// line beyond this holds no value any keyword takes.
constexpr size_t kLongestVueValue = 64 * 1024;
// Why a value cannot be one keyword's value, in the words every road that brings one says it
// with (a view's line, a -v option; '~' breaks the message's lines); "" when it can be. A
// value longer than kLongestVueValue characters, or one holding a line break (which ends a
// view's line and its value there), is refused; the latter is named whole, its line breaks
// written "\n" and "\r".
std::string vueValueRefusal(const std::string& keyword, const std::string& value);
