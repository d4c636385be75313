// A vehicle that drives a cutscene track, client half. It takes its pose, health and maximum health
// from the server's update every frame and line-of-sight hits on its actor's collision mesh, looked up
// at each test (the actor owns the mesh and may go first).
// Not built yet: it draws no model parts, shows no impact sparks or engine effects and does not flash
// its riders' HUD bar; it is not in the hittable-object list.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

struct Tavik_Message;

class KX_ClientEntity_Cutscene_Actor_SimpleVehicle : public Tavik_Entity_Renderable {
public:
    static constexpr uint16_t kClassification = 0x801D;

    // Registers under the GUID the entity system holds for the message (its source's), takes the
    // classification the message carries (0x801D when it carries none) and keeps the message's data.
    explicit KX_ClientEntity_Cutscene_Actor_SimpleVehicle(const Tavik_Message& message);
    ~KX_ClientEntity_Cutscene_Actor_SimpleVehicle() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_Cutscene_Actor_SimpleVehicle* Create(const Tavik_Message* message);

    void Render() override;
    // 84 (the 40-byte update; any other size is ignored), 97 and 99 (handled); the rest as any entity.
    bool HandleMessage(const Tavik_Message* message) override;
    // The server actor's mesh at the current pose; false without an actor, a mesh or a hit.
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    float GetHealth() const { return m_fHealth; }
    float GetMaxHealth() const { return m_fMaxHealth; }

    // The location of bone 0 of part 0's animation when that part is skinned; false otherwise.
    bool GetRootBoneLocation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    // What the HUD's vehicle bar shows: the health left (0 to 1; full until the first update) and the
    // name hash of the vehicle's model (its first shape, or its first skin when it has no shape).
    float GetHealthPercent() const { return m_fHealthPercent; }
    uint32_t GetShapeOrSkinHashID() const { return m_uShapeHash; }

    // The one scripted vehicle of the level (the newest made); null when none stands.
    static KX_ClientEntity_Cutscene_Actor_SimpleVehicle* s_pxThis;

protected:
    float m_fHealthPercent = 1.0f;
    uint32_t m_uShapeHash = 0;
    float m_fHealth = 0.0f;
    float m_fMaxHealth = 0.0f;
    bool m_bSetUp = false;

private:
    Tavik_EntityCreationData m_xCreationData;
};
