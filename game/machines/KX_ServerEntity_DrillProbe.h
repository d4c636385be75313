// Level entity type 0x8049: the drill probe, server half. A boring machine that waits hidden below ground
// until a level message switches it on, bores up (clearing the ground where it surfaces), lets up to four
// soldiers climb out, fires its two guns at the player's side while it is up, and sinks back again. Its
// pace is set by the ends of its client twin's animations on this console; without a twin it waits.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/machines/KX_Msg_DrillProbe.h"

class KX_ClientEntity_DrillProbe;
class KX_Weapon;
class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_Dynamic_Object;
struct Tavik_Message;

class KX_ServerEntity_DrillProbe : public KX_ServerEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 0x8049;
    static constexpr uint32_t kNone = 999;
    static constexpr uint32_t kSlots = 4;
    static constexpr uint32_t kRecordVersion = 1;
    static constexpr int32_t kBox = 19;

    static constexpr uint32_t STATE_DORMANT = 0;
    static constexpr uint32_t STATE_EMERGING = 1;
    static constexpr uint32_t STATE_DEPLOYING = 2;
    static constexpr uint32_t STATE_RETREATING = 3;

    static constexpr uint32_t FLAG_TWO_STAGE_RETREAT = 0x80000000u;
    static constexpr uint32_t FLAG_GUNS_OFF = 0x40000000u;
    static constexpr uint32_t FLAG_RETREAT_WHEN_EMPTY = 0x20000000u;
    static constexpr uint32_t FLAG_ORDERED_EXITS = 0x10000000u;
    static constexpr uint32_t FLAG_SURFACED = 0x08000000u;

    static constexpr uint16_t kMessageSwitchOn = 3;
    static constexpr uint16_t kMessageRetreat = 4;
    static constexpr uint16_t kMessageShow = 28;
    static constexpr uint16_t kMessageRequestCreate = 87;
    static constexpr uint16_t kMessageWeaponHit = 0x8049;
    static constexpr uint16_t kMessageTracerFire = 0x804B;

    static constexpr uint32_t kSkin = 0x8EB7D2CCu;
    static constexpr uint32_t kShape = 0x4CAC23EEu;
    static constexpr uint32_t kSecondShape = 0xD4C26194u;
    static constexpr uint32_t kEmergeAnim = 0x97A0C7C6u;
    static constexpr uint32_t kEmergeWord = 0x6FFD1EF5u;
    static constexpr uint32_t kSurfacedAnim = 0x458D870Bu;
    static constexpr uint32_t kSurfacedWord = 0xF587807Au;
    static constexpr uint32_t kFirstRetreatAnim = 0x6B789557u;
    static constexpr uint32_t kFirstRetreatWord = 0x4524CDACu;
    static constexpr uint32_t kFinalRetreatAnim = 0xFF55C754u;
    static constexpr uint32_t kFinalRetreatWord = 0xC01DEDE9u;
    static constexpr uint32_t kGun1Weapon = 27;
    static constexpr uint32_t kGun2Weapon = 28;
    static constexpr uint32_t kGun1Marker = 0x034E1FD9u;
    static constexpr uint32_t kGun2Marker = 0xAA6749A4u;
    static constexpr float kClearDelay = 1.0f;
    static constexpr float kGunDelay = 4.0f;
    static constexpr float kProjectileRadiusSquared = 25.0f;
    static constexpr float kGunConeCosine = 0.5f;
    static constexpr int32_t kCheatMachinesIgnorePlayers = 8;

    // One of the two guns: its server weapon sits at a marker of the twin's model and bursts at the first
    // actor of the player's side in range and within 60 degrees of the marker's forward axis.
    class Gun {
    public:
        Gun(uint32_t ownerGuid, uint32_t weaponId, uint32_t marker);
        ~Gun();
        Gun(const Gun&) = delete;
        Gun& operator=(const Gun&) = delete;

        void Update();

        KX_Weapon* GetWeapon() const { return m_pxWeapon; }
        const Tavik_Vector_3& GetAim() const { return m_xAim; }
        uint32_t GetMarker() const { return m_uMarker; }

    private:
        KX_Weapon* m_pxWeapon = nullptr;
        Tavik_Vector_3 m_xAim;
        uint32_t m_uMarker;
        uint32_t m_uOwner;
    };

    // Hidden, without collision, dormant; both guns' weapons made; joins the class list.
    explicit KX_ServerEntity_DrillProbe(uint32_t guid);
    ~KX_ServerEntity_DrillProbe() override;

    static KX_ServerEntity_DrillProbe* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    void Update() override;
    // Switch-on, retreat, the create request and the guns' weapon messages; every other message (damage
    // and destruction included) is refused, so the probe cannot be destroyed.
    bool HandleMessage(const Tavik_Message* message) override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Version 1, version 0 (no deployed flags); any other reads the version and the base part only.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer;
    void MakeClientUpdateMessage() override;

    void UpdateEmerging();
    void UpdateDeploying();
    void UpdateRetreating();
    void DestroyNearbyEntities();
    void FillCreate(KX_Msg_DrillProbe_Create& create) const;

    uint32_t GetState() const { return m_uState; }
    float GetTimer() const { return m_fTimer; }
    uint32_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint32_t flags) { m_uFlags = flags; }
    uint32_t GetPassenger(uint32_t slot) const { return slot < kSlots ? m_auPassengers[slot] : kNone; }
    void SetPassenger(uint32_t slot, uint32_t guid) {
        if (slot < kSlots) m_auPassengers[slot] = guid;
    }
    bool IsDeployed(uint32_t slot) const { return slot < kSlots && m_abDeployed[slot]; }
    const Gun& GetGun(uint32_t index) const { return index == 0 ? m_xGun1 : m_xGun2; }
    Tavik_Dynamic_Object* GetSecondCollision() const { return m_pxSecondCollision; }

    // The twin on this console, null when there is none (or it is being destroyed).
    KX_ClientEntity_DrillProbe* FindClientTwin() const;

    static Tavik_Hashed_List<KX_ServerEntity_DrillProbe> s_xList;

private:
    void StartRetreat();
    // A stored state outside the four reads as dormant.
    static uint32_t KnownState(uint32_t state) { return state <= STATE_RETREATING ? state : STATE_DORMANT; }

    Gun m_xGun1;
    Gun m_xGun2;
    Tavik_Dynamic_Object* m_pxSecondCollision = nullptr;
    float m_fTimer = 0.0f;
    uint32_t m_uState = STATE_DORMANT;
    uint32_t m_auPassengers[kSlots] = {kNone, kNone, kNone, kNone};
    uint32_t m_uFlags = 0;
    bool m_abDeployed[kSlots] = {};
};
