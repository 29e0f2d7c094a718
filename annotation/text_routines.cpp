// The annotation library's text routines are the data-file library's (see the header);
// this unit keeps the folder's library non-empty until the annotation reader joins it.
#include "annotation/text_routines.h"
