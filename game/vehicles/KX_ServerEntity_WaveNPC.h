// A wave NPC's server half: a cheap scripted enemy of an enemy wave. Its cutscene actor moves it along its
// track and changes its animations; the entity keeps its health, takes damage, decides how it dies (hit
// reaction, ragdoll or death animation), fires its kind's gun when the cutscene allows it and tells its
// client halves what to show. Each kind of wave NPC is a class of its own on this one. Never saved.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorHierarchy.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/vehicles/KX_WAVENPC_TYPE.h"

class KX_ServerCutscene_Actor_WaveNPC;
class KX_Weapon;
class Tavik_Cutscene;
class Tavik_Cutscene_Actor;
struct KX_Msg_Damage;
struct KX_Msg_WaveNPC_ClientUpdateStandard;
struct Tavik_Message;

class KX_ServerEntity_WaveNPC : public Tavik_ServerEntity_ServerCutsceneActorHierarchy,
                                public KX_ServerEntity_HittableObject {
public:
    enum State : uint32_t { STATE_DEFAULT = 0, STATE_HIT = 1, STATE_RAGDOLL = 2, STATE_DEAD = 3 };

    // The entity flags word, sent to the clients in every update.
    static constexpr uint32_t FLAG_ROOT_MOTION = 0x1;
    static constexpr uint32_t FLAG_NOT_DAMAGEABLE = 0x10000;
    static constexpr uint32_t FLAG_IGNORES_DAMAGE = 0x20000;
    static constexpr uint32_t FLAG_CARRIED = 0x40000;
    // The client tests hits against a large box.
    static constexpr uint32_t FLAG_LARGE = 0x80000;

    static constexpr float kHitTime = 1.0f;
    static constexpr float kRagdollTime = 5.5f;
    static constexpr float kUnknownDeathAnimationTime = 10.0f;
    // A death animation is not restarted within this many cutscene seconds of the last start.
    static constexpr float kDeathAnimationRepeatTime = 0.25f;
    static constexpr float kExplosiveImpulse = 3.0f;
    static constexpr float kDefaultMissileLeadTime = 3.0f;

    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageDamage = 0x804C;
    static constexpr uint16_t kMessageWeaponHit = 0x8049;
    static constexpr uint16_t kMessageTracerFire = 0x804B;
    static constexpr uint16_t kMessageArmourPlateOff = 0x801E;

    // The entity of a kind (0-8 but 4) for its actor; null for a kind without an entity or when memory runs
    // out. The actor then sets its health.
    static KX_ServerEntity_WaveNPC* Create(uint32_t kind, KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                           int32_t animationIndex, uint32_t animationMode, float animationStart,
                                           uint32_t guid);
    // The kind's name as the log shows it ("SandR", "Zovadaz soldier", ...).
    static const char16_t* GetKindName(int32_t kind);

    KX_ServerEntity_WaveNPC(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex, int32_t animationIndex,
                            uint32_t animationMode, float animationStart, uint32_t guid);
    ~KX_ServerEntity_WaveNPC() override;

    void MakeClientUpdateMessage() override;
    const KX_DamageBlock* GetResistance() const override { return nullptr; }
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
    void SetAsDestroyed() override;

    virtual void EnableFiring(bool enable) { m_bFiringEnabled = enable; }
    virtual void ShootToMiss(bool miss) { m_bShootToMiss = miss; }
    virtual void ProcessDamageMessage(const KX_Msg_Damage& damage);
    virtual void StateDefault() {}
    virtual void StateDead();
    virtual void FillTavikMembers(KX_Msg_WaveNPC_ClientUpdateStandard& update);
    virtual void FillWaveNPCMembers(KX_Msg_WaveNPC_ClientUpdateStandard& update);
    virtual void OnDeath(const KX_Msg_Damage& damage);
    virtual bool ShouldRagdoll() const;
    virtual void SetRagdollInitialImpulse(Tavik_Vector_3& out, const Tavik_Vector_3& in) const { out = in; }

    bool IsDead() const { return m_uState == STATE_DEAD; }
    bool IsDamageable() const;
    bool ShouldAnimChange() const { return m_uState != STATE_RAGDOLL && m_uState != STATE_DEAD; }
    // The actor goes (or lets go) first: the entity no longer tells it anything.
    void NotifyActorDestroyed(KX_ServerCutscene_Actor_WaveNPC* actor);

    // Where the NPC is drawn: its client half's position (root motion included), else its actor's, else
    // where it was last seen.
    Tavik_Vector_3 GetPosition() const;
    // Along its track at the track's speed; false without an actor, track or cutscene.
    bool GetActorVelocity(Tavik_Vector_3& out) const;

    int32_t GetKind() const { return m_iKind; }
    const char16_t* GetKindName() const { return GetKindName(m_iKind); }
    uint32_t GetState() const { return m_uState; }
    float GetStateTimer() const { return m_fStateTimer; }
    float GetHealth() const { return m_fHealth; }
    float GetMaxHealth() const { return m_fMaxHealth; }
    void SetHealth(float health) { m_fHealth = health; }
    void SetMaxHealth(float health) { m_fMaxHealth = health; }
    uint32_t GetEntityFlags() const { return GetFlags(); }
    uint32_t GetSkinHash() const { return m_uSkinHash; }
    bool IsFiringEnabled() const { return m_bFiringEnabled; }
    bool IsShootingToMiss() const { return m_bShootToMiss; }
    float GetMissileLeadTime() const { return m_fMissileLeadTime; }
    void SetMissileLeadTime(float seconds) { m_fMissileLeadTime = seconds; }
    KX_ServerCutscene_Actor_WaveNPC* GetWaveActor() const { return m_pxWaveActor; }
    KX_Weapon* GetServerWeapon() const { return m_pxServerWeapon; }

    // The live wave NPC of a GUID (not a destroyed one), or null.
    static KX_ServerEntity_WaveNPC* FindWaveNPC(uint32_t guid) { return s_xWaveNPCList.FindObject(guid); }

    static Tavik_Hashed_List<KX_ServerEntity_WaveNPC> s_xWaveNPCList;

    // The player the soldiers aim at: the local player of GUID 1000 on this console, and its aim point;
    // false when there is none.
    static bool FindPlayerTarget(uint32_t& guid, Tavik_Vector_3& aimPoint);
    // What the train shooters aim at: in the train's own cutscene ("train"), its "engine" actor (the train
    // actor without one) where its track puts it the given seconds ahead; in another cutscene the train
    // actor, led the same way only with leadAlways, else where it stands. False without the train, its
    // actor or its cutscene.
    static bool GetTrainTarget(float secondsAhead, bool leadAlways, Tavik_Vector_3& target);
    // Draws of the shared generator: r in [0, 1), an integer below n, a unit direction by rejection.
    static float DrawUniform();
    static uint32_t DrawBelow(uint32_t count);
    static Tavik_Vector_3 DrawDirection();
    // A spherical step from one orientation towards another, t not clamped.
    static Tavik_Matrix_3x3 TurnTowards(const Tavik_Matrix_3x3& from, const Tavik_Matrix_3x3& to, float t);
    // An orientation whose forward (third column) is the direction.
    static Tavik_Matrix_3x3 FacingDirection(const Tavik_Vector_3& direction);

protected:
    // The kind's gun: made for the owner's GUID in AI mode; the entity owns it.
    void CreateServerWeapon(uint32_t weaponId);
    // A soldier kind's set-up: its kind number, the large hit box when asked, and its gun.
    void SetUpArmedKind(int32_t kind, bool large, uint32_t weaponId);
    // A pause between shots runs down only while the cutscene lets the NPC fire and its gun is quiet.
    void CountDownWhileGunIsQuiet(float& timer) const;
    // The player target seen from a muzzle the given height above the NPC's position; false without
    // the player.
    bool FindPlayerTargetFromBelow(float muzzleHeight, Tavik_Vector_3& muzzle, uint32_t& guid,
                                   Tavik_Vector_3& aimPoint) const;
    // The cutscene the actor plays in, found by the entity's cutscene hash; null when it has gone.
    Tavik_Cutscene* GetCutscene() const;
    // Sends one of the actor's static-message sets (damaged, death, 75, 50 or 25 %) to everyone.
    void SendActorBlock(uint32_t block) const;

    int32_t m_iKind = KX_WAVENPC_BASE;
    KX_ServerCutscene_Actor_WaveNPC* m_pxWaveActor;
    float m_fHealth = 0.0f;
    float m_fMaxHealth = 0.0f;
    uint32_t m_uState = STATE_DEFAULT;
    float m_fStateTimer = 0.0f;
    float m_fLastDeathAnimChange = -0.25f;
    float m_fMissileLeadTime = kDefaultMissileLeadTime;
    uint32_t m_uSkinHash = 0;
    bool m_bFiringEnabled = false;
    bool m_bShootToMiss = false;
    KX_Weapon* m_pxServerWeapon = nullptr;

private:
    void SetState(uint32_t state, float timer);
    void Log(const char16_t* what) const;

    Tavik_Vector_3 m_xLastPosition;
    bool m_bReportedDestroyed = false;
};
