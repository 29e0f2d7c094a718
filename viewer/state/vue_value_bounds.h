// The range of each setting that a vue keyword carries, shared by everything that changes
// the setting: its menu element, its keys and drags, typed entry, the vue writer and the
// vue reader. A control stops at the end of the range and says so; whatever the controls
// reach, the writer writes and the reader takes.
//
// Every source of vue settings (files, -v options, scripts, exchange directories, peers)
// goes through one check before a keyword's interpreter sees its value: a number that is
// not finite, or lies outside the keyword's bounds, is refused with a message that says
// which value and where, and the setting keeps what it had. The bounds are those the
// keywords document, with bounds of their own for the settings whose unbounded values
// would break the picture or hang the program (a zoom overflowing to infinity, a tick or
// contour interval so small that the ticks never end, a line width wider than the window).
// Values whose form is not a number ("min", "default", quoted text) are left to the
// interpreter. Main thread only.
#pragma once

#include <string>

// Whether value (the text after keyword key, lower case, index stripped) is within key's
// bounds: true for a keyword without bounds and for a value whose numbers do not parse.
// Otherwise false, with *why (when given) saying which rule it breaks ("above 1e+06",
// "not above 0", "below 0.012 (more than 1e+06 steps)").
bool checkVueValueBounds(const std::string& key, const std::string& value, std::string* why);

// The rule that value, about to be given to the setting of keyword key by a control, breaks,
// in the words a control's message uses ("<= 1e+06", "> 0", ">= 0.012 (at most 1e+06
// steps)", "a finite number"); "" when the value is within key's range. A keyword without
// a range admits every finite number.
std::string settingRangeRule(const std::string& key, double value);

// The ends of key's range as the table gives them (an interval's share of the model's range
// is not applied here); the largest finite double at either open end.
double settingRangeMinimum(const std::string& key);
double settingRangeMaximum(const std::string& key);

// The largest zoom factor and Z exaggeration; their keys and drags stop at it on the way up
// and at its inverse on the way down.
double largestSettingFactor();
