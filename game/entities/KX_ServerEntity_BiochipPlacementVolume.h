// Level entity type 0x8013: a place where one of the player's bio-chips is set down and taken back, a
// usable switch that is on while the chip is placed. Placing the rifle chip plants the rifle as a turret
// NPC (from the template "Dodeza_Tripod", or "Dodeza" for a volume not used with animation 91) and taking
// it back destroys the turret; the Zoru and Dazidi volumes show the resting chip's model while on. The
// chip is placed and taken by the messages the player's use animation sends (0x801F, 0x8020).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

class KX_ServerEntity_BiochipPlacementVolume : public KX_ServerEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x8013;
    static constexpr uint32_t kRecordVersion = 8;
    static constexpr uint32_t kNone = 999;

    // KX_BIOCHIP.
    static constexpr uint32_t kChipZoru = 0;
    static constexpr uint32_t kChipDazidi = 1;
    static constexpr uint32_t kChipDodeza = 2;

    static constexpr uint16_t kMessagePlaceChip = 0x801F;
    static constexpr uint16_t kMessageTakeChip = 0x8020;
    static constexpr uint16_t kMessageTurretPause = 0x8069;
    static constexpr uint16_t kMessageTurretResume = 0x806A;
    static constexpr uint16_t kMessageTurretToggle = 0x806B;
    static constexpr uint16_t kMessageStartTakingRifle = 0x809E;
    // The player's use animation that plants the rifle on its tripod.
    static constexpr uint32_t kTripodUseAnim = 91;

    // Classification 0x8013, a toggle that is off; joins s_xList.
    explicit KX_ServerEntity_BiochipPlacementVolume(uint32_t guid);
    ~KX_ServerEntity_BiochipPlacementVolume() override;

    // Constructs the volume and fills it from its level record; null when memory runs out or the record
    // cannot be read (the stream is then put in error).
    static KX_ServerEntity_BiochipPlacementVolume* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);
    // A volume under a run-time GUID (the player's rifle volume); null when memory runs out.
    static KX_ServerEntity_BiochipPlacementVolume* Create();

    // The chip messages, the turret commands passed to the turret NPC, and the rest to the usable static
    // object.
    bool HandleMessage(const Tavik_Message* message) override;
    // While the player takes the rifle back, the server turret turns to the client turret's facing.
    void Update() override;

    // ---- Chunk buffer: the usable static object's record, then version 8 and the three words ---------
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // A version other than 8 reads nothing more and leaves the chip as it was.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_UsableStaticObject::InitialiseFromChunkBuffer;

    // 0x8059 (156 bytes) to one machine's client half, or to every machine for 999.
    void MakeCreateMessage(uint32_t machine) override;
    // False while disabled and for a live player (players place chips through their client).
    bool CanUse(uint32_t userGuid) const override;
    // The chip type, and the resting model of the Zoru and Dazidi chips (none for any other but the
    // rifle, whose turret is what the player sees).
    void SetChipType(uint32_t chip);
    // Placing or taking the chip (the rifle's turret made or destroyed), then the switch's own trigger.
    void OnTrigger() override;

    uint32_t GetChipType() const { return m_uChipType; }
    uint32_t GetSecondGuid() const { return m_uSecondGuid; }
    uint32_t GetTurretGuid() const { return m_uTurretGuid; }
    bool IsFollowing() const { return m_bFollow; }

    static Tavik_Hashed_List<KX_ServerEntity_BiochipPlacementVolume> s_xList;

private:
    struct ChipPart {
        uint32_t m_uChipType = 0;
        uint32_t m_uSecondGuid = kNone;
        uint32_t m_uTurretGuid = kNone;
        template <class Archive> void Fields(Archive& archive) { archive(m_uChipType, m_uSecondGuid, m_uTurretGuid); }
    };
    // The turret message to the live turret NPC; false without one.
    bool PassToTurret(const Tavik_Message* message);

    uint32_t m_uChipType = 0;
    uint32_t m_uSecondGuid = kNone;
    uint32_t m_uTurretGuid = kNone;
    bool m_bFollow = false;
};
