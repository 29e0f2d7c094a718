// Start-up sequence, main loop and program end of the viewer.
#pragma once

// The entry point: refuses an 8-bit display, then runs the viewer. Returns the exit status
// only on the refusal; otherwise the program ends through exitProgram.
int quarryMain(int argc, char** argv);
