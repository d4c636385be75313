// The Zizadozor, client half: the machine's body and a second model drawn with it, its two turret models
// turned towards the yaw the server aims at, their guns, the turrets' destruction and the machine's
// collapse. It is hostile, a Vizaz target with one auto-aim point per turret, and is not drawn while a
// kill move holds the camera. The server half on this console reads its markers and orientation.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

class KX_Weapon;
class Tavik_Animation;
class Tavik_Cutscene;
struct Tavik_Message;

class KX_ClientEntity_Zizadozor : public KX_ClientEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 0x8047;
    static constexpr uint32_t kSkin = 0x6D5F0EFBu;
    static constexpr uint32_t kAnimation = 0x581FF49Au;
    static constexpr uint32_t kExtraSkin = 0xB0B71BA1u;
    static constexpr uint32_t kTurretSkin = 0xB0E95409u;
    static constexpr uint32_t kCollapseAnim = 0xFA11839Du;
    static constexpr uint32_t kExtraCollapseAnim = 0xBEFD8A43u;
    static constexpr uint32_t kTurret0Bone = 0x1025FDF6u;
    static constexpr uint32_t kTurret1Bone = 0xF4F0220Du;
    static constexpr uint32_t kTurret0DestroyAnim = 0x3B84FDA0u;
    static constexpr uint32_t kTurret1DestroyAnim = 0xDBF5D17Du;
    static constexpr uint32_t kTurret0Weapon = 25;
    static constexpr uint32_t kTurret1Weapon = 26;
    static constexpr float kTurretHealth = 90.0f;
    static constexpr float kTurnRate = 4.0f;
    static constexpr float kMaxTurnStep = 0.01f;
    static constexpr float kAnimationBlend = 0.2f;
    static constexpr int32_t kKillMoveCutscene = 1000;
    static constexpr uint16_t kMessageTracerFire = 0x804B;

    // One turret: its client weapon, health from the updates and the drawn yaw.
    class Turret {
    public:
        Turret(uint32_t ownerGuid, uint32_t weaponId, uint32_t boneHash);
        ~Turret();
        Turret(const Turret&) = delete;
        Turret& operator=(const Turret&) = delete;

        // A turret that dies now plays its destruction (at its end on the turret's first update); the
        // first update also puts the drawn yaw on the target.
        void ProcessClientUpdate(float health, float yaw, bool firing);
        // Turns the drawn yaw at most 0.01 a frame the short way round, then sets the turret model and the
        // weapon at the marker.
        void Update();

        KX_Weapon* GetWeapon() const { return m_pxWeapon; }
        float GetHealth() const { return m_fHealth; }
        float GetYaw() const { return m_fYaw; }
        void SetYaw(float yaw) { m_fYaw = yaw; }
        float GetTargetYaw() const { return m_fTargetYaw; }
        void SetTargetYaw(float yaw) { m_fTargetYaw = yaw; }
        uint32_t GetBoneHash() const { return m_uBoneHash; }

    private:
        KX_Weapon* m_pxWeapon = nullptr;
        float m_fHealth = kTurretHealth;
        float m_fYaw = 0.0f;
        float m_fTargetYaw = 0.0f;
        uint32_t m_uBoneHash;
        uint32_t m_uOwner;
        uint8_t m_ucFirstUpdate = 1;
    };

    // The body and second model, both turret models on their bones; on the update list, the Vizaz list
    // and the class list.
    KX_ClientEntity_Zizadozor();
    ~KX_ClientEntity_Zizadozor() override;
    // The machine of the message's source, given its first update; null without a message or memory.
    static KX_ClientEntity_Zizadozor* Create(const Tavik_Message* message);

    // The turret model's place (index 0 turret 0, any other turret 1); `out` is kept without it.
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    uint32_t GetNumAutoTargetPositions() const override { return 2; }
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    // Hittable, the machine alive and the indexed turret alive.
    bool IsCurrentlySuitableForAutoaim(uint32_t index) const override;
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    // The 84-byte update (a shorter one applies no turret fields) and tracer fire for the named turret.
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    // Nothing while a kill move holds the camera; else the body, the second model and both guns.
    void Render() override;

    Tavik_Animation* GetExtraAnimation() const { return m_pxExtraAnimation; }
    Turret& GetTurret(uint32_t index) { return index == 0 ? m_xTurret0 : m_xTurret1; }
    const Turret& GetTurret(uint32_t index) const { return index == 0 ? m_xTurret0 : m_xTurret1; }

    static Tavik_Hashed_List<KX_ClientEntity_Zizadozor> s_xList;

private:
    static bool FindCameraKillMove(uint32_t hash, Tavik_Cutscene** cutscene, void* found);

    Tavik_Animation* m_pxExtraAnimation = nullptr;
    Turret m_xTurret0;
    Turret m_xTurret1;
    uint8_t m_ucFirstUpdate = 1;
};
