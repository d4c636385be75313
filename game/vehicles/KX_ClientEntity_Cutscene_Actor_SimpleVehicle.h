// A vehicle that drives a cutscene track, client half. It draws the vehicle as model parts (shapes or
// skinned models) built from the actor the first update names, takes its pose, health and maximum health
// from the server's update every frame, flashes the vehicle bar of the players who ride it when it is
// hurt, takes line-of-sight hits on its actor's collision mesh (looked up at each test: the actor owns
// the mesh and may go first) with a spark where they land, and for the dropship model drives two engine
// effects by its speed. It is friendly but hittable; the server actor takes its root bone's motion.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

class Tavik_Shape_Instance;
struct Tavik_Message;
struct KX_Msg_SimpleVehicle_ClientUpdate;

class KX_ClientEntity_Cutscene_Actor_SimpleVehicle : public Tavik_Entity_Renderable,
                                                     public KX_ClientEntity_HittableObject {
public:
    static constexpr uint16_t kClassification = 0x801D;
    static constexpr uint32_t kDropshipModel = 0xC416B347u;
    static constexpr uint32_t kEngineEffectTemplates[2] = {0x948BB889u, 0x7E1E2DCFu};
    static constexpr uint32_t kEngineEffectMarkers[2] = {0x00018B13u, 0xB182552Au};
    static constexpr uint16_t kEngineEffectFlags = 0x12F;
    static constexpr uint32_t kImpactEffect = 0x9B1DB61Fu;
    static constexpr int32_t kImpactDecal = 4;
    static constexpr int32_t kImpactFlags = 15;
    // Above 5 units a second (compared squared) the second engine effect runs and the first burns harder.
    static constexpr float kEngineBoostSpeedSquared = 25.0f;
    static constexpr float kEngineIdleIntensity = 0.1f;
    static constexpr float kEngineBoostIntensity = 0.5f;
    // A driving cutscene with this flag draws the parts without module visibility.
    static constexpr uint32_t kCutsceneFlagPartsIgnoreModules = 0x8;

    // Registers under the GUID the entity system holds for the message (its source's), takes the
    // classification the message carries (0x801D when it carries none) and keeps the message's data.
    explicit KX_ClientEntity_Cutscene_Actor_SimpleVehicle(const Tavik_Message& message);
    ~KX_ClientEntity_Cutscene_Actor_SimpleVehicle() override;
    // The client twin of the message's source entity, which then handles the message; null without a
    // message or memory.
    static KX_ClientEntity_Cutscene_Actor_SimpleVehicle* Create(const Tavik_Message* message);

    Tavik_Vector_3 GetCurrentPosition() const override;
    // The parts, then the dropship's engine effects (strength by speed, placed on the model's markers).
    void Render() override;
    // The server actor's mesh at the current pose; false without an actor, a mesh or a hit.
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    // 84 (the 40-byte update; any other size is ignored), 97 (part 0's animation, when skinned) and 99
    // (taken, nothing done); the rest as any entity.
    bool HandleMessage(const Tavik_Message* message) override;
    // Health over maximum health; 0 while the maximum is 0 or below.
    float GetHealthPercent() const { return m_fHealthPercent; }
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    bool IsCurrentlyHittable() const override { return true; }
    bool IsCurrentlySuitableForAutoaim(uint32_t /*aimerGuid*/) const override { return false; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return false; }
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;

    float GetHealth() const { return m_fHealth; }
    float GetMaxHealth() const { return m_fMaxHealth; }
    // Part index, or null past the end.
    Tavik_Shape_Instance* GetShapeInstance(uint32_t index) const;
    uint32_t GetPartCount() const { return m_uPartCount; }

    // The location of bone 0 of part 0's animation, in the model's own space, when that part is skinned;
    // false otherwise.
    bool GetRootBoneLocation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    // The name hash of the vehicle's model, which picks the HUD bar's icon: its first shape, or its first
    // skin when it has no shape; 0 until the parts are built.
    uint32_t GetShapeOrSkinHashID() const { return m_uShapeHash; }

    // The engine effects of the dropship model (0 when none), and whether the second one is running.
    uint32_t GetEngineEffect(uint32_t index) const { return index < 2 ? m_auEngineEffects[index] : 0; }
    bool IsEngineEffect2Running() const { return m_bEngineEffect2Running; }

    // The one scripted vehicle of the level (the newest made); null when none stands.
    static KX_ClientEntity_Cutscene_Actor_SimpleVehicle* s_pxThis;

protected:
    float m_fHealthPercent = 0.0f;
    uint32_t m_uShapeHash = 0;
    float m_fHealth = 0.0f;
    float m_fMaxHealth = 0.0f;

private:
    void SetupFromFirstUpdateMsg(const KX_Msg_SimpleVehicle_ClientUpdate& update);
    void UpdateEngineEffects();
    void FreeParts();

    Tavik_Shape_Instance* m_pxParts = nullptr;
    uint32_t m_uPartCount = 0;
    bool m_bEngineEffectsCreated = false;
    uint32_t m_auEngineEffects[2] = {0, 0};
    bool m_bEngineEffect2Running = false;
    Tavik_Vector_3 m_xLastPosition;
    Tavik_EntityCreationData m_xCreationData;
};
