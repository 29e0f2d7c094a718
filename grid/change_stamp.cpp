#include "grid/change_stamp.h"

// Starts at 1 so that 0 can stand for "never built" in records that keep a stamp.
uint32_t gChangeCounter = 1;
