// The game's answers when the engine creates client entities or needs update layouts: the game's own
// kinds first (KX_Entity_System), the engine's for everything the game does not take.
#include "engine/entity/Tavik_Entity_System.h"

#include "game/core/KX_Entity_System.h"

bool Tavik_Entity_System::Project_ClientCreateEntity(const Tavik_Message* message) {
    return KX_Entity_System::ClientCreateEntity(message);
}

// Every pair the game has a layout for is the game's, built or not; the engine sees whether a
// descriptor came of it.
bool Tavik_Entity_System::Project_RegisterUpdateMessage(uint16_t id, uint16_t classification) {
    if (!KX_Entity_System::HasUpdateLayout(id, classification)) {
        return false;
    }
    KX_Entity_System::RegisterUpdateMessage(id, classification);
    return true;
}

// No message has a heartbeat of its own: the engine's default applies to all.
float Tavik_Entity_System::Project_GetUpdateHeartbeat(uint16_t /*id*/, uint16_t /*classification*/) { return 0.0f; }
