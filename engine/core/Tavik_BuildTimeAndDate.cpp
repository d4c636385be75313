// Kept in a file of its own: it is the only source whose object changes with every build.
#include "engine/core/Tavik_Core.h"

const char Tavik_BuildTimeAndDate[] = __TIME__ ", " __DATE__;
