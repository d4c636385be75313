// The client twin of a shape actor of a cutscene that runs on the server, made from the actor's first
// message 106, whose data also carries the actor's pose; it draws the shape where the server reports it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActor.h"
#include "engine/render/Tavik_Shape_Instance.h"

class Tavik_Cutscene;

class Tavik_ClientEntity_ServerCutsceneActorShape : public Tavik_ClientEntity_ServerCutsceneActor {
public:
    static constexpr uint16_t kClassification = 18;

    Tavik_ClientEntity_ServerCutsceneActorShape(uint32_t cutsceneHash, uint32_t shapeHash);

    // Messages 106 and 84 set the pose (a short one is ignored); others go to the entity.
    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) override;

    uint32_t GetCutsceneHash() const { return m_uCutsceneHash; }
    uint32_t GetShapeHash() const { return m_uShapeHash; }
    const Tavik_Shape_Instance& GetInstance() const { return m_xInstance; }

private:
    uint32_t m_uCutsceneHash;
    uint32_t m_uShapeHash;
    Tavik_Shape_Instance m_xInstance;
};
