// Level entity type 0x8047: the Zizadozor, a large armoured machine carrying two gun turrets, server half.
// Its body cannot be hurt; the Zovadaz (and weapon 83) hurt whichever turret is nearer the hit, and each
// turret that dies fires its level event. When both are gone the machine collapses. Each live turret
// bursts at the first actor of the player's side in range and within 45 degrees of the machine's forward
// direction, or sweeps and fires while a script has switched its sweep fire on. The turrets take their
// muzzles from the client twin's model and work only while that model is being drawn.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

class KX_ClientEntity_Zizadozor;
class KX_Weapon;
class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_Dynamic_Object;
struct KX_Msg_Damage;
struct Tavik_Message;

class KX_ServerEntity_Zizadozor : public KX_ServerEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 0x8047;
    static constexpr uint32_t kRecordVersion = 0;
    static constexpr uint32_t kOwnRecordBytes = 28;
    static constexpr int32_t kBox = 17;
    static constexpr int32_t kSecondBox = 18;
    static constexpr float kStartHealth = 100.0f;
    static constexpr float kTurretHealth = 90.0f;
    static constexpr uint32_t kSkin = 0x6D5F0EFBu;
    static constexpr uint32_t kAnimation = 0x581FF49Au;
    static constexpr uint32_t kShapeWord = 0xDE910C03u;
    static constexpr uint32_t kSecondAnimationWord = 0x874F6287u;
    static constexpr uint32_t kCollapseAnim = 0xFA11839Du;
    static constexpr uint32_t kTurret0Bone = 0x1025FDF6u;
    static constexpr uint32_t kTurret1Bone = 0xF4F0220Du;
    static constexpr uint32_t kTurret0Weapon = 25;
    static constexpr uint32_t kTurret1Weapon = 26;
    static constexpr uint32_t kTurret0Event = 10000;
    static constexpr uint32_t kTurret1Event = 10001;
    static constexpr uint32_t kZovadazWeapon = 13;
    static constexpr uint32_t kHeavyDamageWeapon = 83;
    static constexpr float kConeCosine = 0.707107f;
    static constexpr float kSweepAmplitude = 0.707107f;
    static constexpr int32_t kCheatMachinesIgnorePlayers = 8;
    static constexpr uint16_t kMessageKill = 0x8001;
    static constexpr uint16_t kMessageSweepFireOn = 0x8023;
    static constexpr uint16_t kMessageSweepFireOff = 0x8024;

    // 0x8023 and 0x8024: which turret (0, any other word the second) starts or stops sweeping.
    struct Msg_SweepFire : Tavik_Payload<Msg_SweepFire, kMessageSweepFireOn, 4> {
        template <class Archive> void Fields(Archive& archive) { archive(m_uTurret); }

        uint32_t m_uTurret = 0;
    };
    static constexpr uint16_t kMessageWeaponHit = 0x8049;
    static constexpr uint16_t kMessageTracerFire = 0x804B;

    // One of the two turrets: its server weapon, health and aim yaw.
    class Turret {
    public:
        Turret(uint32_t ownerGuid, uint32_t weaponId, uint32_t boneHash);
        ~Turret();
        Turret(const Turret&) = delete;
        Turret& operator=(const Turret&) = delete;

        // Aims and fires as the machine's twin allows (see the class comment).
        void Update();

        KX_Weapon* GetWeapon() const { return m_pxWeapon; }
        float GetHealth() const { return m_fHealth; }
        void SetHealth(float health) { m_fHealth = health; }
        float GetYaw() const { return m_fYaw; }
        void SetYaw(float yaw) { m_fYaw = yaw; }
        float GetSweepFrequency() const { return m_fSweepFrequency; }
        uint32_t GetBoneHash() const { return m_uBoneHash; }
        bool IsSweepFireOn() const { return m_ucSweepFire != 0; }
        void SetSweepFire(bool on) { m_ucSweepFire = on ? 1 : 0; }
        bool IsEnabled() const { return m_ucEnabled != 0; }
        void Disable() { m_ucEnabled = 0; }

    private:
        KX_Weapon* m_pxWeapon = nullptr;
        float m_fHealth = kTurretHealth;
        float m_fYaw = 0.0f;
        float m_fSweepFrequency = 0.0f;
        uint32_t m_uBoneHash;
        uint32_t m_uOwner;
        uint8_t m_ucSweepFire = 0;
        uint8_t m_ucEnabled = 1;
    };

    // Health 100, its model and box 17, a static body and the second collision volume (box 18); both
    // turrets draw their sweep frequencies, turret 0 first. Joins the class list.
    explicit KX_ServerEntity_Zizadozor(uint32_t guid);
    ~KX_ServerEntity_Zizadozor() override;

    static KX_ServerEntity_Zizadozor* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // Nothing beyond the base while a cutscene holds the camera; the collapse once both turrets are dead;
    // the second volume follows the body; then the turrets.
    void Update() override;
    // Weapon messages to the turret's weapon they name, sweep fire on and off, and the kill (which also
    // disables both turrets).
    bool HandleMessage(const Tavik_Message* message) override;
    // Only weapons 13 and 83 hurt, and only the turret nearer the hit; the body never loses health.
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The version, the base part, then (version 0 only) both turrets' health, yaw and sweep fire.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer;
    // The 84-byte update with both turrets.
    void MakeClientUpdateMessage() override;

    // The live client half of the same GUID on this console, or null.
    KX_ClientEntity_Zizadozor* FindClientTwin() const;

    Turret& GetTurret(uint32_t index) { return index == 0 ? m_xTurret0 : m_xTurret1; }
    const Turret& GetTurret(uint32_t index) const { return index == 0 ? m_xTurret0 : m_xTurret1; }
    Tavik_Dynamic_Object* GetSecondCollision() const { return m_pxSecondCollision; }

    static Tavik_Hashed_List<KX_ServerEntity_Zizadozor> s_xList;

private:
    void SetModel();

    Tavik_Dynamic_Object* m_pxSecondCollision = nullptr;
    Turret m_xTurret0;
    Turret m_xTurret1;
};
