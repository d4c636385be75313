// The patrol boat (entity type 0x8025), server half: a track-following vehicle that rides 1.25 units
// above its water route and, between a bombardment start point and an end point, lobs a mortar shell at
// a random point of the active bomb target every interval. With its under-way bit cleared it slows to
// a stop and fires nothing; it dies into a sinking wreck (0x8050).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/vehicles/KX_ServerActor_Vehicle.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;

class KX_ServerVehicle_PatrolBoat : public KX_ServerActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x8025;
    static constexpr int32_t kCharType = 15;
    static constexpr uint32_t kSkin = 0xD2B25F53u;  // "patrol_boat"
    static constexpr uint32_t kShape = 0x3EE5B37Cu;
    static constexpr int32_t kBoundingBox = 8;
    static constexpr float kHealth = 200.0f;
    static constexpr float kRideHeight = 1.25f;
    static constexpr float kDefaultShellInterval = 5.0f;
    static constexpr float kLaunchHeight = 3.0f;
    static constexpr float kShellSpeed = 50.0f;
    static constexpr uint16_t kShellType = 0x803F;
    static constexpr uint16_t kWreckType = 0x8050;
    static constexpr uint32_t kDeathEffect = 0x526175CDu;

    static constexpr uint32_t FLAG_UNDER_WAY = 0x80000000u;
    static constexpr uint32_t FLAG_BOMBARDING = 0x40000000u;

    // Its own part of the record, behind the vehicle's.
    static constexpr uint32_t kChunkVersion = 0;
    static constexpr uint32_t kOwnChunkBytes = 16;
    // The oldest vehicle record that has the boat's part behind it.
    static constexpr uint32_t kFirstVehicleVersionWithBoatPart = 4;

    explicit KX_ServerVehicle_PatrolBoat(uint32_t guid);
    ~KX_ServerVehicle_PatrolBoat() override;

    // Made from a level or save record; a record it cannot read puts the stream in error. Null only when
    // memory runs out.
    static KX_ServerVehicle_PatrolBoat* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // ---- Record: the vehicle's first, then the boat's own 16 bytes ----
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The boat's part is read only behind a vehicle part that was read (versions 4 and 5): after an
    // older one there is none, and after one of a version the vehicle does not take the reader is not
    // behind it, so the boat keeps what it has. Such records still read as a success.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    // The vehicle's update, then the stop while not under way, or the shelling.
    void Update() override;
    // The vehicle's death, the blast for every client, the wreck; the boat is no longer under way.
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    // The boat floats 1.25 units above its track (y points down).
    void AdjustPosition(Tavik_Vector_3& position) const override { position.y -= kRideHeight; }
    // Bombardment start (0x8000) and end (0x10000) points, after the vehicle's own handling.
    void HandleNewPointType(uint32_t type) override;
    bool IsAllowedToStop() const override { return (m_uFlags & FLAG_UNDER_WAY) == 0; }

    float GetShellTimer() const { return m_fShellTimer; }
    void SetShellTimer(float seconds) { m_fShellTimer = seconds; }
    float GetShellInterval() const { return m_fShellInterval; }
    void SetShellInterval(float seconds) { m_fShellInterval = seconds; }
    uint32_t GetBoatFlags() const { return m_uFlags; }
    void SetBoatFlags(uint32_t flags) { m_uFlags = flags; }
    bool IsBombarding() const { return (m_uFlags & FLAG_BOMBARDING) != 0; }

    static Tavik_Hashed_List<KX_ServerVehicle_PatrolBoat> s_xList;

private:
    // One shell from 3 units above the boat at 50 units a second, at a random point of the active bomb
    // target; none without one.
    void LaunchShell();

    float m_fShellTimer = kDefaultShellInterval;
    float m_fShellInterval = kDefaultShellInterval;
    uint32_t m_uFlags = FLAG_UNDER_WAY;
};
