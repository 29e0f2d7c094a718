// The commands of the VIEW and SCREEN menus and of POST DATA's vertical faults, polygons,
// well displays and data query program.
//
// Built so far: the Z exaggeration (typed, " Stretch", " Flatten"), the zoom buttons, the
// azimuth and inclination dials and the arrow keys, the typed look point, the look-point
// reset and " Set lookpoint to 3D cursor", the projection toggle, " Reset attributes" and
// the vue file buttons. The other
// commands are not built yet: they change nothing and say so on the prompt line.
#pragma once

#include <vector>

// ---------------------------------------------------------------- VIEW

// The dials: the azimuth dial delivers the azimuth, the inclination dial the inclination.
void onAzimuthDial(float azimuth);
void onInclinationDial(float inclination);
// Typed look-point coordinates (the Z field in the displayed, depth-mirrored sense).
void onLookPointX(int, double value, const char*);
void onLookPointY(int, double value, const char*);
void onLookPointZ(int, double value, const char*);
void onLookPointToCursor();
void onResetLookPoint();
// Typed Z exaggeration (shown times the XY-to-Z unit ratio); 0 or less is refused with a
// beep and the field shows the current value again.
void onZExaggeration(int, double value, const char*);
// Exaggeration times or over 1.25.
void onStretch();
void onFlatten();
// The zoom of the window of the last input event times or over 0.85.
void onZoomIn();
void onZoomOut();
void onPerspective(int state);
// " Reset attributes": the sticky "Reset attributes" list, run until "No more resets" is
// chosen (a click outside or on the separator resets nothing), then the checked rows reset
// from the last to the first. The rows without a reset yet (animation, Allan fault, 3D grid,
// all program attributes) change nothing.
void onResetAttributes();
// The rows the user checked, ids from 20 down to 1; none when the list was left.
std::vector<int> chooseResetRows();
void onResetAllAttributes();
void onReadVue();
void onSaveVue();
void onCloneView();
// The arrow keys: azimuth up and down, inclination up and down by the dial's arrow step.
void rotateViewLeftKey();
void rotateViewRightKey();
void tiltViewUpKey();
void tiltViewDownKey();
void shiftLookPointRight();
void shiftLookPointLeft();
void shiftLookPointDown();
void shiftLookPointUp();
void dragViewCtrl();
void dragViewShift();
void dragViewAlt();
void toggleWireframeMove();
void toggleFullModelMove();
void toggleScatteredDataMove();

// ---------------------------------------------------------------- SCREEN

void onColorKeyDisplay();
void onEditColorKey();
void onSliceMarkersDisplay(int state);
void onChairMarkersActive(int state);
void onEditTitles();
void onAutoRemoveInfoBoxes(int state);
void onSelectScreenAnnotation();
void onScreenAnnotationDisplay(int state);
void onSaveScreenAnnotation();
void onDoubleBufferMode(int state);
void onPushWindows();
void onPopWindows();
void onGetPreviousFrame();
void onDeferredMode(int state);
void onRedraw();
void onLineAntialiasing(int state);
void onChooseLogo();
void onSingleBufferKey();
// Whether a screen annotation file is named (none can be yet).
int isScreenAnnotationFileNamed();

// ---------------------------------------------------------------- POST DATA overlays

void onSelectVerticalFaultFile();
void onFaults(int state);
void onFaultCurtain(int state);
void onSelectPolygonFile();
void onPolygons(int state);
void onPolygonCurtain(int state);
void onSelectWellDisplayFile();
void onSaveWellDisplayFile();
void onWellDisplay(int state);
void onSelectQueryProgram();
// Whether a vertical-fault or a polygon file is chosen (none can be yet).
int isVerticalFaultFileChosen();
int isPolygonFileChosen();
