// The bounds of the numbers a vue keyword may carry.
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
// Otherwise false, with *why (when given) saying what is wrong ("above 1e+06").
bool checkVueValueBounds(const std::string& key, const std::string& value, std::string* why);
