// The server entity of a shape actor of a cutscene that plays on the server; its client twin draws the
// shape. Not built yet: a shell that keeps its construction values and sends nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Cutscene_Actor;

class Tavik_ServerEntity_ServerCutsceneActorShape : public Tavik_Entity_Server {
public:
    Tavik_ServerEntity_ServerCutsceneActorShape(Tavik_Cutscene_Actor* actor, uint32_t shapeHash, uint32_t twinGuid);
    ~Tavik_ServerEntity_ServerCutsceneActorShape() override;
    bool CanBeSavedToChunk() const override { return false; }
    // The actor lets go first (it finished): the entity no longer reports its destruction to it.
    void ForgetActor() { m_pxActor = nullptr; }

    uint32_t GetShapeHash() const { return m_uShapeHash; }

private:
    Tavik_Cutscene_Actor* m_pxActor;
    uint32_t m_uShapeHash;
};
