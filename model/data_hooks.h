// Connects the data-file library to the model library's Space.
//
// The data-file library keeps a Space in its headers but must not link against the model
// library; the program installs the model library's Space reset and Space block reader
// into it once at start-up.
#pragma once

// Installs SpaceReset and the Space block reader as the data-file library's Space hooks.
void installDataSpaceHooks();
