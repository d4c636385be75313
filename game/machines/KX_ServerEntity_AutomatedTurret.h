// The server half of every automated turret: a gun on a body that nobody mans. Once a second it looks
// for the nearest enemy within its weapon's range, within 45 degrees of where it aims now and in clear
// sight; it turns at once towards the one it tracks (at most 22.5 degrees of pitch and 90 of yaw from
// its rest orientation) and fires bursts of 30. A detonated scrambler grenade in range scrambles it for
// ten seconds: random sweeps and random bursts. A derived class owns the weapon and says where the gun
// is; without a weapon the turret logic does nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/machines/KX_Msg_AutomatedTurret_ClientUpdate.h"

class KX_Weapon;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;
struct Tavik_Message;

class KX_ServerEntity_AutomatedTurret : public KX_ServerEntity_PhysicalObject {
public:
    static constexpr uint32_t kNone = 999;
    static constexpr uint16_t kNoMessageSet = 0xFFFF;
    static constexpr uint32_t kRecordVersion = 3;
    static constexpr uint32_t kPartSize = 20;
    // A record carries at most this many message-set indices.
    static constexpr uint32_t kMaxMessageSets = 16;

    static constexpr uint32_t FLAG_ACTIVE = 0x80000000u;
    static constexpr uint32_t FLAG_HAS_TARGET = 0x40000000u;
    static constexpr uint32_t FLAG_DISABLED = 0x20000000u;
    static constexpr uint32_t FLAG_TARGETING_OFF = 0x10000000u;
    static constexpr uint32_t FLAG_IGNORE_GROUP_2 = 0x08000000u;
    static constexpr uint32_t FLAG_IGNORE_OTHER_GROUPS = 0x04000000u;
    static constexpr uint32_t kFlagBits = 0xFC000000u;

    static constexpr uint16_t kMessageActivate = 3;
    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageSettings = 0x8006;
    static constexpr uint16_t kMessageAllegiance = 0x8016;
    static constexpr uint16_t kMessageWeaponHit = 0x8049;
    static constexpr uint16_t kMessageTracerFire = 0x804B;

    static constexpr float kPitchLimit = 0.392699f;
    static constexpr float kYawLimit = 1.570796f;
    static constexpr float kSearchCone = 0.785398f;
    static constexpr float kScrambledTime = 10.0f;
    static constexpr float kSweepLimit = 0.942478f;
    static constexpr uint32_t kBurst = 30;
    static constexpr uint32_t kPlayerCheat = 8;

    explicit KX_ServerEntity_AutomatedTurret(uint32_t guid);
    ~KX_ServerEntity_AutomatedTurret() override;

    // The point the gun fires from: the turret's position here.
    virtual void GetGunPosition(Tavik_Vector_3& out) const;

    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    void MakeClientUpdateMessage() override;
    // Own part (version 3: flags, allegiance, the message-set indices), then the base's.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Another version keeps the defaults and reads nothing more; a count of indices beyond 16 or the
    // bytes left refuses the record (reader in error).
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer;

    void UpdateTargeting();
    void UpdateScrambled();
    void FillAutomatedTurret(KX_Msg_AutomatedTurret_ClientUpdate& update) const;

    // Where the turret aims at an actor: its client twin's auto-target point, else its position raised by
    // 0.8 of its box's height.
    static Tavik_Vector_3 GetAimPoint(uint32_t actorGuid, const Tavik_Vector_3& position, int32_t boxIndex);

    KX_Weapon* GetWeapon() const { return m_pxWeapon; }
    uint32_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint32_t flags) { m_uFlags = flags; }
    bool IsTurretActive() const { return (m_uFlags & FLAG_ACTIVE) != 0; }
    bool HasTarget() const { return (m_uFlags & FLAG_HAS_TARGET) != 0; }
    uint32_t GetTarget() const { return m_uTarget; }
    void SetTarget(uint32_t guid) {
        m_uTarget = guid;
        m_uFlags = guid != kNone ? (m_uFlags | FLAG_HAS_TARGET) : (m_uFlags & ~FLAG_HAS_TARGET);
    }
    float GetFireDelay() const { return m_fFireDelay; }
    void SetFireDelay(float seconds) { m_fFireDelay = seconds; }
    float GetScrambledTimer() const { return m_fScrambledTimer; }
    float GetTargetingTimer() const { return m_fTargetingTimer; }
    void SetTargetingTimer(float seconds) { m_fTargetingTimer = seconds; }
    const Tavik_Matrix_3x3& GetRestOrientation() const { return m_xRestOrientation; }
    void SetRestOrientation(const Tavik_Matrix_3x3& orientation) { m_xRestOrientation = orientation; }
    uint32_t GetAllegianceGroup() const { return m_uAllegianceGroup; }
    void SetAllegianceGroup(uint32_t group) { m_uAllegianceGroup = group; }
    uint16_t GetTargetMessageSet() const { return m_usTargetMessageSet; }
    void SetTargetMessageSet(uint16_t set) { m_usTargetMessageSet = set; }

    // The squared scrambler radius, fixed by the first detonated grenade any turret meets (negative
    // until then); tests put it back.
    static float s_fScramblerRadiusSqrd;

protected:
    // Whether the client twin in this process takes part in a kill move (the gun then holds fire).
    bool IsClientInKillMove() const;
    // Health by the first player's difficulty: 175 at level 1, 225 at level 2, else left.
    void ApplyDifficultyHealth();
    // The random sweep: moves of 1.5 pi radians a second lasting 0.05 to 0.1 seconds, pauses of 0.05
    // plus up to pauseSpread seconds; the yaw stays within 54 degrees of the rest yaw, level.
    void RandomSweep(float pauseSpread);
    // Whether a ray from the gun towards an actor's aim point, within the range, hits that actor first.
    virtual bool LineOfSightHits(const Tavik_Vector_3& gun, const Tavik_Vector_3& direction, float range,
                                 uint32_t actorGuid) const;

    float m_fFireDelay = 0.0f;
    KX_Weapon* m_pxWeapon = nullptr;
    uint32_t m_uFlags = 0;
    uint32_t m_uTarget = kNone;
    float m_fSweepSpeed = 0.0f;
    float m_fSweepTimer = 0.0f;
    float m_fScrambledTimer = 0.0f;
    float m_fTargetingTimer = 0.0f;
    Tavik_Matrix_3x3 m_xRestOrientation;
    uint32_t m_uAllegianceGroup = 0;
    uint16_t m_usTargetMessageSet = kNoMessageSet;
};
