// The annotation commands of the POST DATA menu: choosing the annotation file, planar or
// draped display, and whether planar annotation follows the Z slices.
//
// Not built yet: choosing a file changes nothing and says so; no annotation file is ever
// loaded, so the display entries stay greyed.
#pragma once

void selectAnnotationFile();
void setPlanarAnnotation();
void setDrapedAnnotation();
void toggleAnnotationFollowsSlices(int state);
// Whether an annotation file is loaded (never yet).
int isAnnotationFileLoaded();
