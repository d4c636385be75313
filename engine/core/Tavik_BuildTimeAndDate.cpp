// Kept in a file of its own: it is the only source whose object changes with every build.
#include "engine/core/Tavik_BuildTimeAndDate.h"

#include "engine/core/Tavik_Core.h"

const char Tavik_BuildTimeAndDate[] = __TIME__ ", " __DATE__;

namespace {
char g_szBuildTimeAndDate[32] = {};
}  // namespace

const char* Tavik_GetBuildTimeAndDate() {
    return g_szBuildTimeAndDate[0] != '\0' ? g_szBuildTimeAndDate : Tavik_BuildTimeAndDate;
}

void Tavik_SetBuildTimeAndDate(const char* timeAndDate) {
    uint32_t length = 0;
    for (; timeAndDate != nullptr && timeAndDate[length] != '\0' && length + 1 < sizeof g_szBuildTimeAndDate;
         ++length) {
        g_szBuildTimeAndDate[length] = timeAndDate[length];
    }
    g_szBuildTimeAndDate[length] = '\0';
}
