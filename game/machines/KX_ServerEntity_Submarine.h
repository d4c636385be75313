// Level entity type 0x8043: a submarine lying in the water, server half. While switched on (message 3,
// or a level record that says so) it lobs a Zovadaz bolt on a flat arc at a random point of the active
// bomb targets every fire interval; only the Zovadaz and the Vidu Raziza hurt it, and it sinks when it
// dies.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;
struct Tavik_Message;

class KX_ServerEntity_Submarine : public KX_ServerEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 0x8043;
    static constexpr uint32_t kRecordVersion = 0;
    static constexpr uint32_t kOwnRecordBytes = 16;
    static constexpr int32_t kBox = 14;
    static constexpr float kStartHealth = 400.0f;
    static constexpr float kDefaultFireInterval = 10.0f;
    static constexpr float kLaunchHeight = 2.5f;
    static constexpr float kBoltArc = 0.2f;
    static constexpr uint16_t kBoltType = 0x8027;
    static constexpr uint32_t kSkin = 0x5BAD03C4u;
    static constexpr uint32_t kAnimation = 0x5AE2CB6Fu;
    static constexpr uint32_t kShapeWord = 0x075AE8D4u;
    static constexpr uint32_t kSecondAnimationWord = 0xAAE908F6u;
    static constexpr uint32_t kSinkSecondWord = 0xDD5C1435u;
    static constexpr float kSinkBlend = 0.2f;
    static constexpr uint32_t FLAG_ACTIVE = 0x80000000u;
    static constexpr uint32_t kZovadazWeapon = 13;
    static constexpr uint32_t kViduRazizaWeapon = 18;
    static constexpr uint16_t kMessageActivate = 3;
    static constexpr uint16_t kMessageDeactivate = 4;

    // The sinking animation; the client half starts its explosions when the server changes to it.
    static constexpr uint32_t s_uHASHID_SUBMARINE_SINK_ANIM = 0x5AE34E2Eu;

    // Switched off, health 400, its model, a static body; joins the class list. Draws the fire timer.
    explicit KX_ServerEntity_Submarine(uint32_t guid);
    ~KX_ServerEntity_Submarine() override;

    static KX_ServerEntity_Submarine* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // Counts the fire timer down while alive and switched on, and fires when it runs out.
    void Update() override;
    // 3 switches on (the timer is drawn only when it was off), 4 switches off.
    bool HandleMessage(const Tavik_Message* message) override;
    // Once: the base's death, a hull that no longer blocks moving bodies, and the sinking animation.
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    // Only the Zovadaz and the Vidu Raziza hurt it.
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Version 0 carries the own fields; any other version reads the base part only. The model is set
    // again whatever the record held.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer;
    // The physical-object update alone, in a 64-byte message 84.
    void MakeClientUpdateMessage() override;

    bool IsActive() const { return (m_uFlags & FLAG_ACTIVE) != 0; }
    float GetFireTimer() const { return m_fFireTimer; }
    void SetFireTimer(float seconds) { m_fFireTimer = seconds; }
    float GetFireInterval() const { return m_fFireInterval; }
    void SetFireInterval(float seconds) { m_fFireInterval = seconds; }
    uint32_t GetFlags() const { return m_uFlags; }

    static Tavik_Hashed_List<KX_ServerEntity_Submarine> s_xList;

private:
    void SetModel();
    void Fire();

    float m_fFireTimer = 0.0f;
    float m_fFireInterval = kDefaultFireInterval;
    uint32_t m_uFlags = 0;
};
