// The server entity of a shape actor of a cutscene that plays on the server: every frame (and at the
// actor's start) it reports the actor's pose to its client twins (message 106), which draw the shape.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity_Server.h"

class Tavik_Cutscene_Actor;

class Tavik_ServerEntity_ServerCutsceneActorShape : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 18;

    Tavik_ServerEntity_ServerCutsceneActorShape(Tavik_Cutscene_Actor* actor, uint32_t shapeHash, uint32_t twinGuid);
    ~Tavik_ServerEntity_ServerCutsceneActorShape() override;
    bool CanBeSavedToChunk() const override { return false; }
    // Nothing of it is saved: its buffer is empty.
    uint32_t GetChunkBufferSize() override { return 0; }
    // Message 106 from the actor's pose; nothing once the actor is gone.
    void MakeClientUpdateMessage() override;
    // The actor lets go first (it finished): the entity no longer reports its destruction to it.
    void ForgetActor() { m_pxActor = nullptr; }

    uint32_t GetShapeHash() const { return m_uShapeHash; }

private:
    Tavik_Cutscene_Actor* m_pxActor;
    uint32_t m_uCutsceneHash = 0;
    uint32_t m_uShapeHash;
};
