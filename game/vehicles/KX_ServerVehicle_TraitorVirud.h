// Level entity type 0x804E: the traitor dropship, server half. An armed dropship without troops that
// cannot be hurt: it flies its track, now and then stops to hover and turn towards a player close by
// and in view (as the troop dropship does), and its nose cannon shoots the first enemy ahead within 80
// units. The first player it targets after each activation fires its sighting messages.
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

class KX_ServerVehicle_TraitorVirud : public KX_ServerActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x804E;
    static constexpr uint32_t kChunkVersion = 1;
    static constexpr uint32_t kOwnChunkBytes = 8;
    static constexpr int32_t kCharType = 37;
    static constexpr uint32_t kSkin = KX_NameID::kTraitorVirud;
    static constexpr uint32_t kRestAnimation = 0x581FF49Au;
    static constexpr float kHealth = 100.0f;
    static constexpr int32_t kBoundingBox = 7;
    static constexpr uint32_t kCannonWeapon = 11;
    static constexpr uint32_t FLAG_PLAYER_SEEN = 0x80000000u;
    static constexpr uint32_t STATE_HOVERING = 1000;
    static constexpr float kHoverRange = 25.0f;
    static constexpr float kHoverPause = 10.0f;
    static constexpr float kSightRange = 80.0f;
    static constexpr float kSightHold = 3.0f;
    static constexpr float kSightInterval = 0.5f;
    static constexpr float kMaxHoverPitch = 0.392699f;
    static const Tavik_Vector_3 xCANNON_POS;

    explicit KX_ServerVehicle_TraitorVirud(uint32_t guid);
    ~KX_ServerVehicle_TraitorVirud() override;

    // Made from a level record: a record it cannot read leaves the stream in error.
    static KX_ServerVehicle_TraitorVirud* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);
    static KX_ServerVehicle_TraitorVirud* FindTraitorVirud(uint32_t guid) { return s_xList.FindObject(guid); }

    // ---- Record: version 1, the vehicle's record, then the flags. ----
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // The flags are read only for version 1 and only behind a vehicle record that was read.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    bool IsKnownState(uint32_t state) const override { return state == STATE_FOLLOWING_TRACK || state == STATE_HOVERING; }

    // Activation re-arms the sighting messages.
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    void MakeClientUpdateMessage() override;
    // It takes no damage.
    void TakeDamageByMessage(const KX_Msg_Damage* /*message*/) override {}
    void Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) override;
    void UpdateMoving(const KX_Vehicle_Track* track) override;

    // The first server player within 25 units, alive and in view; null while machines ignore players.
    KX_ServerActor_Player* GetTargetPlayer() const;
    void UpdateSight();
    void UpdateHovering();

    uint32_t GetVehicleFlags() const { return m_uFlags; }
    void SetVehicleFlags(uint32_t flags) { m_uFlags = flags; }
    float GetHoverTimer() const { return m_fHoverTimer; }
    void SetHoverTimer(float seconds) { m_fHoverTimer = seconds; }
    uint32_t GetGunTarget() const { return m_uGunTarget; }
    float GetSightHold() const { return m_fSightHold; }
    Tavik_Vector_3 GetCannonPosition() const;

    static Tavik_Hashed_List<KX_ServerVehicle_TraitorVirud> s_xList;

private:
    Tavik_Quat m_xHoverOrientation;
    float m_fSightHold = 0.0f;
    float m_fLastSightCheck = 0.0f;
    float m_fHoverTimer = 0.0f;
    uint32_t m_uGunTarget = 999;
    uint32_t m_uFlags = 0;
};
