// Level entity type 22 as the game builds it: the engine's damage volume that, on one frame in eight,
// hurts, burns or kills the players and NPCs whose boxes touch it (or switches NPCs off), freezes a dead
// player's camera when his body falls into a fall-death volume, and marks the waypoints inside it as
// dangerous for the AI while it is switched on.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/entities/Tavik_ServerEntity_DamageVolume.h"

class Tavik_Chunk_Stream;
class KX_ServerEntity_Actor;

class KX_ServerEntity_DamageVolume : public Tavik_ServerEntity_DamageVolume {
public:
    static constexpr uint16_t kClassification = 22;
    static constexpr uint32_t kVersion = 3;

    // Target options (the first word) and effect options (the second).
    static constexpr uint32_t kTargetPlayers = 1u << 0;
    static constexpr uint32_t kTargetNPCs = 1u << 1;
    static constexpr uint32_t kEffectBurnPlayers = 1u << 0;
    static constexpr uint32_t kEffectBurnNPCs = 1u << 1;
    static constexpr uint32_t kEffectDeactivateNPCs = 1u << 3;

    static constexpr uint32_t kDamageFlagBurning = 0x2;
    static constexpr uint32_t kDamageFlagKill = 0x10;
    static constexpr uint32_t kSpecialWeapon = 90;
    static constexpr uint16_t kMessageFreezeCamera = 0x8095;
    static constexpr unsigned char kDangerWeight = 20;
    // 35 damage a second per unit of the damage value, dealt one frame in eight.
    static constexpr float kDamageScale = 35.0f * 8.0f;

    explicit KX_ServerEntity_DamageVolume(uint32_t guid);
    // Removes the volume's dangerous waypoints.
    ~KX_ServerEntity_DamageVolume() override;

    // The engine's switching; the dangerous waypoints follow the enabled flag.
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    uint32_t GetChunkBufferSize() override;
    // The game part (version 3 and the freeze word), then the engine's record.
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& stream) override;

    // One hit of this frame's damage on the actor (nothing with damage 0 unless it kills outright).
    void ApplyDamageToActor(KX_ServerEntity_Actor* actor) const;

    uint32_t GetUpdateSlot() const { return m_uUpdateSlot; }
    int GetDangerousWaypointsHandle() const { return m_iDangerousWaypoints; }
    bool GetFreezeCameraOnFall() const { return m_bFreezeCameraOnFall; }

    // The next volume's update slot.
    static uint32_t g_uUpdateStart;

private:
    template <class Cursor>
    bool ReadRecord(Cursor& cursor);
    // Registers the waypoints inside the box as one dangerous set, on when the volume is enabled.
    void MarkDangerousWaypoints();
    bool Touches(const Tavik_Bounding_Box& box) const;
    void SendFreezeCamera(uint32_t playerGuid) const;

    uint32_t m_uUpdateSlot = 0;
    int m_iDangerousWaypoints = -1;
    bool m_bFreezeCameraOnFall = false;
};
