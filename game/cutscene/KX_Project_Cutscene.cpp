// The game's answers when the engine makes cutscenes, their actors, attachments and events. The game's
// kinds are not built yet: every number falls through to the engine's own.
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment.h"
#include "engine/cutscene/Tavik_Cutscene_Event.h"

Tavik_Cutscene* Tavik_Cutscene::Project_AllocateCutscene(int32_t /*type*/, const Tavik_String& /*name*/) {
    return nullptr;
}

// 75 degrees.
float Tavik_Cutscene::Project_GetDefaultInitialFOV() { return 1.3089969f; }

Tavik_Cutscene_Actor* Tavik_Cutscene_Actor::Project_AllocateActor(int32_t /*kind*/, bool /*server*/,
                                                                   Tavik_Cutscene* /*cutscene*/) {
    return nullptr;
}

Tavik_Cutscene_Event* Tavik_Cutscene_Event::Project_AllocateEvent(int32_t /*type*/, Tavik_Cutscene* /*cutscene*/) {
    return nullptr;
}

Tavik_Cutscene_Attachment* Tavik_Cutscene_Attachment::Project_AllocateAttachment(Tavik_Cutscene_Actor_Hierarchy* /*owner*/,
                                                                                 int32_t /*type*/) {
    return nullptr;
}
