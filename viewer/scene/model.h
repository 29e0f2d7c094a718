// The model base class moved to the faces model library (model/model.h), below the
// scattered-data library that derives from it; this name stays for the viewer's includes.
#pragma once

#include "model/model.h"
