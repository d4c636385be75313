#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorShape.h"

#include "engine/cutscene/Tavik_Cutscene_Actor.h"

Tavik_ServerEntity_ServerCutsceneActorShape::Tavik_ServerEntity_ServerCutsceneActorShape(Tavik_Cutscene_Actor* actor,
                                                                                         uint32_t shapeHash,
                                                                                         uint32_t twinGuid)
    : Tavik_Entity_Server(twinGuid), m_pxActor(actor), m_uShapeHash(shapeHash) {}

Tavik_ServerEntity_ServerCutsceneActorShape::~Tavik_ServerEntity_ServerCutsceneActorShape() {
    if (m_pxActor != nullptr) {
        m_pxActor->NotifyDestruction(this);
    }
}
