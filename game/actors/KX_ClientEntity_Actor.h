// The client half of every actor (soldiers, creatures, armoured suits, turrets and vehicle drivers): it
// shows on this machine the actor that the server runs. It owns the skinned animation and its table,
// the body orientation it is drawn with, the client weapon, the attachments and the sound set, answers
// line-of-sight tests against the character box and the posed skeleton, and files itself in the lists
// that the HUD, the weapons and the kill moves walk. Species classes override its virtual operations.
//
// The client factory makes one from the actor create message, either through the class's Create or by
// constructing it and calling Initialise with the message's fields.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ClientEntity_Actor.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_AnimFlag.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"

class KX_Actor_Attachment_System;
class KX_Animation_Posable;
struct KX_Msg_Actor_Death;
class KX_ClientActor_Sounds;
class KX_Weapon;
class Tavik_Cutscene;
class Tavik_AnimTable;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
struct Tavik_Message;

class KX_ClientEntity_Actor : public KX_ClientEntity_UsableObject, public Tavik_ClientEntity_Actor {
public:
    // Effects of a bullet wound: on the gear, into the body and out of it; how far through the body an
    // exit wound is looked for, how far behind it blood still reaches, and the blood decal's kind.
    static constexpr uint32_t kEffectGearHit = 0x13AB2B5Eu;
    static constexpr uint32_t kEffectEntryWound = 0xCE5EB549u;
    static constexpr uint32_t kEffectExitWound = 0x6A30A1E7u;
    static constexpr float kExitWoundSearch = 2.5f;
    static constexpr float kBloodReach = 1.5f;
    static constexpr uint32_t kBloodDecal = 1;
    static constexpr uint32_t kCheatNoBlood = 7;
    // The hologram's looping hum and its crackles.
    static constexpr uint32_t kSoundHum = 1904;
    static constexpr uint32_t kSoundFirstCrackle = 1905;
    static constexpr uint32_t kNumCrackles = 3;

    // The actors the client factory makes stand for NPC actors unless their class names another type.
    static constexpr uint16_t kClassification = 0x8001;

    // Actor flags: client-side state bits.
    static constexpr uint32_t kFlagDead = 0x80000000u;
    static constexpr uint32_t kFlagActive = 0x40000000u;
    static constexpr uint32_t kFlagPaused = 0x20000000u;
    // The primary animation plays at a speed scaled by the body's speed.
    static constexpr uint32_t kFlagScaleAnimBySpeed = 0x10000000u;
    // May be kill-moved by the player of score index 0 or 4 and above, 1, 2 and 3.
    static constexpr uint32_t kFlagKillMovableBy0 = 0x08000000u;
    static constexpr uint32_t kFlagKillMovableBy1 = 0x04000000u;
    static constexpr uint32_t kFlagKillMovableBy2 = 0x02000000u;
    static constexpr uint32_t kFlagKillMovableBy3 = 0x01000000u;
    // Filed in the weapons' auto-aim list and the local player's kill-move target list.
    static constexpr uint32_t kFlagInTargetLists = 0x00800000u;
    // Killed by damage source 84: the body yields a salvage bonus.
    static constexpr uint32_t kFlagKilledBySalvageSource = 0x00400000u;
    static constexpr uint32_t kInitialFlags = kFlagActive | kFlagScaleAnimBySpeed | kFlagInTargetLists;

    // The animation number a user of the actor plays.
    static constexpr uint32_t kUseAnim = 0x83;
    // The character box the actor is tested and placed with.
    static constexpr int32_t kCharacterBox = 0;
    // How far a skeleton line-of-sight test widens the box in x and z, on each side.
    static constexpr float kLOSBoxWidening = 0.6f;
    // Render flags the actor adds: the camera targets this actor; the physical object's flag 0x80.
    static constexpr uint32_t kRenderCameraTarget = 0x01000000u;
    static constexpr uint32_t kRenderPhysicalFlag = 0x20000000u;
    // The pose taken once by Initialise.
    static constexpr uint32_t kRenderInitialPose = 0x02000000u;
    // Anim flag 50 turns the weapon's ready states into their aiming twins.
    static constexpr uint32_t kAnimFlagWeaponAim = 50;
    static constexpr uint32_t kSecondarySlots = 4;
    static constexpr float kClientDynamicsLift = 0.01f;

    // Body types of the kill moves; 2 and 4 name bodies no skin has.
    enum BodyType : uint32_t {
        BODY_TYPE_NONE = 0,
        BODY_TYPE_ATHLETIC_MALE = 1,
        BODY_TYPE_ATHLETIC_FEMALE = 2,
        BODY_TYPE_NORMAL_MALE = 3,
        BODY_TYPE_NORMAL_FEMALE = 4,
        BODY_TYPE_TOLVO_SKIRMER = 5,
        BODY_TYPE_COUNT = 6,
    };
    static const char* const szBODYTYPE_NAMES[BODY_TYPE_COUNT];

    struct SecondarySlot {
        int32_t iHandle = -1;
        uint32_t uLayer = 0;
    };

    // Invisible until an update says the actor is active; at the origin; filed in its registry, the update
    // list, the radar list and the target lists.
    KX_ClientEntity_Actor();
    // Leaves the lists, ends the dialogue, frees the sound set, attachments, weapon and animation.
    ~KX_ClientEntity_Actor() override;
    KX_ClientEntity_Actor(const KX_ClientEntity_Actor&) = delete;
    KX_ClientEntity_Actor& operator=(const KX_ClientEntity_Actor&) = delete;

    // ---- Life cycle and frame -------------------------------------------------------------------------
    // Skin, body orientation from the yaw, teleport, health, sound set and one pose at the position.
    virtual void Initialise(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin);
    void Update() override;
    // Destroy, the actor update (0x8043), respawn, death, speech and an NPC's status; weapon messages
    // to the weapon; the rest to the physical object. A take-focus object is offered each one first.
    bool HandleMessage(const Tavik_Message* message) override;
    // Cutscene traversal callback: finishes a kill move whose attacker or victim has the GUID that
    // `user` points at. Always goes on to the next cutscene.
    static bool KillMoveDeathCallback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    // Damage sources whose kills make no death sound; the first also marks the body for the salvage
    // bonus and lets its kill move play on.
    static constexpr uint32_t kDamageSourceSalvage = 84;
    static constexpr uint32_t kDamageSourceSilent = 90;
    // The rifle in sniper mode: its kills are made loud enough for the sniper to hear.
    static constexpr uint32_t kWeaponSniperRifle = 4;
    // A loss of health at least this large plays a hurt sound at once; smaller ones wait for the timer.
    static constexpr float kLargeHealthLoss = 1.5f;
    // A sniper should hear what he hits at least this loud.
    static constexpr float kSniperHearingVolume = 0.5f;
    float GetHurtSoundTimer() const { return m_fHurtSoundTimer; }
    uint32_t GetFireEffect() const { return m_uFireEffect; }
    // Hidden (when the class says so), silent, weaponless and out of the target lists; then the
    // physical object's death.
    void MakeDead() override;

    // ---- Drawing and line of sight --------------------------------------------------------------------
    void Render() override;
    void RenderShadow() override;
    virtual void RenderLate();
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    // The character box, offset by the current position when `world`.
    virtual void GetBB(Tavik_Bounding_Box& box, bool world) const;
    int32_t GetStatus() const override { return static_cast<int32_t>(m_uStatus); }

    // ---- Skin, pose and animation state ---------------------------------------------------------------
    virtual void SetSkin(uint32_t skin);
    Tavik_Vector_3 GetCurrentPosition() const override;
    void TeleportTo(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) override;
    // Animation mode bits handed to the engine's player.
    static constexpr int32_t kAnimModeLoop = 0x1;
    static constexpr int32_t kAnimModeReverse = 0x4;
    static constexpr int32_t kAnimModeBlend = 0x80;
    // Bits that only mean something while blending; a tween of 0 clears them.
    static constexpr int32_t kAnimModeTweenOnly = 0x2 | 0x80 | 0x100;
    // An animation-table cell that does not exist (0 is a cell with no clip).
    static constexpr uint32_t kAnimEntryNone = 3507;
    static constexpr float kAnimBlendTime = 0.2f;

    // The clip hash of (state, primary number, layer) in the skin's table; layer 0 is the primary clip.
    // kAnimEntryNone without a table or for a cell outside it.
    uint32_t Entry(uint32_t state, uint32_t primary, uint32_t layer) const;
    // Plays `anim` (a table number, or a clip hash when `direct`) as the primary animation. False, and
    // nothing changes, when there is no such clip.
    virtual bool SetPrimaryAnim(uint32_t anim, int32_t mode, float tween, float startTime, bool resetOrientation,
                                bool direct);
    virtual bool SetPrimaryAnim(uint32_t anim, bool looped, float tween, float startTime, bool resetOrientation = false,
                                bool reverse = false, bool direct = false);
    // Blends over 0.2 s when `blend`.
    virtual bool SetPrimaryAnim(uint32_t anim, bool looped, bool blend, float startTime, bool resetOrientation = false,
                                bool reverse = false, bool direct = false);
    virtual bool PlayPrimaryAnimToPos(uint32_t anim, float startTime, float endTime);
    // Whether the table has the cell: a primary number in the current state, or a layer of the current
    // primary animation.
    bool IsAnimApplicableInCurrentState(uint32_t anim, bool secondary) const;
    // Whether the table has the cell in any state (a layer: under any primary animation), so that waiting
    // for the current state or primary animation to change can ever make it applicable.
    bool IsAnimApplicableInAnyState(uint32_t anim, bool secondary) const;

    // Secondary layers: up to four slots tracked by layer number; a fifth plays untracked. A new clip for a
    // layer whose slot still plays another takes a slot of its own, and removing by layer takes the first.
    // The handle, -1 when refused, 0 when the cell has no clip.
    virtual int32_t AddSecondaryAnim(uint32_t layer, int32_t mode, float weight);
    int32_t AddSecondaryAnim(uint32_t layer, float weight, bool looped, bool modeBit2, bool modeBit20);
    virtual bool RemoveSecondaryAnim(uint32_t layer, bool letFinish);
    void RemoveAllSecondaryAnims();
    bool IsSecondaryPlaying(uint32_t layer) const;
    int32_t GetSecondaryAnimHandle(uint32_t layer) const;
    const SecondarySlot& GetSecondarySlot(uint32_t slot) const { return m_axSecondary[slot]; }

    // Body orientation: blended toward a target over a time; 0 snaps.
    virtual void ResetAnimOrientation(const Tavik_Matrix_3x3& target, float time);
    void UpdateAnimOrientation();
    // Turns `current` toward `target` for one frame: four times faster while the body moves.
    void InterpolateOrientation(Tavik_Matrix_3x3& current, const Tavik_Matrix_3x3& target) const;
    const Tavik_Quat& GetTargetOrientation() const { return m_xTargetOrientation; }
    float GetOrientationBlendTime() const { return m_fOrientationBlendTime; }
    // Euler helpers: an orientation's yaw alone, and the angles of a matrix.
    static Tavik_Matrix_3x3 YawOnly(const Tavik_Matrix_3x3& orientation);
    static Tavik_Euler_3 ToEuler(const Tavik_Matrix_3x3& orientation);
    static Tavik_Matrix_3x3 FromEuler(const Tavik_Euler_3& angles);
    // Shortest-arc slerp, linear when the two are almost equal. t is clamped to [0, 1]: a blend whose
    // step overshoots (a long frame) lands on its target instead of passing it.
    static Tavik_Quat Slerp(const Tavik_Quat& from, Tavik_Quat to, float t);
    // True while a kill move with this actor as attacker or victim plays.
    bool IsTakingPartInKillMove() const;

    // Frame flags of the animations and the anim flags into the sound set.
    void PlaySoundsForAnimFlags(int32_t flags, int16_t material, bool onFloor);

    virtual bool IsPlayingRestAnim() const { return m_uPrimaryAnim == 0; }
    virtual bool IsInAimingAnimState() const;
    virtual int32_t GetClientSideDynamicsBBIndex() const { return kCharacterBox; }
    virtual bool UseClientSideDynamics() const { return false; }
    // Changes the state keeping the primary animation's place in its cycle.
    virtual void ChangeAnimState(uint32_t state);
    virtual void ResetAllAnimState();
    virtual bool ShouldMakeMovementNoise() const { return false; }
    virtual bool IsInContactWithFloor() const { return true; }
    virtual void AllocateAnimation();
    virtual bool ShouldBeInvisibleWhenDead() const { return true; }
    // The base blends the body orientation.
    virtual void UpdateAnimation();
    // Species call it after changing state or primary animation: layers follow to the new cells.
    virtual void UpdateSecondaryAnimStatus();
    virtual void UpdateAnimFlagSounds();

    // ---- Weapon ----------------------------------------------------------------------------------------
    // 0 destroys the weapon; another id makes the weapon or replaces a different one.
    virtual void SetCurrentWeapon(uint32_t weaponId);
    // The weapon's state (0 without one); under anim flag 50 state 1 reads 3, and 2 and 5 read 4.
    virtual uint32_t GetWeaponState(bool current) const;
    virtual uint32_t GetWeaponMarkerID() const;
    virtual void UpdateWeaponPosAndOri();

    // ---- Use, kill moves and markers --------------------------------------------------------------------
    // A dead enemy is used to scavenge the salvage it carried; the player's kill moves ask whether they
    // may finish the actor and where it stands; weapons and effects ask for marker positions.
    // Usable while there is salvage on the body and the actor is active.
    virtual bool ActivateUsable() const;
    virtual Tavik_Vector_3 GetUseVolumeCentrePos() const { return GetCurrentPosition(); }
    // The scavenging box around the use-volume centre.
    virtual void SetUseVolumeExtents();
    // Story games only, on a dead body with salvage, and for a local player only once the Dazidi is fitted.
    bool CanUse(uint32_t userGuid) const override;
    // Hands the local player the body's salvage (spread by a tenth) and sends the use to the server.
    uint32_t Use(uint32_t userGuid) override;
    // At most 1.5 from the body towards the user.
    void GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) override;
    // Facing the body from the user.
    float GetUseOrientation(uint32_t userGuid) override;
    // -1 while a live hostile actor stands within 30 of the body, else 1.
    int32_t GetUsePriority(uint32_t userGuid) const override;
    // The server's permission bit for the player's score index, for the kill-movable character types.
    bool CanBeKillMovedBy(uint32_t playerScoreIndex) const override;
    // The current position and the body orientation reduced to its heading.
    void GetKillMovePositionAndOrientation(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const override;
    bool IsCurrentlySuitableForMelee(uint32_t /*attackerGuid*/) const override { return true; }
    // A marker in world space, on the attachment's model when attachmentId names one (0 for the actor's own
    // skeleton). False with the current position and body orientation when the marker is not found or
    // the attachment is hidden; a null pointer is not written.
    virtual bool GetMarkerPositionAndOrientation(uint32_t markerHash, Tavik_Vector_3* position,
                                                 Tavik_Matrix_3x3* orientation, uint32_t attachmentId);
    // The muzzle marker; the head while operating a take-focus object; 0.9 above the feet without one.
    virtual void GetWeaponMuzzlePosition(Tavik_Vector_3& out);
    static bool IsKillMovableCharacterType(uint32_t characterType);
    // The actor-flag bit that lets the player of the score index kill-move the actor.
    static uint32_t GetKillMovePermissionFlag(uint32_t playerScoreIndex);

    // ---- Sounds and effects -----------------------------------------------------------------------------
    virtual void SetupSound();
    // Unless `keep`, stops the burning effect and forgets it.
    virtual void ResetSFX(bool keep);
    // Stops the burning effect (its flames die out by themselves) and forgets it; nothing without one.
    // An update that says the actor burns no more calls this, not ResetSFX, whose species overrides
    // reset effects of their own or leave the fire alone.
    void StopFireEffect();
    void UpdateClientSounds();
    // The client body of actors that collide on the client: box, velocity, on while alive and active.
    void UpdateClientSideDynamics();

    // ---- Class-wide ------------------------------------------------------------------------------------
    static BodyType GetBodyType(uint32_t skinHash);
    // Null for skins of no named body.
    static const char* GetBodyTypeNameForSkin(uint32_t skinHash);
    static void StopAllClientActorSounds();
    // True while a cutscene holds the camera or a kill move with this actor in it plays.
    bool ShouldBeInvisibleDueToCutscene() const;
    // The skin this console loads for the one asked for (the identity here).
    static uint32_t Platform_GetSkinToUse(uint32_t skin);

    // ---- Accessors -------------------------------------------------------------------------------------
    uint32_t GetActorFlags() const { return m_uActorFlags; }
    bool TestActorFlag(uint32_t flag) const { return (m_uActorFlags & flag) != 0; }
    void SetActorFlag(uint32_t flag, bool set);
    bool IsActorDead() const { return TestActorFlag(kFlagDead); }
    bool IsActive() const { return TestActorFlag(kFlagActive); }
    // Hidden for any reason: not yet active, dead, or by the physical object or a cutscene.
    bool IsInvisible() const { return GetInvisibleFlags() != 0; }
    uint32_t GetCharacterType() const { return m_uCharacterType; }
    uint32_t GetSkinInUse() const { return m_uSkinInUse; }
    uint32_t GetRequestedSkin() const { return m_uRequestedSkin; }
    uint32_t GetAnimState() const { return m_uAnimState; }
    uint32_t GetPrimaryAnim() const { return m_uPrimaryAnim; }
    KX_AnimFlag& GetAnimFlags() { return m_xAnimFlags; }
    const KX_AnimFlag& GetPreviousAnimFlags() const { return m_xPreviousAnimFlags; }
    KX_Animation_Posable* GetPosableAnimation() const { return m_pxAnimation; }
    // An actor's body, skeleton and markers are its posable animation; the physical object's shape
    // instance stays empty on an actor, so the shape's animation is always null. Asking an actor for that
    // does not compile: code that means the body says GetPosableAnimation().
    Tavik_Animation* GetAnimation() const = delete;
    Tavik_AnimTable* GetAnimTable() const { return m_pxAnimTable; }
    KX_Weapon* GetWeapon() const { return m_pxWeapon; }
    KX_Actor_Attachment_System* GetAttachments() const { return m_pxAttachments; }
    KX_ClientActor_Sounds* GetSounds() const { return m_pxSounds; }
    const Tavik_Matrix_3x3& GetBodyOrientation() const { return m_xBodyOrientation; }
    uint32_t GetTakeFocusObject() const { return m_uTakeFocusObject; }
    void SetTakeFocusObject(uint32_t guid) { m_uTakeFocusObject = guid; }
    uint32_t GetSalvage() const { return m_uSalvage; }
    void SetSalvage(uint32_t salvage) { m_uSalvage = salvage; }
    int32_t GetDialogueHandle() const { return m_iDialogueHandle; }

    // What the actor was made from: the factory's fields as the create message gave them. The skin
    // texture is drawn: it goes to the actor's animation now and to any animation made later.
    void SetSkinTexture(int32_t textureIndex);
    void SetPaused(bool paused) { SetActorFlag(kFlagPaused, paused); }
    bool IsPaused() const { return TestActorFlag(kFlagPaused); }
    const Tavik_Vector_3& GetInitialPosition() const { return m_xInitialPosition; }
    float GetInitialYaw() const { return m_fInitialYaw; }
    float GetInitialHealth() const { return m_fInitialHealth; }
    uint32_t GetSkin() const { return m_uRequestedSkin; }
    int32_t GetSkinTexture() const { return m_iSkinTexture; }
    bool IsInitialised() const { return m_bInitialised; }
    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    // Every live client actor, 32 buckets by GUID.
    static Tavik_Hashed_List<KX_ClientEntity_Actor> s_xList;
    // The last answer of ShouldBeInvisibleDueToCutscene, shared by all actors.
    static bool s_bShouldBeInvisible;

protected:
    explicit KX_ClientEntity_Actor(uint16_t classification);

    // A species' SetupSound installs its own set while none is held; the actor owns and deletes it.
    void SetSounds(KX_ClientActor_Sounds* sounds) { m_pxSounds = sounds; }

    // The Create of the classes made from the create message's fields: construct, Initialise, and give
    // the skin texture. Null when memory runs out.
    template <class T>
    static T* CreateFromFields(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                               int32_t textureIndex) {
        T* const actor = new (std::nothrow) T();
        if (actor != nullptr) {
            actor->Initialise(position, yaw, health, skin);
            actor->SetSkinTexture(textureIndex);
        }
        return actor;
    }

    // The Create of the classes made from the create message's data: construct and keep the data.
    // Null when memory runs out.
    template <class T>
    static T* CreateFromData(const uint8_t* data, uint32_t size) {
        T* const actor = new (std::nothrow) T();
        if (actor != nullptr) {
            actor->KeepCreationData(data, size);
        }
        return actor;
    }

    void KeepCreationData(const uint8_t* data, uint32_t size) { m_xCreationData.Keep(data, size); }
    // Leaves the weapons' and the kill moves' target lists.
    void LeaveTargetLists();
    // Ends the dialogue line playing for the actor.
    void EndDialogue();
    // Salvage goes into the Dazidi: false for a local player who has not fitted it yet.
    static bool CanCarrySalvage(uint32_t userGuid);
    // Sets the use position at most 1.5 from the centre towards the user.
    void PlaceUsePositionTowards(const Tavik_Vector_3& centre, const KX_ClientEntity_Actor& user);

    // A bullet wound: on the gear when the answer names an attachment (output's sub-part), otherwise an
    // entry wound, the exit wound found by probing back through this body alone, and blood on a wall
    // close behind it. A probe that misses the body gives no exit (and no blood) unless
    // `exitAtEntryOnMiss`, which puts the exit wound at the entry.
    void MakeBulletWounds(const Tavik_Vector_3& hitPosition, const Tavik_Vector_3& direction,
                          const Tavik_LOS_OutputData& output, bool exitAtEntryOnMiss);
    // Hands the message to what the actor operates (a manned gun emplacement) first; true when that
    // took it.
    bool OfferToFocusObject(const Tavik_Message* message);
    // The hologram's looping hum at the position (started while `soundHandle` holds none, else moved
    // there) and, on a frame the holographic skin flickers, one of its crackles when `crackle`.
    static void UpdateHologramHum(int32_t& soundHandle, const Tavik_Vector_3& position, bool crackle);
    // Where the wounds and blood go; tests watch them here.
    virtual void MakeWoundEffect(uint32_t effect, const Tavik_Vector_3& position, const Tavik_Vector_3& direction,
                                 const Tavik_Vector_3& normal);
    virtual void AddBloodDecal(const Tavik_Vector_3& position, const Tavik_Vector_3& normal);
    // After an applied update: a hurt sound for a loss of health, large ones at once, small ones no
    // more often than the timer allows.
    void UpdateHurtSoundsFromMessage();
    // The message handlers behind HandleMessage.
    void HandleClientUpdate(const Tavik_Message* message);
    void HandleRespawn(const Tavik_Message* message);
    void HandleDeath(const Tavik_Message* message);
    // The armour suits' death: the health goes with the message's time and, for a record, the death sound
    // plays unless a kill move did it; neither a kill move is ended nor the salvage bonus marked, which only
    // the soldiers' bodies give. The caller clears the anim flags and marks the body dead in its own order.
    void PlayArmourDeathSound(const KX_Msg_Actor_Death& death);
    void HandleSpeech(const Tavik_Message* message);
    // The outer radius at which the listener hears a sound at the actor at least half as loud: the
    // given one when he already does, a larger one otherwise.
    float RadiusHeardAtHalfVolume(float outerRadius, float innerRadius) const;

    float m_fLastUpdateTime = 0.0f;
    uint32_t m_uCharacterType = 0;
    uint32_t m_uSkinInUse = 0;
    uint32_t m_uRequestedSkin = 0;
    float m_fPreviousHealth = 0.0f;
    KX_Weapon* m_pxWeapon = nullptr;
    uint32_t m_uStatus = 0;
    KX_Actor_Attachment_System* m_pxAttachments = nullptr;
    uint32_t m_uAnimState = 0;
    uint32_t m_uPrimaryAnim = 0;
    KX_Animation_Posable* m_pxAnimation = nullptr;
    Tavik_AnimTable* m_pxAnimTable = nullptr;
    SecondarySlot m_axSecondary[kSecondarySlots];
    KX_AnimFlag m_xAnimFlags;
    KX_AnimFlag m_xPreviousAnimFlags;
    Tavik_Matrix_3x3 m_xBodyOrientation;
    Tavik_Quat m_xTargetOrientation;
    float m_fOrientationBlendTime = 0.0f;
    uint32_t m_uTakeFocusObject = kGuidNone;
    uint32_t m_uActorFlags = kInitialFlags;
    KX_ClientActor_Sounds* m_pxSounds = nullptr;
    int32_t m_iDialogueHandle = -1;
    float m_fHurtSoundTimer = 0.0f;
    // The burning effect's handle while the record says the actor burns; 0 for none.
    uint32_t m_uFireEffect = 0;
    // The use volume in the actor's frame, centred on GetUseVolumeCentrePos while usable.
    Tavik_Bounding_Box m_xUseVolumeExtents;
    uint32_t m_uSalvage = 0;

private:
    // Removes the slot's clip (at once, or left to finish) and frees the slot.
    void FreeSecondarySlot(SecondarySlot& slot, bool letFinish);
    // Whether no earlier slot holds the same layer.
    bool IsFirstSlotOfItsLayer(const SecondarySlot& slot) const;

    Tavik_Vector_3 m_xInitialPosition{0.0f, 0.0f, 0.0f};
    float m_fInitialYaw = 0.0f;
    float m_fInitialHealth = 0.0f;
    int32_t m_iSkinTexture = -1;
    bool m_bInitialised = false;
    Tavik_EntityCreationData m_xCreationData;
};
