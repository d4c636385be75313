// Level entity type 0x803D: a drone launcher, server half. A buried machine that lies hidden until a
// level message arms it; it then bursts out of the ground (crushing what stands on it), watches the
// ground before its sweeping head and launches its drone team when a target comes close or crosses the
// head's facing. Destroying its head's weak point disables it and launches the drones at once.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "game/core/KX_DamageBlock.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;
struct Tavik_Message;

// The 76-byte update (message 84) of a launcher: the physical record, the state, the disabled flag and
// the launch range.
struct KX_Msg_DecapLauncher_ClientUpdate : Tavik_Payload<KX_Msg_DecapLauncher_ClientUpdate, 84, 76> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPhysical, m_uState, m_ucDisabled);
        archive.Pad(3);
        archive(m_fLaunchRange);
    }

    static constexpr uint8_t kFieldCount = 14;
    static constexpr uint8_t kOffsetState = 64;
    static constexpr uint8_t kOffsetDisabled = 68;
    static constexpr uint8_t kOffsetLaunchRange = 72;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;
    uint32_t m_uState = 0;
    uint8_t m_ucDisabled = 0;
    float m_fLaunchRange = 0.0f;

    static bool RegisterFields(uint16_t id, uint16_t classification);
};

// The scripted AI-settings message as a launcher reads it: a word it passes over, then the flags.
struct KX_Msg_DecapLauncher_Settings : Tavik_Payload<KX_Msg_DecapLauncher_Settings, 0x8006, 8> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive.Pad(4);
        archive(m_uFlags);
    }

    uint32_t m_uFlags = 0;
};

class KX_ServerEntity_DecapLauncher : public KX_ServerEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 0x803D;
    static constexpr uint32_t kNone = 999;
    static constexpr uint32_t kRecordVersion = 3;
    static constexpr uint32_t kOldRecordVersion = 2;
    static constexpr int32_t kBox = 9;
    static constexpr float kStartHealth = 120.0f;
    static constexpr float kDefaultLaunchRange = 10.0f;
    static constexpr float kWeakPointPoints = 20.0f;
    static constexpr float kWeakPointHit = 2.0f;
    static constexpr float kArmDelay = 5.0f;
    static constexpr float kCloseSquared = 4.0f;
    static constexpr float kFacingCosine = 0.98f;
    static constexpr float kCrushSquared = 9.0f;
    static constexpr uint32_t kHeadBone = 0x0685D99Du;
    static constexpr uint32_t kDisablingWeapon = 4;
    static constexpr uint32_t kCrushWeapon = 89;
    static constexpr uint32_t kEmergeEvent = 0x80;
    static constexpr uint16_t kLaunchEvent = 2;

    // States.
    static constexpr uint32_t STATE_HIDDEN = 0;
    static constexpr uint32_t STATE_ARMED = 1;
    static constexpr uint32_t STATE_LAUNCHED = 2;
    // Flags.
    static constexpr uint32_t FLAG_DISABLED = 0x80000000u;
    static constexpr uint32_t FLAG_AI_DISABLED = 0x40000000u;
    static constexpr uint32_t FLAG_TARGETING_OFF = 0x20000000u;
    static constexpr uint32_t FLAG_IGNORE_GROUP_2 = 0x10000000u;
    static constexpr uint32_t FLAG_IGNORE_GROUP_1 = 0x08000000u;
    static constexpr uint32_t kFlagBits = 0xF8000000u;

    static constexpr uint16_t kMessageArm = 3;
    static constexpr uint16_t kMessageSettings = KX_Msg_DecapLauncher_Settings::kMessageID;

    static const KX_DamageBlock s_xResistance;

    // Health 120, damageable, a static body that does not turn its box; joins the class list.
    explicit KX_ServerEntity_DecapLauncher(uint32_t guid);
    ~KX_ServerEntity_DecapLauncher() override;

    static KX_ServerEntity_DecapLauncher* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);
    // The first launcher that launches the team; null for none.
    static KX_ServerEntity_DecapLauncher* FindLauncherForTeam(uint32_t teamGuid);

    const KX_DamageBlock* GetResistance() const override { return &s_xResistance; }
    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Versions 3 and 2; any other reads the version and the base part only.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer;
    void MakeClientUpdateMessage() override;

    void LaunchDecaps();
    void KillNearbyEntities();

    uint32_t GetState() const { return m_uState; }
    void SetState(uint32_t state) { m_uState = state; }
    uint32_t GetTeamGuid() const { return m_uTeamGuid; }
    void SetTeamGuid(uint32_t team) { m_uTeamGuid = team; }
    float GetArmTimer() const { return m_fArmTimer; }
    void SetArmTimer(float seconds) { m_fArmTimer = seconds; }
    float GetLaunchRange() const { return m_fLaunchRange; }
    void SetLaunchRange(float range) { m_fLaunchRange = range; }
    float GetWeakPointPoints() const { return m_fWeakPointPoints; }
    uint32_t GetFlags() const { return m_uFlags; }
    bool IsDisabled() const { return (m_uFlags & FLAG_DISABLED) != 0; }

    static Tavik_Hashed_List<KX_ServerEntity_DecapLauncher> s_xList;

protected:
    // The head's horizontal facing (x and z of its forward axis), read from the client half in this
    // process; false without a client half or a head.
    virtual bool GetHeadFacing(Tavik_Vector_3& facing) const;
    // Whether the client half in this process played its emerge event in its last frame.
    virtual bool HasEmergedThisFrame() const;

private:
    // Disables the launcher (once): the drones go, and a living launcher sends its destruction messages.
    void Disable();
    void TriggerTest();
    // A state from outside that names none of the three is taken as hidden.
    static uint32_t KnownState(uint32_t state) { return state <= STATE_LAUNCHED ? state : STATE_HIDDEN; }

    uint32_t m_uState = STATE_HIDDEN;
    uint32_t m_uTeamGuid = kNone;
    float m_fArmTimer = 0.0f;
    float m_fLaunchRange = kDefaultLaunchRange;
    float m_fWeakPointPoints = kWeakPointPoints;
    uint32_t m_uFlags = 0;
};
