// A wave NPC (a scripted enemy that rides a cutscene track), client half: the client twin of an
// animated cutscene actor, made from the NPC's standard update (0x806E). It draws the NPC where the
// track puts it, plays its footsteps, hurt and death sounds, its hit reaction, its death with a fade-out
// or its ragdoll, carries the kind's gun, and answers the hit tests, auto-aim, radar and impact-effect
// questions every hittable client object answers. The server half's messages drive it; each kind of
// wave NPC is a class of its own on this one and adds its guns, aiming, flashes and sounds through the
// virtual hooks below.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/vehicles/KX_WAVENPC_TYPE.h"
#include "game/weapons/KX_WeaponID.h"

class KX_ClientActor_Sounds;
class KX_Weapon;
struct KX_Msg_WaveNPC_ClientUpdateStandard;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
struct Tavik_Message;

// The client half's states. Only messages from the server move it between them (and the ends of the
// hit and dead timers).
enum KX_ClientNPC_State : int32_t {
    KX_CLIENTNPC_STATE_DEFAULT = 0,
    KX_CLIENTNPC_STATE_HIT = 1,
    KX_CLIENTNPC_STATE_RAGDOLL = 2,
    KX_CLIENTNPC_STATE_DEAD = 3,
    KX_CLIENTNPC_STATE_FINISHED = 4,
    KX_CLIENTNPC_STATE_DEACTIVATED = 5,
};

class KX_ClientEntity_WaveNPC : public Tavik_ClientEntity_ServerCutsceneActorHierarchy,
                                public KX_ClientEntity_HittableObject {
public:
    static constexpr uint16_t kMessageDeactivate = 4;
    static constexpr uint16_t kMessageHierarchyUpdate = 96;
    static constexpr uint16_t kMessageHit = 0x804C;
    static constexpr uint16_t kMessageDead = 0x806C;
    static constexpr uint16_t kMessageRagdoll = 0x806D;
    static constexpr uint16_t kMessageUpdate = 0x806E;
    static constexpr uint16_t kMessageTracerFire = 0x804B;
    // Flags word bits: 0x10000 keeps shots from hitting the NPC; 0x80000 gives it the large hit box.
    static constexpr uint32_t kFlagNotHittable = 0x10000;
    static constexpr uint32_t kFlagLargeBox = 0x80000;
    static constexpr uint32_t kBlipColour = 0xFFFF4040u;
    static constexpr uint32_t kMuzzleMarker = 0xC0AA4661u;
    static constexpr float kHitTime = 1.0f;
    static constexpr float kDeadFadeTime = 0.75f;
    static constexpr uint8_t kSoundSlots = 3;
    static constexpr int32_t kAnimLayerCount = 4;
    static constexpr uint32_t kHandHeldGunAttachment = 0xD0CDC21Cu;
    static constexpr uint32_t kRightHandMarker = 0x6108964Cu;    // "hand_right"
    static constexpr uint32_t kStandardRestAnim = 0x581FF49Au;  // "standard_rest_anim"
    // The kind numbers (KX_WAVENPC_TYPE, carried in every update). Kind 4 has no entity on either side.
    static constexpr int32_t kKindSandR = KX_WAVENPC_SANDR;
    static constexpr int32_t kKindZovadazMan = KX_WAVENPC_ZOVADAZMAN;
    static constexpr int32_t kKindSunLegion = KX_WAVENPC_SUNLEGION;
    static constexpr int32_t kKindDuzarerRiderDismounted = KX_WAVENPC_DUZARER_RIDER_DISMOUNTED;
    static constexpr int32_t kKindNone = KX_WAVENPC_NO_ENTITY;
    static constexpr int32_t kKindFlakCannon = KX_WAVENPC_FLAK_CANNON;
    static constexpr int32_t kKindHeavyArmouredRivu = KX_WAVENPC_HEAVY_ARMOURED_RIVU;
    static constexpr int32_t kKindAttackVirud = KX_WAVENPC_ATTACK_VIRUD;
    static constexpr int32_t kKindTraitorGeneralVirud = KX_WAVENPC_TRAITOR_GENERAL_VIRUD;

    // Builds the hierarchy from the update (the skin and animation named by index in the cutscene's
    // name tables, no texture), keeps the kind and joins the four lists under the GUID the entity system
    // holds for the message (its source's). The sound set comes from SetupSound, which Create calls.
    explicit KX_ClientEntity_WaveNPC(const KX_Msg_WaveNPC_ClientUpdateStandard& update);
    // Frees the ragdoll, the sound set, the client weapon and the muzzle flash, and leaves the lists.
    ~KX_ClientEntity_WaveNPC() override;

    // The class of the update's kind, with its sound set; null without an update, for kind 4 and for
    // numbers that name no kind, or when memory runs out.
    static KX_ClientEntity_WaveNPC* Create(const KX_Msg_WaveNPC_ClientUpdateStandard* update);
    // The live client wave NPC with the GUID, or null.
    static KX_ClientEntity_WaveNPC* FindEntity(uint32_t guid);

    // ---- The engine entity's operations ----
    // The per-frame work (ClientPerFrameUpdate) runs in the render pass, then the model is drawn unless
    // the NPC has finished or a ragdoll stands in for it.
    void Render() override;
    // The hierarchy's drawing, then the client weapon's, then the muzzle flash kept at the muzzle.
    void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) override;
    // The box around the compass point first (large with flag 0x80000), then the model's bones.
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    // 0x806E (handed on to the hierarchy as 96), 4, 0x804C, 0x806C, 0x806D and 0x804B; the rest to the
    // hierarchy.
    bool HandleMessage(const Tavik_Message* message) override;
    // The hierarchy's: the track position, plus root motion with flag 0x1.
    Tavik_Vector_3 GetCurrentPosition() const override;

    // ---- The hittable object's operations ----
    // 1.0 above the origin.
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;
    uint32_t GetBlipColour() const override { return kBlipColour; }
    bool ShouldRenderBlip() const override;
    bool IsCurrentlyHittable() const override;
    bool IsCurrentlySuitableForAutoaim(uint32_t aimerGuid) const override;
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    // The kind's hit effect (GetHitEffectHashID) where the shot landed.
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;

    // ---- The hooks of the kinds ----
    // Where the gun's muzzle is in the world: the model's muzzle marker, else 3.0 above the origin with
    // the model's orientation.
    virtual void GetMuzzlePositionAndOrientation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;
    // How long before the end of the dead time the body starts to fade.
    virtual float GetDeadFadeTime() const { return kDeadFadeTime; }
    // Once a frame (from Render): sounds, weapon and state work.
    virtual void ClientPerFrameUpdate();
    // States 0 and 1, each frame: the client weapon at its attachment marker.
    virtual void UpdateWeaponAnims();
    // Enters a state with its side effects (hurt sound, death sound, weapon reset, ragdoll freed).
    virtual void ChangeStateTo(KX_ClientNPC_State state);
    // State 0, each frame: footsteps.
    virtual void StateDefault();
    // State 3, each frame: the dead timer and the fade; state 4 at its end.
    virtual void StateDead();
    // The impact effect of a hit: the human standard.
    virtual uint32_t GetHitEffectHashID(KX_WEAPON_ID weapon, int32_t hitLocation) const;
    // Makes the sound set: a plain actor sound set with three slots.
    virtual void SetupSound();

    // ---- What the kinds, the server half and the tests read ----
    int32_t GetKind() const { return m_iKind; }
    KX_ClientNPC_State GetState() const { return m_eState; }
    float GetStateTimer() const { return m_fStateTimer; }
    int32_t GetRagdollId() const { return m_iRagdollId; }
    const Tavik_Quat& GetWeaponOrientation() const { return m_xWeaponOrientation; }
    bool IsWeaponFiring() const { return m_bFiring; }
    KX_Weapon* GetClientWeapon() const { return m_pxClientWeapon; }
    KX_ClientActor_Sounds* GetSoundSet() const { return m_pxSoundSet; }
    uint32_t GetMuzzleEffect() const { return m_uMuzzleEffect; }
    int32_t GetAnimLayerHandle(int32_t index) const {
        return index >= 0 && index < kAnimLayerCount ? m_aiAnimLayerHandles[index] : -1;
    }

    // Every client wave NPC, by GUID (one bucket, so a walk sees them in one order).
    static Tavik_Hashed_List<KX_ClientEntity_WaveNPC> s_xWaveNPCClientList;

protected:
    // The shared generator's draws: a fraction in [0, 1), and a whole number below count (0 for a count
    // of 0, after the draw all the same).
    static float RandomFraction();
    static uint32_t RandomBelow(uint32_t count);
    // The soldier kinds' hand-held gun: made of the skin, at rest and hung on the right hand, whenever
    // the model does not carry it (a gun that cannot be hung is freed and tried again next frame).
    void UpdateHandHeldGun(uint32_t gunSkinHash);

    int32_t m_iKind;
    KX_ClientNPC_State m_eState = KX_CLIENTNPC_STATE_DEFAULT;
    float m_fStateTimer = 0.0f;
    int32_t m_iRagdollId = -1;
    Tavik_Quat m_xWeaponOrientation;
    bool m_bFiring = false;
    // The SandR's one-shot layers (run aim, aim left, aim right, shoot); -1 while a layer is missing.
    int32_t m_aiAnimLayerHandles[kAnimLayerCount] = {-1, -1, -1, -1};
    // Owned: made by a kind's constructor, destroyed here.
    KX_Weapon* m_pxClientWeapon = nullptr;
    uint32_t m_uMuzzleEffect = 0;
    // Owned: made by SetupSound.
    KX_ClientActor_Sounds* m_pxSoundSet = nullptr;

private:
    // Message 0x806D: a ragdoll in place of the model, or a push to the one that stands.
    void HandleRagdollMessage(const Tavik_Message& message);
    // Message 0x806E: the aim and firing flag, the pose through the hierarchy, the fire request.
    bool HandleUpdateMessage(const Tavik_Message& message);
    // Marks the ragdoll (if it still stands) destroyed and forgets it.
    void ReleaseRagdoll();
};
