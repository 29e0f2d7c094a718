// The vue keywords that set a display setting held by a record (the display, faces, lighting,
// axes, animation, output and stereo settings) rather than acting on a loaded model.
//
// Used by the keyword interpreters of the reader; main thread only.
#pragma once

#include <string>

struct VueReadContext;

// The value forms of vue files. Each returns false, leaving out untouched, when the value does
// not have the form, and says why through refuseKeywordValue: every value a keyword refuses
// is said once, with its place, by the one rule of the read's refusals.
// A real as "%f" reads it: leading blanks, a finite number, anything after it ignored; no
// value, a word, inf or nan is refused (numberTextRefusal).
bool readVueReal(const std::string& value, double& out);
// count reals, a word each, each as readVueReal reads it (a word without a number, inf or
// nan refused), fewer words than count refused alike; out is set only when all are there.
bool readVueReals(const std::string& value, double* out, int count);
// An integer by the one rule of integer settings (scanIntegerText): its leading digits, letters
// after them passed over ("7e" gives 7). A real ("3.9", "7e39"), a number beyond an int, a
// text without leading digits (a word, inf, nan, nothing) is refused, said with the keyword
// being applied (refuseKeywordValue). A keyword that also takes words tests them first.
bool readVueInteger(const std::string& value, int& out);
// count integers, a word each, each by the rule of readVueInteger (scanIntegerWords), refused
// and said alike (fewer words than count too); out is set only when all are there.
bool readVueIntegers(const std::string& value, int* out, int count);
// A screen position: two integers "x y"; x is taken when it lies within the work area's
// width, y within its height, each on its own (the other is left as it was), and a place off
// the screen is said. False, and nothing taken, when two integers are not there.
bool readVueScreenPosition(const std::string& value, int& x, int& y);
// A switch: "0" or "1"; another number is refused.
bool readVueSwitch(const std::string& value, int& out);
// A colour: three integers (readVueIntegers), each clamped into 0..255; a clamped component
// is said (sayClampedKeywordValue) and the clamped colour taken.
bool readVueColor(const std::string& value, int rgb[3]);
// Quoted text: what stands between the first and the last double quote ("" for none). A
// value without two double quotes is refused ("not in double quotes").
bool readVueQuoted(const std::string& value, std::string& out);

// The keyword whose value the read applies now (lower case, index stripped), which the
// refusals of its value name; the interpreter sets it before each keyword.
void setAppliedVueKeyword(const std::string& key);
// A value as a refusal shows it: without the blanks around it, and cut short after 40
// characters ("...").
std::string refusedValueText(const std::string& value);
// Refuses the value of the keyword being applied, through the read's refusals
// (refuseVueValue): "Vue value refused: <keyword> <value>~<why>", the value without the
// blanks around it and cut short when long. Nothing outside a read.
void refuseKeywordValue(const std::string& value, const std::string& why);
// A value the format takes changed to the nearest it holds (a colour component clamped into
// 0..255), said through the same refusals: "Vue value clamped: <keyword> <value>~taken as
// <taken> (<rule>)".
void sayClampedKeywordValue(const std::string& value, const std::string& taken, const std::string& rule);
// Refuses value, whose number is number, as "outside <minimum> to <maximum>" when number lies
// outside that range (true); false, and nothing said, when it lies within.
bool refuseKeywordValueOutside(const std::string& value, double number, double minimum, double maximum);

// Applies key (lower case, index stripped; index is the token's index or -1) when it is one of
// the setting keywords. Returns 1 when the keyword was one of them (whether or not its value was
// taken), 0 otherwise. "quit 1" ends the program here.
int applyVueSettingKeyword(const std::string& key, int index, const std::string& value, VueReadContext& context);

// Applies key when it acts on the loaded models or the scene: cuts and chair cuts, the 3D
// grid, the 3D cursor and its marks, overlay and colour files, titles and their places, the
// colour key, query programs, buffers, full screen, the slice target, "lookpointinit" and
// "geospace". more is what readVueValueLine gave the value (2: continued lines follow, which
// a list keyword reads). Returns 1 when the keyword was one of them, 0 otherwise.
int applyVueModelKeyword(const std::string& key, int index, const std::string& value, int more,
                         VueReadContext& context);
