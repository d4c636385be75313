// The build time stamp printed at start-up. The compiled-in one dates the object file, which a build
// that finds the object in its cache keeps from an older build; the console half replaces it with the
// time its executable was made, when it can tell.
#pragma once

// "hh:mm:ss, Mmm dd yyyy" of the build.
const char* Tavik_GetBuildTimeAndDate();
// Replaces the time stamp (copied, cut to fit); null or empty keeps the compiled-in one.
void Tavik_SetBuildTimeAndDate(const char* timeAndDate);
