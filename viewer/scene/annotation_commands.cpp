// Placeholders of the annotation commands; the follow switch is kept.
#include "viewer/scene/annotation_commands.h"

#include "viewer/commands/commands.h"
#include "viewer/state/view_settings.h"

void selectAnnotationFile() { postNotAvailableYet("Annotation files"); }
void setPlanarAnnotation() { postNotAvailableYet("Annotation display"); }
void setDrapedAnnotation() { postNotAvailableYet("Annotation display"); }
void toggleAnnotationFollowsSlices(int state) { gDisplaySettings.annfollowz = state; }
int isAnnotationFileLoaded() { return 0; }
