// Editing the active edit file from the model window: the right-button pick with its mode
// handlers (delete, move, insert, pick feature, change), digitizing at the 3D cursor, and
// the re-interpolation of a well after an edit of its control data. The entry points the
// model window and the EDIT DATA menu call are declared with their callers
// (viewer/commands/commands.h: hasActiveEditFile, activeEditMode, handleDataEditPick,
// digitizeAtCursor; viewer/commands/data_menu_commands.h: undo, redo, the history list,
// save, save as, the tube caps).
#pragma once

// Installs the editing hooks of the scattered-data library: "Edit entire line", the feature
// key's recount, and the re-interpolation of a well with the view kept.
void installDataEditHooks();

// The answer to an insert question, read from the next input event: the right button is
// yes (its release read too), the left or middle button no after its release, a key or
// any other button no at once.
int readInsertAnswer();
