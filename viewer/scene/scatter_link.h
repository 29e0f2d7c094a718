// The viewer's side of the scattered-data library's hooks (scatter/scatter_hooks.h): the
// active edit file, the beep, the prompt line and typed answers (the menu system's
// promptText), the pointer and the text widths of the bitmap fonts. The selection lists are
// connected once the menu system's pop-up and scrolling lists run; until then every list
// answers "No more selections".
#pragma once

class ModelData;

// Installs the viewer's functions in gScatterHooks (and, through installDataFileHooks, the
// data-file hooks of the scene and the property set). Called once at start-up.
void installScatterHooks();
// The data models' side of the scene (viewer/scene/data_file_link.cpp): gSceneHooks'
// data-file entries, the property set's data-file source and the library's hooks into the
// scene, units, messages, log, menus and property set.
void installDataFileHooks();
// Loaded data sets with unsaved edits (their twins included); 0 without data files.
int countEditedDataFiles();
// The data drawing (viewer/scene/data_drawing_link.cpp): the scene's DataModels layer, the
// viewer's services in gDataDraw, the data colour-mode and pick hooks of gSceneHooks.
void installDataDrawing();
// Copies the frame's scene state (centre, range box, settings, key levels, cursor) into
// gDataDraw; the layer does it before every draw.
void refreshDataDrawEnvironment();
// The time animation (viewer/scene/data_animation_link.cpp): gDataAnimationHooks, the time
// role's services in gTimeAnimation, the time levels of the colour key.
void installDataAnimation();
// The active edit file while its front points animate, else null.
ModelData* frontPointsFile();
// The active edit file while its lines grow, else null: the frame leaves it out, and the
// growing lines draw it over the frame.
ModelData* growingLinesFile();
// The animation settings back to their start, the active file's time back to its minimum
// and the time levels of the colour key from its time range.
void resetTimeLevels();
// resetTimeLevels, and the active file's time step a tenth of its time range.
void resetTimeRange();
// Every data file's display back to its start: edit mode off, every line, feature and
// block id shown, display record and edit state reset, everything asked to be rebuilt.
void resetDataFileDisplays();
