// The well extension's state; the extension itself comes with the wells' commands.
#include "viewer/commands/well_extension.h"

WellExtensionState gWellExtension;

void wellExtensionToPoint(const double*) {}

void wellExtensionAlongLine() {}
