// File-system services of the platform layer that the standard library does not give.
#pragma once

#include <string>

// The absolute path of the running executable, or "" when it cannot be had.
std::string platformExecutablePath();
