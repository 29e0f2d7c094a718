// The display settings named by vue keywords.
#include "viewer/state/view_settings.h"

DisplaySettings gDisplaySettings;
