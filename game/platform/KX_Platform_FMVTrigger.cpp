// The engine's video-trigger hook on this console: a triggered video trigger plays its video (from the
// cutscene videos, with the language's sound track and subtitles, skippable) before its trigger set is
// sent. The name comes from level data: the player refuses a name too long for its path and resolves
// the file only inside the disc's folder.
#include "engine/entities/Tavik_ServerEntity_FMVTrigger.h"

#include "game/menus/KX_Menus.h"

void Tavik_ServerEntity_FMVTrigger::PlatformProject_PlayFMV() const {
    const char* name = m_xVideoName.GetText();
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    KX_Menus::PlayFMV(name, "cutscene", true, true);
}
