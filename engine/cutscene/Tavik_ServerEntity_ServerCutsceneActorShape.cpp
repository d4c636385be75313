/*
 * Reports a shape actor's pose and the cutscene clock to its client twins, reading the actor
 * afresh on each update. The destructor tells the actor if the entity goes first; ForgetActor cuts
 * the link if the actor does.
 */
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorShape.h"

#include "engine/core/Tavik_Quat.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_CutsceneTwin_Send.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorShape.h"

Tavik_ServerEntity_ServerCutsceneActorShape::Tavik_ServerEntity_ServerCutsceneActorShape(Tavik_Cutscene_Actor* actor,
                                                                                         uint32_t shapeHash,
                                                                                         uint32_t twinGuid)
    : Tavik_Entity_Server(twinGuid), m_pxActor(actor), m_uShapeHash(shapeHash) {
    m_usClassification = kClassification;
    // With a null actor, or one without a cutscene, the hash stays 0. In the second case updates
    // still go out and carry that 0.
    if (actor != nullptr && actor->GetCutscene() != nullptr) {
        m_uCutsceneHash = actor->GetCutscene()->GetNameHash();
    }
    SetUpdateClientEveryFrame(true);
}

Tavik_ServerEntity_ServerCutsceneActorShape::~Tavik_ServerEntity_ServerCutsceneActorShape() {
    if (m_pxActor != nullptr) {
        m_pxActor->NotifyDestruction(this);
    }
}

void Tavik_ServerEntity_ServerCutsceneActorShape::MakeClientUpdateMessage() {
    if (m_pxActor == nullptr) {
        return;
    }
    Tavik_Msg_ServerCutsceneActorShape update;
    update.m_uCutsceneHash = m_uCutsceneHash;
    update.m_uShapeHash = m_uShapeHash;
    update.m_xPosition = m_pxActor->GetPosition();
    update.m_xOrientation = Tavik_Quat::FromRotationMatrix(m_pxActor->GetOrientation());
    const Tavik_Cutscene* const cutscene = m_pxActor->GetCutscene();
    // The cutscene's clock is preferred to the actor's own time, which stands in when the actor
    // has no cutscene.
    update.m_fCutsceneTime = cutscene != nullptr ? cutscene->GetCurrentTime() : m_pxActor->GetTime();
    Tavik_CutsceneTwin_Send(*this, update);
}
