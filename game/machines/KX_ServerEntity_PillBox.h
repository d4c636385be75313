// Level entity type 0x8028: a pill box, server half. A bunker gun buried in the ground: activated, it
// waits five seconds while its client half plays the rise, crushes whatever stands on it at the moment
// it breaks through, then guards its arc (a patrol sweep of 63 degrees either way, or the automated
// turret's tracking and bursts). A rifle shot on the gun's exposed part sabotages it for good: it only
// twitches from then on. Its body never pitches; only the gun aims up and down.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/core/KX_DamageBlock.h"
#include "game/machines/KX_ServerEntity_AutomatedTurret.h"

class Tavik_Chunk_Stream;
class Tavik_NetMsg;

// The pill box's update: the turret's 65 bytes and the broken byte (65).
struct KX_Msg_PillBox_ClientUpdate {
    static constexpr uint16_t kMessageID = 84;
    static constexpr uint32_t kDataSize = 68;
    static constexpr uint8_t kFieldCount = 14;
    static constexpr uint8_t kOffsetBroken = 65;

    static bool RegisterFields(uint16_t id, uint16_t classification);
};

class KX_ServerEntity_PillBox : public KX_ServerEntity_AutomatedTurret {
public:
    static constexpr uint16_t kClassification = 0x8028;
    static constexpr uint32_t kRecordVersion = 4;
    static constexpr uint32_t kOwnPartSize = 12;
    static constexpr int32_t kBox = 9;
    static constexpr uint32_t kWeapon = 14;
    static constexpr uint32_t kSabotageWeapon = 4;
    static constexpr uint32_t kExposedPart = 0x0685D99Du;
    static constexpr uint32_t kQuietKillWeapon = 84;
    static constexpr uint32_t kCrushWeapon = 89;
    static constexpr uint32_t kEmergeEvent = 0x80;
    static constexpr uint32_t kDeathEffect = 0x88519D58u;
    static constexpr float kWakeDelay = 5.0f;
    static constexpr float kPatrolSpeed = 0.471239f;
    static constexpr float kPatrolLimit = 1.09956f;
    static constexpr float kSabotageCredit = 100.0f;
    static constexpr float kCrushSquared = 9.0f;

    static const KX_DamageBlock s_xResistance;

    // Box 9, the pill box cannon (weapon 14) on AI; patrol speed by difficulty.
    explicit KX_ServerEntity_PillBox(uint32_t guid);
    ~KX_ServerEntity_PillBox() override;

    static KX_ServerEntity_PillBox* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    const KX_DamageBlock* GetResistance() const override { return &s_xResistance; }
    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    // Own part (version 4: broken, wake delay) in front of the turret's record.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_AutomatedTurret::InitialiseFromChunkBuffer;
    void MakeClientUpdateMessage() override;
    // The position raised by 0.5.
    void GetGunPosition(Tavik_Vector_3& out) const override;

    // Everything active, alive and within 3 units dies at once; then a client explosion.
    void KillNearbyEntities();

    bool IsBroken() const { return m_ucBroken != 0; }
    float GetWakeDelay() const { return m_fWakeDelay; }
    void SetWakeDelay(float seconds) { m_fWakeDelay = seconds; }
    float GetPatrolSpeed() const { return m_fPatrolSpeed; }
    float GetPatrolOffset() const { return m_fPatrolOffset; }
    void SetPatrolOffset(float offset) { m_fPatrolOffset = offset; }

    static Tavik_Hashed_List<KX_ServerEntity_PillBox> s_xList;

protected:
    // Whether the client twin in this process played its emergence event in its last frame.
    virtual bool HasEmergedThisFrame() const;

private:
    void SetIgnoreDynamics(bool ignore);

    uint8_t m_ucBroken = 0;
    float m_fWakeDelay = 0.0f;
    float m_fPatrolSpeed = kPatrolSpeed;
    float m_fPatrolOffset = 0.0f;
};
