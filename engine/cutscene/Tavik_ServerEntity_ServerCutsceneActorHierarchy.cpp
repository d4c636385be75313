#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorHierarchy.h"

#include "engine/cutscene/Tavik_Cutscene_Actor.h"

Tavik_ServerEntity_ServerCutsceneActorHierarchy::Tavik_ServerEntity_ServerCutsceneActorHierarchy(
    Tavik_Cutscene_Actor* actor, int32_t skinIndex, int32_t animationIndex, uint32_t animationMode, float animationStart,
    uint32_t twinGuid)
    : Tavik_Entity_Server(twinGuid),
      m_pxActor(actor),
      m_iSkinIndex(skinIndex),
      m_iAnimationIndex(animationIndex),
      m_uAnimationMode(animationMode),
      m_fAnimationStart(animationStart) {}

Tavik_ServerEntity_ServerCutsceneActorHierarchy::~Tavik_ServerEntity_ServerCutsceneActorHierarchy() {
    if (m_pxActor != nullptr) {
        m_pxActor->NotifyDestruction(this);
    }
}
