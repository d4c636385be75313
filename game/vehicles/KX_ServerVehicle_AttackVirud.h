// Level entity type 0x8037: the attack dropship, server half. A track-following vehicle without troops
// that takes its track's orientation exactly, turns its turret cannon on the first enemy ahead within
// 100 units, and between the track's bombardment start and end points launches a missile every few
// seconds at a random point of the active bomb targets, from its four rails in turn. Its own missiles'
// blasts do not hurt it; it dies into its wreck. It aims and launches from its client twin's markers.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/core/KX_NameIDs.h"
#include "game/vehicles/KX_ServerActor_Vehicle.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;

class KX_ServerVehicle_AttackVirud : public KX_ServerActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x8037;
    static constexpr uint32_t kChunkVersion = 2;
    static constexpr uint32_t kOwnChunkBytes = 16;
    static constexpr int32_t kCharType = 28;
    static constexpr uint32_t kSkin = KX_NameID::kAttackVirud;
    static constexpr uint32_t kRestAnimation = 0x581FF49Au;  // "standard_rest_anim"
    static constexpr uint32_t kShape = 0x7D40AEB4u;
    static constexpr uint32_t kSecondAnimationWord = 0x874F6287u;
    static constexpr float kHealth = 112.5f;
    static constexpr int32_t kBoundingBox = 15;
    static constexpr uint32_t kCannonWeapon = 11;
    static constexpr uint32_t kGunMarker = 0x00019140u;
    static constexpr uint32_t kOwnMissileWeapon = 86;
    static constexpr uint16_t kMissileType = 0x8038;
    static constexpr uint16_t kWreckType = 0x8044;
    static constexpr uint32_t kLaunchEffect = 0xDAB8DB24u;
    static constexpr uint32_t kDeathEffect = 0x526175CDu;
    static constexpr float kMissileSpeed = 30.0f;
    static constexpr float kMissingMarkerOffset = 5.0f;
    static constexpr float kSightRange = 100.0f;
    static constexpr float kSightHold = 1.0f;
    static constexpr float kSightInterval = 0.25f;
    static constexpr uint32_t kRailCount = 4;
    static const uint32_t s_auRailMarkers[kRailCount];

    // Flags word.
    static constexpr uint32_t FLAG_BOMBARDING = 0x80000000u;
    static constexpr uint32_t FLAG_RAIL_MASK = 0x60000000u;
    static constexpr uint32_t FLAG_RAIL_SHIFT = 29;
    static constexpr uint32_t FLAG_NO_CANNON_SEARCH = 0x10000000u;

    explicit KX_ServerVehicle_AttackVirud(uint32_t guid);
    ~KX_ServerVehicle_AttackVirud() override;

    // Made from a level record: a record it cannot read leaves the stream in error.
    static KX_ServerVehicle_AttackVirud* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);
    static KX_ServerVehicle_AttackVirud* FindAttackVirud(uint32_t guid) { return s_xList.FindObject(guid); }

    // ---- Record: version 2, the vehicle's record, then the missile timer, interval and flags. ----
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The own fields are read only for version 2 and only behind a vehicle record that was read. Whatever
    // was read, the looks, the box and a full 112.5 health are set again.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    void MakeClientUpdateMessage() override;
    // Its own missiles' blasts (weapon 86) are ignored.
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    void Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) override;
    void HandleNewPointType(uint32_t type) override;
    void UpdateMoving(const KX_Vehicle_Track* track) override;

    // The cannon's target search: every 0.25 s, the first enemy within 100 units and 22.5 degrees of the
    // nose in clear view, held 1.0 s.
    void UpdateSight();
    // One missile from the current rail at a point of the active bomb targets; the rail advances only
    // when a target point and the client twin were there.
    void FireMissile();

    uint32_t GetVehicleFlags() const { return m_uFlags; }
    void SetVehicleFlags(uint32_t flags) { m_uFlags = flags; }
    bool IsBombarding() const { return (m_uFlags & FLAG_BOMBARDING) != 0; }
    uint32_t GetRail() const { return (m_uFlags & FLAG_RAIL_MASK) >> FLAG_RAIL_SHIFT; }
    float GetMissileTimer() const { return m_fMissileTimer; }
    void SetMissileTimer(float seconds) { m_fMissileTimer = seconds; }
    float GetMissileInterval() const { return m_fMissileInterval; }
    void SetMissileInterval(float seconds) { m_fMissileInterval = seconds; }
    uint32_t GetCannonTarget() const { return m_uCannonTarget; }
    float GetSightHold() const { return m_fSightHold; }
    // Where the cannon sits: the client twin's "gun" marker, the twin's position, or the dropship's.
    Tavik_Vector_3 GetCannonPosition() const;

    static Tavik_Hashed_List<KX_ServerVehicle_AttackVirud> s_xList;

private:
    // The constructor's looks, box and health, set again after a record is read.
    void SetUp();

    float m_fMissileTimer = 0.0f;
    float m_fMissileInterval = 1.0f;
    float m_fSightHold = 0.0f;
    float m_fLastSightCheck = 0.0f;
    uint32_t m_uCannonTarget = 999;
    uint32_t m_uFlags = 0;
};
