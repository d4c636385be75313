// The authoritative half of every character and of every driven machine that behaves like one: players,
// NPCs, the hologram double and the track-following vehicles. It adds to the game's usable object and
// the engine's actor a character type, skin, resistance, respawn health, carried salvage, the current
// weapon, the animation requests for the client half, damage by hit location, the create, death,
// respawn and speech messages, thrown grenades and a movement-noise heartbeat for the AI's hearing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ServerEntity_Actor.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_AnimFlag.h"
#include "game/core/KX_DamageBlock.h"
#include "game/entities/KX_ServerEntity_UsableObject.h"

class KX_Weapon;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_Msg_Damage;
struct Tavik_Message;

class KX_ServerEntity_Actor : public virtual KX_ServerEntity_UsableObject, public virtual Tavik_ServerEntity_Actor {
public:
    static constexpr uint32_t kChunkVersion = 13;
    static constexpr uint32_t kFirstVersionWithFields = 10;
    // Seven words of its own and the engine actor's word.
    static constexpr uint32_t kChunkBytes = 32;

    static constexpr int32_t kPlayerCharType = 3;
    static constexpr float kDefaultRespawnHealth = 100.0f;
    static constexpr float kMovementNoiseInterval = 1.0f;

    // Actor flags: 31 and 30 mark a multiplayer actor and are saved; 28 is the player's command lock.
    static constexpr uint32_t ACTOR_FLAG_MULTIPLAYER = 0x80000000u;
    static constexpr uint32_t ACTOR_FLAG_MULTIPLAYER_2 = 0x40000000u;
    static constexpr uint32_t ACTOR_FLAG_COMMAND_LOCK = 0x10000000u;
    static constexpr uint32_t ACTOR_FLAGS_SAVED = ACTOR_FLAG_MULTIPLAYER | ACTOR_FLAG_MULTIPLAYER_2;

    // The dynamic object's flag that takes a dead body out of the dynamics.
    static constexpr uint16_t DYNAMIC_FLAG_IGNORE_DYNAMICS = 0x400;

    // Hit locations.
    enum HIT_LOCATION : int32_t {
        HIT_NONE = -1,
        HIT_HEAD = 0,
        HIT_NECK = 1,
        HIT_UPPER_BODY = 2,
        HIT_HIPS = 3,
        HIT_UPPER_ARM_1 = 4,
        HIT_UPPER_ARM_2 = 5,
        HIT_FOREARM_1 = 6,
        HIT_FOREARM_2 = 7,
        HIT_THIGH_1 = 8,
        HIT_LOWER_LEG_1 = 9,
        HIT_THIGH_2 = 10,
        HIT_LOWER_LEG_2 = 11,
    };

    // Hit reaction anim flags.
    static constexpr uint32_t ANIM_FLAG_HIT_UPPER_BODY = 21;
    static constexpr uint32_t ANIM_FLAG_HIT_ARM_1 = 22;
    static constexpr uint32_t ANIM_FLAG_HIT_ARM_2 = 23;
    static constexpr uint32_t ANIM_FLAG_HIT_LEG_1 = 24;
    static constexpr uint32_t ANIM_FLAG_HIT_LEG_2 = 25;
    static constexpr uint32_t ANIM_FLAG_HIT_FROM_BEHIND = 26;
    static constexpr uint32_t ANIM_FLAG_HIT_HEAD = 27;
    static constexpr uint32_t ANIM_FLAG_HIT_FROM_FRONT = 28;

    // Messages.
    static constexpr uint16_t kMessageUse = 5;
    static constexpr uint16_t kMessageWeaponHit = 0x8049;
    static constexpr uint16_t kMessageWeapon2 = 0x804A;
    static constexpr uint16_t kMessageWeapon3 = 0x804B;

    // The most derived class names the entity-server and engine physical-object parts (box index 0);
    // this sets the defaults, the multiplayer marks, box 0, and joins s_xList.
    KX_ServerEntity_Actor();
    // Destroys the weapon and leaves s_xList.
    ~KX_ServerEntity_Actor() override;

    // ---- Level and save data: version 13, six words, flags, the engine actor's word, then the game
    // physical object's record. The usable part is neither written nor read. ----
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // A version above 13 reads nothing past its version word; below 10 the actor fields are absent.
    // False (reader in error) when the record is short.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    bool HandleMessage(const Tavik_Message* message) override;
    // Cutscene freeze, movement noise, then the game physical object's update.
    void Update() override;
    // Nothing: an actor's update record differs by kind (the player's, an NPC's kill-move bits, the
    // vehicles' longer records), so each concrete class sends its own.
    void MakeClientUpdateMessage() override;
    // Sends the actor update (0x8043) with the common part filled to the client half: what a subclass
    // whose record is the common one sends from its MakeClientUpdateMessage.
    void SendActorUpdate();
    // Sends 0x8044 to the client half.
    virtual void MakeCreateMessage();
    // Scales the amount by hit location, then the physical object's handling. Null is ignored.
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    // Once only: the death message (twice for a player), the physical object's death, dynamics off,
    // the weapon reset.
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;

    virtual void SetAnimFlag(uint32_t flag);
    virtual bool CheckAnimFlag(uint32_t flag) const;
    const KX_DamageBlock* GetResistance() const override;
    virtual void SetCharType(int32_t charType);
    virtual void SetSkin(uint32_t skinHash);
    virtual bool IsActive() const { return true; }
    virtual bool IsPaused() const { return false; }
    virtual Tavik_Vector_3 GetRagdollFallDirection() const;
    // Either pointer may be null: the pose is then kept.
    virtual void Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* orientation);
    virtual float CalculateDamageByLocation(const KX_Msg_Damage* message);
    virtual bool ShouldMakeMovementNoiseForAI() const;
    virtual void CreateMovementNoiseForAI() {}
    virtual bool ShouldDisableDynamicsOnDeath() const { return true; }
    // One hit reaction flag by the location of the bone and, for hips and thighs, the shot's direction
    // against the actor's facing. The weapon is not used here.
    virtual void SetHitAnimFlags(int32_t bone, const Tavik_Vector_3& direction, uint32_t weapon);

    // Speech: a dialogue category, a scripted line (sound id) or a plain sound, through 0x806F.
    void Speak(uint32_t dialogueCategory);
    void Speak(uint32_t soundId, uint32_t parameter);
    void MakeSound(uint32_t soundId);

    // Whether actors may update this frame: no cutscene holds the camera and no kill move has this actor
    // as its victim. Kept in s_bShouldUpdate.
    bool ShouldUpdate();

    int32_t GetCharType() const { return m_iCharType; }
    uint32_t GetSkin() const { return m_uActorSkin; }
    uint32_t GetTextureHash() const { return m_uTextureHash; }
    void SetTextureHash(uint32_t hash) { m_uTextureHash = hash; }
    float GetRespawnHealth() const { return m_fRespawnHealth; }
    void SetRespawnHealth(float health) { m_fRespawnHealth = health; }
    uint32_t GetSalvage() const { return m_uSalvage; }
    void SetSalvage(uint32_t salvage) { m_uSalvage = salvage; }
    // What a kill of this actor adds to the killer's points (four times as much by a kill move).
    // Negative: the actor has no value of its own, and its kind's value by classification counts.
    float GetScoreValue() const { return m_fScoreValue; }
    void SetScoreValue(float value) { m_fScoreValue = value; }
    static constexpr float kNoScoreValue = -1.0f;
    uint32_t GetActorFlags() const { return m_uActorFlags; }
    void SetActorFlags(uint32_t flags) { m_uActorFlags = flags; }
    float GetMovementNoiseTimer() const { return m_fMovementNoiseTimer; }
    const KX_AnimFlag& GetAnimFlags() const { return m_xAnimFlags; }
    KX_AnimFlag& GetAnimFlags() { return m_xAnimFlags; }
    void SetResistance(const KX_DamageBlock& resistance) { m_xResistance = resistance; }
    KX_Weapon* GetCurrentWeapon() const { return m_pxCurrentWeapon; }
    // The actor owns the weapon from then on; a previous one is destroyed.
    void SetCurrentWeapon(KX_Weapon* weapon);

    // The hit location of a bone of a skin's skeleton (-1 outside the skin's table).
    static int32_t ConvertBoneIDToHitLocation(uint32_t skinHash, int32_t bone);
    // A live actor by GUID; null for 999 and destroyed actors.
    static KX_ServerEntity_Actor* FindEntity(uint32_t guid);

    static bool s_bShouldUpdate;
    static Tavik_Hashed_List<KX_ServerEntity_Actor> s_xList;

protected:
    int32_t m_iCharType = kPlayerCharType;
    uint32_t m_uActorSkin = 0;
    uint32_t m_uTextureHash = 0;
    KX_DamageBlock m_xResistance;
    float m_fRespawnHealth = kDefaultRespawnHealth;
    uint32_t m_uSalvage = 0;
    float m_fScoreValue = kNoScoreValue;
    float m_fMovementNoiseTimer = 0.0f;
    KX_Weapon* m_pxCurrentWeapon = nullptr;
    KX_AnimFlag m_xAnimFlags;
    uint32_t m_uActorFlags = 0;

private:
    void SendDeathMessage(const KX_Msg_Damage* message);
    void SendSpeech(uint32_t what, uint32_t mode, uint32_t parameter);
};
