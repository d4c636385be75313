// Level entity type 0x8024: the troop dropship, server half. A track-following vehicle with four seats
// (a sergeant and three soldiers, NPCs owned by the level's spawners) that it delivers at the drop points
// of its track, hovering while they abseil or landing while they walk out; its riders come into play
// where their figures on the client model end their drop animations. Between drops its nose cannon
// shoots the first enemy ahead, and with its seats empty it stops now and then to hover and turn towards
// a nearby player. It dies into its wreck and takes whoever is still aboard with it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/core/KX_NameIDs.h"
#include "game/vehicles/KX_ServerActor_Vehicle.h"

class KX_ServerActor_Player;
class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;

class KX_ServerVehicle_Virud : public KX_ServerActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x8024;
    static constexpr uint32_t kChunkVersion = 7;
    static constexpr uint32_t kOwnChunkBytes = 48;
    static constexpr int32_t kCharType = 14;
    static constexpr uint32_t kSkin = KX_NameID::kVirud;
    static constexpr float kHealth = 200.0f;
    static constexpr int32_t kBoundingBox = 7;
    static constexpr uint32_t kDropAnimation = 0x35F68A53u;
    static constexpr uint32_t kShape = 0x3AC3F40Au;
    static constexpr uint32_t kSecondAnimationWord = 0xF8E11594u;
    static constexpr uint32_t kCannonWeapon = 11;
    static constexpr uint32_t kSeatCount = 4;

    enum STATE : uint32_t {
        STATE_MOVING = 0,
        STATE_ABSEILING = 1000,
        STATE_DISEMBARKING = 1001,
        STATE_HOVERING = 1002,
        STATE_LANDING_OR_CLIMBING = 1003,
    };

    // Flags word.
    static constexpr uint32_t FLAG_SEATS_CONFIGURED = 0xF0000000u;
    static constexpr uint32_t FLAG_SEATS_OCCUPIED = 0x0F000000u;
    static constexpr uint32_t FLAG_PLAYER_SEEN = 0x00800000u;
    static constexpr uint32_t FLAG_LONG_RANGE = 0x00400000u;
    static constexpr uint32_t FLAG_IGNORE_PLAYERS = 0x00200000u;
    static constexpr uint32_t FLAG_INACCURATE = 0x00100000u;
    static constexpr uint32_t FLAGS_KEPT_ON_LOAD = 0xFFF00000u;
    static uint32_t ConfiguredBit(uint32_t seat) { return 0x80000000u >> seat; }
    static uint32_t OccupiedBit(uint32_t seat) { return 0x08000000u >> seat; }

    // What each seat is called on both halves, and the animations its rider plays.
    struct Seat {
        uint32_t m_uAttachment;
        uint32_t m_uAbseilAnim;
        uint32_t m_uDisembarkAnim;
        uint32_t m_uDefaultSkin;
    };
    static const Seat s_axSeats[kSeatCount];

    static constexpr float kAbseilTime = 5.0f;
    static constexpr float kDisembarkTime = 3.0f;
    static constexpr float kLandingHeight = 1.5f;
    static constexpr float kLandingProbe = 10.0f;
    static constexpr float kVerticalSpeed = 3.0f;
    static constexpr float kHoverRange = 25.0f;
    static constexpr float kHoverPause = 10.0f;
    static constexpr float kSightRange = 80.0f;
    static constexpr float kSightHold = 3.0f;
    static constexpr float kSightInterval = 0.5f;
    static constexpr float kMaxHoverPitch = 0.392699f;
    static const Tavik_Vector_3 xKX_VIRUD_CANNON_POS;

    explicit KX_ServerVehicle_Virud(uint32_t guid);
    ~KX_ServerVehicle_Virud() override;

    // Made from a level record: a record it cannot read leaves the stream in error.
    static KX_ServerVehicle_Virud* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);
    static KX_ServerVehicle_Virud* FindVirud(uint32_t guid) { return s_xList.FindObject(guid); }

    // ---- Record: 48 bytes of its own (version 7), then the vehicle's record. ----
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Another version reads nothing further; after a read the health is 200 again and only the top 12
    // flag bits are kept.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool IsKnownState(uint32_t state) const override;

    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    void MakeClientUpdateMessage() override;
    void MakeCreateMessage() override;
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    void Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) override;
    void HandleNewPointType(uint32_t type) override;
    void UpdateMoving(const KX_Vehicle_Track* track) override;

    // The first server player within 25 units, alive and in view; null while players are ignored.
    KX_ServerActor_Player* GetTargetPlayer() const;
    void UpdateSight();
    void UpdateHovering();
    void UpdateDisembarkingVTOL();
    void UpdateAbseiler(uint32_t seatAttachment, uint32_t animation, uint32_t spawnerGuid);
    void UpdateDisembarker(uint32_t seatAttachment, uint32_t animation, uint32_t spawnerGuid);
    void KillPassenger(uint32_t seatAttachment);

    // The flag word (bit 22: the cannon fires its long bursts and searches to its own range).
    uint32_t GetVehicleFlags() const { return m_uFlags; }
    void SetVehicleFlags(uint32_t flags) { m_uFlags = flags; }
    bool IsAnySeatOccupied() const { return (m_uFlags & FLAG_SEATS_OCCUPIED) != 0; }
    uint32_t GetSpawner(uint32_t seat) const { return seat < kSeatCount ? m_auSpawners[seat] : 999; }
    void SetSpawner(uint32_t seat, uint32_t guid) {
        if (seat < kSeatCount) {
            m_auSpawners[seat] = guid;
        }
    }
    float GetStateTimer() const { return m_fStateTimer; }
    float GetHoverTimer() const { return m_fHoverTimer; }
    void SetHoverTimer(float seconds) { m_fHoverTimer = seconds; }
    const Tavik_Quat& GetHoverOrientation() const { return m_xHoverOrientation; }
    uint32_t GetGunTarget() const { return m_uGunTarget; }
    float GetSightHold() const { return m_fSightHold; }
    // The world position of the cannon.
    Tavik_Vector_3 GetCannonPosition() const;

    static Tavik_Hashed_List<KX_ServerVehicle_Virud> s_xList;

private:
    // The seat whose attachment has the hash, or kSeatCount.
    static uint32_t SeatOfAttachment(uint32_t attachment);
    // Puts a seat's rider down at the place (once: an emptied seat is not released again).
    void ReleaseRider(uint32_t seat, const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);
    // Where the rider's figure on the client model ended its drop animation; false while it plays (or
    // plays something else). A seat with no figure on the twin goes at once from the dropship's place;
    // without a client twin the rider goes at once, at the origin.
    bool FindFigureEnd(uint32_t seat, uint32_t animation, bool bringPoseUpToDate, Tavik_Vector_3& position,
                       Tavik_Matrix_3x3& orientation) const;
    void UpdateRiders(bool abseil);
    // Pitch and roll to zero, the heading kept.
    void Level();
    void SendWord(uint16_t id, uint32_t value, bool reliable);
    void SendEmpty(uint16_t id);

    float m_fStateTimer = 0.0f;
    uint32_t m_uFlags = 0xFF000000u;
    uint32_t m_auSpawners[kSeatCount] = {999, 999, 999, 999};
    float m_fHoverTimer = 0.0f;
    Tavik_Quat m_xHoverOrientation;
    uint32_t m_uGunTarget = 999;
    float m_fSightHold = 0.0f;
    float m_fLastSightCheck = 0.0f;
};
