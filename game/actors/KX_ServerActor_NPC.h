// Level entity type 0x8001: the server half of every AI-driven character (soldiers of both sides,
// creatures, armoured suits, the planted rifle). A server actor that owns its AI and a server weapon,
// is switched on and off by level messages, fires the level's static messages on its life events, takes
// damage by its own rules (a shotgun stagger, the air tank some enemy soldiers carry, which leaks when
// punctured and bursts), credits its death for the AI and the statistics, tells its client half which
// players may kill-move it, and keeps its level and save record (version 20).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ServerEntity_Actor.h"

class KX_AI_System;
class KX_Weapon;
class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_Dynamic_Object;
struct KX_AI_NPCTemplate;
struct KX_Msg_Damage;
struct Tavik_Message;

class KX_ServerActor_NPC : public KX_ServerEntity_Actor {
public:
    static constexpr uint16_t kClassification = 0x8001;
    static constexpr uint32_t kChunkVersion = 20;
    static constexpr uint32_t kNumStaticMessages = 6;
    static constexpr uint16_t kNoStaticMessage = 0xFFFF;
    // The record's fixed words: version, template, flags, the two counts with padding, weapon type, six
    // static message ids.
    static constexpr uint32_t kChunkFixedBytes = 44;

    // NPC flags.
    static constexpr uint32_t NPC_FLAG_ACTIVE = 0x80000000u;
    // Carried in the record only.
    static constexpr uint32_t NPC_FLAG_RECORD_ONLY = 0x40000000u;
    // Set by message 0x808B, cleared by a respawn: the soldier's grenade check reads it.
    static constexpr uint32_t NPC_FLAG_STICKY_GRENADE_ATTACHED = 0x20000000u;
    static constexpr uint32_t NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS = 0x10000000u;

    // The record's flag word.
    static constexpr uint32_t RECORD_FLAG_ACTIVE = 1u << 30;
    static constexpr uint32_t RECORD_FLAG_RECORD_ONLY = 1u << 29;
    static constexpr uint32_t RECORD_FLAG_STICKY_GRENADE = 1u << 28;
    static constexpr uint32_t RECORD_FLAG_FALL_DIRECTION = 1u << 27;
    static constexpr uint32_t RECORD_FLAG_DAMAGE_ONLY_FROM_PLAYERS = 1u << 26;

    // Static messages by slot.
    enum STATIC_MESSAGE : uint32_t {
        STATIC_MESSAGE_ACTIVATE = 0,
        STATIC_MESSAGE_DEACTIVATE = 1,
        STATIC_MESSAGE_DEATH = 2,
        STATIC_MESSAGE_SPOTTED_PLAYER = 3,
        STATIC_MESSAGE_RESPAWN = 4,
        STATIC_MESSAGE_RECORD_ONLY = 5,
    };

    // Messages.
    static constexpr uint16_t kMessageDestroy = 2;
    static constexpr uint16_t kMessageActivate = 3;
    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageCreateRequest = 87;
    static constexpr uint16_t kMessageStickyGrenade = 0x808B;

    // Damage sources with rules of their own.
    static constexpr uint32_t kWeaponShotgun = 6;
    static constexpr uint32_t kWeaponSniperRifle = 4;
    static constexpr uint32_t kWeaponTeamKill1 = 27;
    static constexpr uint32_t kWeaponTeamKill2 = 28;
    static constexpr uint32_t kWeaponMicroMine = 0x50;
    static constexpr uint32_t kWeaponGrenadeExplosion = 0x52;
    static constexpr uint32_t kWeaponSalvageKill = 84;
    static constexpr uint32_t kWeaponAirTank = 85;
    static constexpr uint32_t kWeaponScript = 91;

    // Animation requests.
    static constexpr uint32_t kAnimFlagCrouching = 0;
    static constexpr uint32_t kAnimFlagStagger = 29;

    static constexpr float kStaggerTime = 0.75f;
    static constexpr float kAirTankLeakMinimum = 2.0f;
    static constexpr float kAirTankLeakRange = 2.0f;
    static constexpr float kAirTankBlastRadius = 4.0f;
    static constexpr float kAirTankBackBlastDamage = 130.0f;
    static constexpr uint32_t kAirTankBurstEffect = 0x365A14CE;
    // The hit-part name of the tank attachment ("airtank").
    static constexpr uint32_t kAirTankPartHash = 0xC4E5F934;
    static constexpr int32_t kAirTankBone = 4;
    static constexpr float kGrenadeSoundRange = 40.0f;
    static constexpr uint32_t kExplosionSoundForAI = 1331;
    static constexpr float kFootstepSoundRange = 15.0f;
    static constexpr uint32_t kFootstepSoundForAI = 1004;
    static constexpr int32_t kHintRestrictedArmour = 105;
    static constexpr int32_t kCharTypeArmourForHint = 25;

    // Makes its AI, its rifle (weapon 1) and joins s_xList.
    explicit KX_ServerActor_NPC(uint32_t uGuid);
    ~KX_ServerActor_NPC() override;

    // ---- Level and save record, version 20 ----
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Any version but 20 reads only its version word. False (reader in error) when the record is short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // The level's record: the rest of the entity's chunk read as above; false puts the stream in error.
    bool InitialiseFromChunkBuffer(Tavik_Chunk_Stream& data);

    // ---- Set-up ----
    // Does nothing: the level record and the template set the NPC up.
    virtual void Initialise() {}
    // Null does nothing.
    void InitialiseFromTemplate(const KX_AI_NPCTemplate* npcTemplate);
    // Where a spawned NPC was put into the level: kept with it from its spawning on.
    void SetSpawnPosition(const Tavik_Vector_3& position) { m_xSpawnPosition = position; }
    const Tavik_Vector_3& GetSpawnPosition() const { return m_xSpawnPosition; }
    void SetCharType(int32_t charType) override;
    // Gives it a body (kept alive by the caller); its AI's movement moves it.
    void SetDynamicObject(Tavik_Dynamic_Object* dynamicObject);

    // ---- The actor's operations ----
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    void MakeClientUpdateMessage() override;
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    // Final, as is the position below: walks over every NPC (the line-of-fire check) read them inline.
    bool IsActive() const override final { return (m_uNPCFlags & NPC_FLAG_ACTIVE) != 0; }
    Tavik_Vector_3 GetPosition() const override final { return Tavik_ServerEntity_PhysicalObject::GetPosition(); }
    bool IsPaused() const override;
    Tavik_Vector_3 GetRagdollFallDirection() const override { return m_xRagdollFallDirection; }
    void Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation) override;
    void CreateMovementNoiseForAI() override;
    bool ShouldDisableDynamicsOnDeath() const override;
    void SetHitAnimFlags(int32_t bone, const Tavik_Vector_3& direction, uint32_t weapon) override;
    // Armour does not burn to death.
    bool ShouldDieFromFire() const override;

    // ---- Services for the AI and the level ----
    void SendStatusUpdateMessage(int32_t status);
    void SendSpottedPlayerStaticMessages();
    void SendAITriggeredStaticMessages(int32_t index);
    void SetHealthToInitialValue() { SetHealth(GetRespawnHealth()); }
    bool RotateToDirection(const Tavik_Vector_3& direction, bool immediately);
    // Bursts the tank: kills the NPC first unless it is already dying, then the blast (which spares the
    // NPC only when it was dying), the AI's noise and the igniter's statistic.
    void ExplodeAirTank(uint32_t igniter, bool dying);
    // Hands the AI the health each life starts with.
    void PassMaxHealthToAI();

    // A line of a speech category, counted for the AI's conversations.
    void Speak(uint32_t category) {
        m_uLastSpeechCategory = category;
        ++m_uSpeechCount;
        KX_ServerEntity_Actor::Speak(category);
    }
    // A plain sound by id (a shout), remembered as the last one made.
    void MakeSound(uint32_t soundId) {
        m_uLastSoundId = soundId;
        KX_ServerEntity_Actor::MakeSound(soundId);
    }
    uint32_t GetLastSoundId() const { return m_uLastSoundId; }
    uint32_t GetLastSpeechCategory() const { return m_uLastSpeechCategory; }
    uint32_t GetSpeechCount() const { return m_uSpeechCount; }

    KX_AI_System* GetAISystem() const { return m_pxAISystem; }
    KX_Weapon* GetWeapon() const { return GetCurrentWeapon(); }
    uint32_t GetNPCFlags() const { return m_uNPCFlags; }
    void SetNPCFlag(uint32_t flag, bool set) { m_uNPCFlags = set ? (m_uNPCFlags | flag) : (m_uNPCFlags & ~flag); }
    uint32_t GetTemplateHash() const { return m_uTemplateHash; }
    void SetTemplateHash(uint32_t hash) { m_uTemplateHash = hash; }
    float GetFireTimeRemaining() const { return m_fBurnTimeLeft; }
    void SetFireTimeRemaining(float seconds) { m_fBurnTimeLeft = seconds; }
    float GetAirTankLeakTimer() const { return m_fAirTankLeakTimer; }
    void SetAirTankLeakTimer(float seconds) { m_fAirTankLeakTimer = seconds; }
    uint32_t GetAirTankIgniter() const { return m_uAirTankIgniter; }
    // Whether the tank burst since the last respawn: a corpse's tank bursts once only.
    bool HasAirTankBurst() const { return m_bAirTankBurst; }
    float GetStaggerTimer() const { return m_fStaggerTimer; }
    void SetRagdollFallDirection(const Tavik_Vector_3& direction) { m_xRagdollFallDirection = direction; }
    uint16_t GetStaticMessage(uint32_t slot) const {
        return slot < kNumStaticMessages ? m_ausStaticMessages[slot] : kNoStaticMessage;
    }
    void SetStaticMessage(uint32_t slot, uint16_t id) {
        if (slot < kNumStaticMessages) {
            m_ausStaticMessages[slot] = id;
        }
    }
    uint32_t GetAITriggeredCount() const { return m_ucAITriggeredCount; }
    uint16_t GetAITriggeredMessage(uint32_t index) const {
        return index < m_ucAITriggeredCount && m_pusAITriggered != nullptr ? m_pusAITriggered[index] : kNoStaticMessage;
    }
    // Replaces the list (at most 255 ids); false, leaving none, when memory fails.
    bool SetAITriggeredMessages(const uint16_t* ids, uint32_t count);

    // A live NPC by GUID; null for 999, a destroyed NPC or one being removed.
    static KX_ServerActor_NPC* FindEntity(uint32_t guid) { return s_xList.FindObject(guid); }
    static Tavik_Hashed_List<KX_ServerActor_NPC> s_xList;

private:
    void SendStaticMessage(uint32_t slot) const;
    // The air-tank death as a damage message, credited to the igniter.
    void MakeAirTankDeath(uint32_t igniter, KX_Msg_Damage& death) const;
    // The blast, its noise for the AI; excluded is spared.
    void AirTankBlast(const Tavik_Vector_3& point, uint32_t igniter, uint32_t excluded) const;
    void HandleRemoteAirTankExplosion(const Tavik_Message& message);
    void HandleRespawnRequest(const Tavik_Message& message);
    void ReplaceWeapon(uint32_t weaponId);
    void ApplyCharTypeToBody();
    bool IsAirTankSkin() const;

    KX_AI_System* m_pxAISystem = nullptr;
    uint32_t m_uTemplateHash = 0;
    uint32_t m_uNPCFlags = NPC_FLAG_ACTIVE;
    Tavik_Vector_3 m_xRagdollFallDirection;
    uint16_t m_ausStaticMessages[kNumStaticMessages] = {kNoStaticMessage, kNoStaticMessage, kNoStaticMessage,
                                                       kNoStaticMessage, kNoStaticMessage, kNoStaticMessage};
    uint16_t* m_pusAITriggered = nullptr;
    uint8_t m_ucAITriggeredCount = 0;
    float m_fAirTankLeakTimer = 0.0f;
    uint32_t m_uAirTankIgniter = kGuidNone;
    bool m_bAirTankBurst = false;
    float m_fStaggerTimer = 0.0f;
    uint32_t m_uLastSpeechCategory = 0;
    uint32_t m_uSpeechCount = 0;
    uint32_t m_uLastSoundId = 0;
    Tavik_Vector_3 m_xSpawnPosition{0.0f, 0.0f, 0.0f};
};
