// The game's answers when the engine makes cutscenes, their actors, attachments and events; unknown
// numbers answer null and the engine's factory decides.
#include <new>

#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment.h"
#include "engine/cutscene/Tavik_Cutscene_Event.h"
#include "game/cutscene/KX_Cutscene.h"
#include "game/cutscene/KX_Cutscene_Attachment_Wave.h"
#include "game/cutscene/KX_Cutscene_Event_Kinds.h"
#include "game/cutscene/KX_Cutscene_GameKinds.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Cutscene_KillMove_Attachment_Hierarchy.h"
#include "game/cutscene/KX_Cutscene_Wave.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"

// Each case is the class's own kCutsceneType constant, so a class and its number cannot drift
// apart. The nothrow new answers null when memory runs out, which the caller cannot tell from an
// unknown type.
Tavik_Cutscene* Tavik_Cutscene::Project_AllocateCutscene(int32_t type, const Tavik_String& name) {
    switch (type) {
        case 0:
            return new (std::nothrow) KX_Cutscene(name);
        case KX_Cutscene_KillMove::kCutsceneType:
            return new (std::nothrow) KX_Cutscene_KillMove(name, 0);
        case KX_Cutscene_Wave::kCutsceneType:
            return new (std::nothrow) KX_Cutscene_Wave(name);
        case KX_Cutscene_ShortRenderRange::kCutsceneType:
            return new (std::nothrow) KX_Cutscene_ShortRenderRange(name);
        case KX_Cutscene_TrainDestruction::kCutsceneType:
            return new (std::nothrow) KX_Cutscene_TrainDestruction(name);
        // Cutscene types and actor kinds are numbered separately: 1003 is this route here, but the
        // vehicle's target in Project_AllocateActor.
        case KX_ServerCutscene_SimpleVehicleRoute::kCutsceneType:
            return new (std::nothrow) KX_ServerCutscene_SimpleVehicleRoute(name);
        default:
            return nullptr;
    }
}

// 75 degrees.
float Tavik_Cutscene::Project_GetDefaultInitialFOV() { return 1.3089969f; }

// The kind alone picks the class, except for hierarchy actors, where the type of the owning scene
// decides.
Tavik_Cutscene_Actor* Tavik_Cutscene_Actor::Project_AllocateActor(int32_t kind, bool /*server*/,
                                                                   Tavik_Cutscene* cutscene) {
    if (kind == kKindHierarchy) {
        // The scene is tested for null before its type is asked; a hierarchy actor without a scene
        // falls through to the null answer below.
        if (cutscene != nullptr && cutscene->GetCutsceneType() == KX_Cutscene_KillMove::kCutsceneType) {
            return KX_Cutscene_KillMove::AllocateHierActor(cutscene);
        }
        if (cutscene != nullptr && cutscene->GetCutsceneType() == KX_Cutscene_ShortRenderRange::kCutsceneType) {
            return new (std::nothrow) KX_ClientCutscene_Actor_ShortRangeHierarchy(cutscene);
        }
        // Hierarchy actors of the remaining scene types, waves and vehicle routes among them, are
        // left to the engine's factory.
        return nullptr;
    }
    if (kind == KX_ServerCutscene_Actor_WaveNPC::kKind) {
        return new (std::nothrow) KX_ServerCutscene_Actor_WaveNPC(cutscene);
    }
    if (kind == KX_ServerCutscene_Actor_SimpleVehicle::kKind) {
        return new (std::nothrow) KX_ServerCutscene_Actor_SimpleVehicle(cutscene);
    }
    if (kind == KX_ServerCutscene_Actor_SimpleVehicleTarget::kKind) {
        return new (std::nothrow) KX_ServerCutscene_Actor_SimpleVehicleTarget(cutscene);
    }
    if (kind == KX_Cutscene_Actor_DestroyedTrain::kKind) {
        return new (std::nothrow) KX_Cutscene_Actor_DestroyedTrain(cutscene);
    }
    return nullptr;
}

// Only passes the request on: the choice between event types is made in KX_AllocateCutsceneEvent,
// so a new event type belongs there.
Tavik_Cutscene_Event* Tavik_Cutscene_Event::Project_AllocateEvent(int32_t type, Tavik_Cutscene* cutscene) {
    return KX_AllocateCutsceneEvent(type, cutscene);
}

Tavik_Cutscene_Attachment* Tavik_Cutscene_Attachment::Project_AllocateAttachment(Tavik_Cutscene_Actor_Hierarchy* owner,
                                                                                 int32_t type) {
    // A wave attachment depends on its type number alone, while the hierarchy attachment below
    // also depends on the scene its owner plays in.
    if (type == KX_Cutscene_Attachment_Wave::kType) {
        return new (std::nothrow) KX_Cutscene_Attachment_Wave(owner);
    }
    // The cutscene's type is asked only of an actor that has one.
    if (type == kTypeHierarchy && owner != nullptr && owner->GetCutscene() != nullptr &&
        owner->GetCutscene()->GetCutsceneType() == KX_Cutscene_KillMove::kCutsceneType) {
        return new (std::nothrow) KX_Cutscene_KillMove_Attachment_Hierarchy(owner);
    }
    // Also reached by hierarchy attachments outside a kill move, which then get the engine's own
    // kind.
    return nullptr;
}
