// The engine's video-trigger hook on this console: the console plays no full-motion video, so a
// triggered video trigger only sends its trigger set.
#include "engine/entities/Tavik_ServerEntity_FMVTrigger.h"

void Tavik_ServerEntity_FMVTrigger::PlatformProject_PlayFMV() const {}
