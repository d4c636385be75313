// The client twin of a shape actor of a cutscene that runs on the server, made from the actor's first
// message 106, whose data also carries the actor's pose.
// Not built yet: a shell that keeps its construction values and the data of the last message it is
// handed; it draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActor.h"

class Tavik_ClientEntity_ServerCutsceneActorShape : public Tavik_ClientEntity_ServerCutsceneActor {
public:
    static constexpr uint16_t kClassification = 18;

    Tavik_ClientEntity_ServerCutsceneActorShape(uint32_t cutsceneHash, uint32_t shapeHash);

    uint32_t GetCutsceneHash() const { return m_uCutsceneHash; }
    uint32_t GetShapeHash() const { return m_uShapeHash; }

private:
    uint32_t m_uCutsceneHash;
    uint32_t m_uShapeHash;
};
