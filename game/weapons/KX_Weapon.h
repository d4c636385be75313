// The base of every gun: a plain object owned by an actor, an emplacement or a vehicle and known to it
// only by the owner's GUID. It runs the seven-state machine the owners drive with one-frame requests,
// fires hitscan rounds (the copy that decides a shot traces it and reports the hit as 0x8049; the server
// half's copy turns the report into damage), and keeps the auto-aim target list. Which of those a weapon
// does is fixed by its role flags: server (a player's weapon on the server half), AI (an NPC's weapon) or
// player (the local player's client weapon); a weapon with none is a copy driven by update messages.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/core/KX_DamageBlock.h"

class KX_ClientEntity_HittableObject;
class Tavik_Animation;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
struct Tavik_Message;

class KX_Weapon {
public:
    enum STATE : uint32_t {
        STATE_IDLE = 0,
        STATE_FIRING = 1,
        STATE_RELOADING = 2,
        STATE_OUT_OF_AMMO = 3,
        STATE_DRAWING = 4,
        STATE_HOLSTERING = 5,
        STATE_HOLSTERED = 6,
        NUM_BASE_STATES = 7,
    };
    static constexpr uint32_t kStateFiring = STATE_FIRING;
    static constexpr uint32_t kGuidNone = 999;
    // What a weapon without inventory ammunition reports: compared as an unsigned count it is never 0
    // and never below a clip.
    static constexpr uint32_t kNoInventoryAmmo = 0xFFFFFFFFu;
    static constexpr uint32_t kHighestWeaponId = 30;

    // The flags, from the most significant bit down; the eleven lowest belong to derived weapons.
    static constexpr uint32_t FLAG_SERVER = 1u << 31;
    static constexpr uint32_t FLAG_AI = 1u << 30;
    static constexpr uint32_t FLAG_PLAYER = 1u << 29;
    static constexpr uint32_t FLAG_PRIMARY_FIRE = 1u << 28;
    static constexpr uint32_t FLAG_SECONDARY_FIRE = 1u << 27;
    static constexpr uint32_t FLAG_RELOAD = 1u << 26;
    static constexpr uint32_t FLAG_ROUND_FIRED = 1u << 25;
    static constexpr uint32_t FLAG_WAITING_FOR_ONE_SHOT = 1u << 24;
    static constexpr uint32_t FLAG_STATE_ANIM_STARTED = 1u << 23;
    static constexpr uint32_t FLAG_DISABLED = 1u << 22;
    static constexpr uint32_t FLAG_PRIMARY_FIRE_LAST = 1u << 21;
    static constexpr uint32_t FLAG_SECONDARY_FIRE_LAST = 1u << 20;
    static constexpr uint32_t FLAG_RELOAD_LAST = 1u << 19;
    static constexpr uint32_t FLAG_ABORT_RELOAD = 1u << 18;
    static constexpr uint32_t FLAG_DRAW = 1u << 17;
    static constexpr uint32_t FLAG_HOLSTER = 1u << 16;
    static constexpr uint32_t FLAG_EMPTY_CLICK_PLAYED = 1u << 15;
    static constexpr uint32_t FLAG_FIRING_DISABLED = 1u << 14;
    static constexpr uint32_t FLAG_ON_TARGET = 1u << 13;
    static constexpr uint32_t FLAG_RELOAD_COMPLETED = 1u << 12;
    static constexpr uint32_t FLAG_ROUND_FIRED_LAST = 1u << 11;
    static constexpr uint32_t FLAGS_ROLES = FLAG_SERVER | FLAG_AI | FLAG_PLAYER;
    static constexpr uint32_t FLAGS_DERIVED = (1u << 11) - 1u;

    static constexpr uint32_t kDefaultAttachmentID = 0xd0cdc21cu;  // "weapon"
    static constexpr uint32_t kStandardRestAnim = 0x581ff49au;     // "standard_rest_anim"
    static constexpr uint32_t kHandRightMarker = 0x6108964cu;      // "hand_right"
    static constexpr uint32_t kShieldAttachment = 0xca281f69u;     // "shield"
    static constexpr uint32_t kSaveVersion = 1;
    static constexpr uint32_t kSaveSize = 8;
    // The cheat that keeps a local player's clip from running dry.
    static constexpr int32_t kCheatEndlessClip = 3;
    // Server-actor animation flags a weapon raises.
    static constexpr uint32_t kAnimFlagReloading = 41;
    static constexpr uint32_t kAnimFlagHolstering = 65;
    static constexpr uint32_t kAnimFlagDrawing = 66;

    // One state's sound: the first of its variants (0: silent), whether it loops, its pitch as minimum +
    // range x a random fraction, and how many consecutive sound ids it has.
    struct StateSoundData {
        uint32_t m_uSoundID;
        bool m_bLooped;
        float m_fPitchMinimum;
        float m_fPitchRange;
        uint32_t m_uVariants;
    };
    // Server-actor animation flag a server or AI weapon raises while it fires.
    static constexpr uint32_t kAnimFlagFiring = 39;

    KX_Weapon() = default;
    KX_Weapon(uint32_t ownerGuid, uint32_t type);
    virtual ~KX_Weapon();
    KX_Weapon(const KX_Weapon&) = delete;
    KX_Weapon& operator=(const KX_Weapon&) = delete;

    // ---- Factory ----
    // The weapon of an id 1 to 30 (15 names none): the rifle (3 and 4) as a KX_Weapon_Dodeza, any other as
    // a weapon answering its id. Null for 0, 15, above 30, or when memory runs out.
    static KX_Weapon* CreateWeapon(uint32_t ownerGuid, uint32_t weaponId);
    // A client weapon: the player role when the owner is a live local player; the clip filled.
    static KX_Weapon* CreateClientWeapon(uint32_t weaponId, uint32_t ownerGuid);
    // A server weapon: the clip filled; the server role for a live server player, the AI role for a
    // live NPC.
    static KX_Weapon* CreateServerWeapon(uint32_t ownerGuid, uint32_t weaponId);
    // Frees a weapon that an owner held; null allowed.
    static void DestroyWeapon(KX_Weapon* weapon);
    // Whether a weapon of `type` must be replaced to hold weapon `weaponId` (3 and 4 are one rifle).
    static bool IsDifferentWeapon(uint32_t type, uint32_t weaponId);

    // The hittable objects that auto-aim (and the player's melee choice) considers. An object is
    // listed once however often it is added; removing one that is not listed does nothing.
    static void AddToTargetList(KX_ClientEntity_HittableObject* target);
    static void RemoveFromTargetList(KX_ClientEntity_HittableObject* target);
    static Tavik_Hashed_List<KX_ClientEntity_HittableObject> s_xAutoAimTargetList;
    static const KX_DamageBlock s_xMeleeDamage;

    virtual uint32_t GetType() const { return m_uType; }
    virtual uint32_t GetState() const { return m_uState; }
    void SetState(uint32_t state) { m_uState = state; }
    uint32_t GetOwnerGuid() const { return m_uOwnerGuid; }
    // A gun emplacement keeps its weapon as its own while nobody mans it.
    void SetOwnerGuid(uint32_t guid) { m_uOwnerGuid = guid; }
    uint32_t GetFlags() const { return m_uFlags; }
    bool HasFlag(uint32_t flag) const { return (m_uFlags & flag) != 0; }
    bool IsServer() const { return HasFlag(FLAG_SERVER); }
    bool IsAI() const { return HasFlag(FLAG_AI); }
    bool IsPlayer() const { return HasFlag(FLAG_PLAYER); }
    void SetServer(bool on) { SetFlag(FLAG_SERVER, on); }
    void SetAI(bool on) { SetFlag(FLAG_AI, on); }
    void SetPlayer(bool on) { SetFlag(FLAG_PLAYER, on); }

    // ---- State queries ----
    bool IsReadyToFire() const { return GetState() == STATE_IDLE; }
    bool IsFiring() const { return GetState() == kStateFiring; }
    bool IsReloading() const { return GetState() == STATE_RELOADING; }
    bool IsOutOfAmmo() const { return GetState() == STATE_OUT_OF_AMMO; }
    bool IsDrawing() const { return GetState() == STATE_DRAWING || HasFlag(FLAG_DRAW); }
    bool IsHolstering() const { return GetState() == STATE_HOLSTERING || HasFlag(FLAG_HOLSTER); }
    bool IsHolstered() const { return GetState() == STATE_HOLSTERED; }
    bool IsDisabled() const { return HasFlag(FLAG_DISABLED) || m_fDisableTimer > 0.0f; }
    bool IsFiringDisabled() const {
        return IsDisabled() || HasFlag(FLAG_FIRING_DISABLED) || m_fDisableFiringTimer > 0.0f;
    }

    // ---- Frame ----
    // Timers, recoil, auto-reload, the state machine, animation; then the one-frame requests age.
    virtual void Update();
    // The owner's render pass: the muzzle effects follow the muzzle marker (not for a weapon that is both
    // a server and an AI weapon).
    virtual void Render();
    // A level restart or the owner's respawn: Idle with every timer and request cleared; roles kept.
    virtual void Reset();
    virtual void ResetToIdle();
    // 0x8049 hit, 0x804B tracer, 0x8043 actor update, 0x8037 player commands, 0x806E wave NPC update;
    // any other message answers true and does nothing.
    virtual bool HandleMessage(const Tavik_Message* message);
    virtual void DoReload();

    // Where the weapon is held and pointed: its shots start there. Kept as given.
    virtual void SetPositionAndOrientation(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
        m_xPosition = position;
        m_xOrientation = orientation;
    }
    virtual void SetPosition(const Tavik_Vector_3& position) { m_xPosition = position; }
    // Where a weapon that lobs at a point (the Zovadaz, the mortar) lands its next round; others ignore it.
    virtual void SetTargetPosition(const Tavik_Vector_3& /*position*/) {}
    virtual void SetOrientation(const Tavik_Matrix_3x3& orientation) { m_xOrientation = orientation; }
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    const Tavik_Matrix_3x3& GetOrientation() const { return m_xOrientation; }
    const Tavik_Vector_3& GetMuzzlePosition() const { return m_xMuzzlePosition; }
    void SetMuzzlePosition(const Tavik_Vector_3& position) { m_xMuzzlePosition = position; }

    // ---- Model on the owner's skeleton (client weapons with a skin) ----
    virtual void SetupAttachment();
    virtual void RemoveAttachment();
    // Hides or shows the weapon's model on its owner's body.
    virtual void HideAttachment(bool hide);
    // Client weapons: the muzzle flash and smoke made dormant, waiting for the first round.
    virtual void SetupSFX();
    // The model hanging on the owner's skeleton; null for weapons without one (server and NPC weapons).
    // Guns that are part of a machine answer the machine's gun model instead.
    virtual Tavik_Animation* GetAnimation() const;
    virtual uint32_t GetAttachmentMarker() const;
    virtual uint32_t GetAttachmentID() const { return m_uAttachmentID; }

    // ---- Requests (one frame each); true when accepted ----
    virtual bool RequestPrimaryFire();
    virtual bool RequestSecondaryFire();
    virtual bool RequestBurstFire(uint32_t count);
    virtual bool RequestBurstFire();
    virtual bool RequestAbortBurstFire();
    virtual bool RequestReload();
    virtual bool RequestAutoReload() { return RequestReload(); }
    virtual void RequestAbortReload() { m_uFlags |= FLAG_ABORT_RELOAD; }
    // Unless holstered the weapon is put away at once; the next update draws it.
    virtual void RequestDraw();
    virtual void RequestHolster() { m_uFlags |= FLAG_HOLSTER; }

    virtual void SetAmmoInWeapon(uint32_t rounds) { m_uAmmoInWeapon = rounds; }
    virtual uint32_t GetAmmoInWeapon() const { return m_uAmmoInWeapon; }
    // Writes the owner's reserve; weapons without inventory ammunition ignore it.
    virtual void SetAmmoInInventory(uint32_t rounds);
    virtual void SetAnim(uint32_t animation, uint32_t flags, float blend);
    virtual void SetDisabled(bool on) { SetFlag(FLAG_DISABLED, on); }
    // The weapon is put away for a time: no drawing, no firing.
    virtual void SetDisableTimer(float seconds) { m_fDisableTimer = seconds; }
    virtual void SetDisableFiring(bool on) { SetFlag(FLAG_FIRING_DISABLED, on); }
    // No firing for a time.
    virtual void SetDisableFiringTimer(float seconds) { m_fDisableFiringTimer = seconds; }
    void SetRequestedState(int32_t state) { m_iRequestedState = state; }
    void ResetRequestedState() { m_iRequestedState = -1; }
    int32_t GetRequestedState() const { return m_iRequestedState; }

    // ---- Statistics (a weapon class answers its own; the plain weapon has none) ----
    // Rounds in a full clip; 0 for a weapon without clips.
    virtual uint32_t GetClipSize() const;
    // How far the weapon reaches in metres.
    virtual float GetRange() const { return 0.0f; }
    virtual float GetReloadTime() const { return 0.0f; }
    // Seconds between rounds.
    virtual float GetRateOfFire() const { return 0.0f; }
    virtual float GetMaxRecoil() const { return 0.0f; }
    virtual float GetMinRecoil() const { return IsAI() ? GetMaxRecoil() * 0.5f : 0.0f; }
    virtual float GetRecoilIncreasePerRound() const { return 0.0f; }
    virtual bool GetLoopAnim(bool /*flag*/) const { return false; }
    // Name hash of the weapon's skin (what a dropped copy of it is drawn with); 0 without one.
    virtual uint32_t GetSkinHash() const { return 0; }
    virtual uint32_t GetMuzzleSmokeEffectHash() const { return 0xe07521a4u; }
    virtual uint32_t GetMuzzleFlashEffectHash() const { return 0x284f2c70u; }
    virtual uint32_t GetMuzzleFlashMarker() const { return 0xc0aa4661u; }
    virtual float GetMuzzleFlashDisplayTime() const { return 0.1f; }
    virtual uint32_t GetMuzzleFlashEffectFlags() const { return 0x30fu; }
    // The cameras (bit n for camera n) that may show the muzzle effects: every one but those that ignore
    // the owner, so a player never sees his own flash.
    virtual uint32_t CalculatePFXVisibilityFlags() const;
    // Ejects a casing in the frame after a round; weapons that throw none leave it empty.
    virtual void CreateShellCasing() {}
    uint32_t GetMuzzleFlashEffect() const { return m_uMuzzleFlashEffect; }
    uint32_t GetMuzzleSmokeEffect() const { return m_uMuzzleSmokeEffect; }
    virtual uint32_t GetBurstFireRounds() const { return 0; }
    virtual float GetBurstFireDelay() const { return 0.0f; }
    uint32_t GetRemainingRoundsInBurst() const { return m_uRoundsLeftInBurst; }
    // The animation state the owner takes for this weapon.
    virtual uint32_t GetAnimState(bool /*alternative*/) const { return 0; }
    virtual float GetIdealCombatRange() const { return 0.0f; }
    virtual float GetMaxCombatRange() const { return 0.0f; }
    virtual int32_t GetNPCBurstLength() const { return -1; }
    virtual float GetNPCBurstPause() const { return 0.0f; }
    virtual const KX_DamageBlock* GetDamage() const { return &KX_DamageBlock::s_xZeroDamageBlock; }
    const KX_DamageBlock* GetMeleeDamage() const { return &s_xMeleeDamage; }
    virtual float GetAutoReloadMinAmmoPercent() const { return 0.95f; }
    virtual float GetAutoReloadCriticalAmmoPercent() const { return 0.25f; }
    virtual float GetRecoilCoolOffRate() const { return 0.04f; }
    virtual float GetInaccuracy() const { return 0.0f; }
    // How hot a machine gun runs, 0 to 1 (1: overheated); weapons that do not heat report 0.
    virtual float GetOverheatingLevel() const { return 0.0f; }
    virtual float GetMaxInaccuracy() const { return 0.0f; }
    // The target auto-aim has chosen; 999 for none.
    virtual uint32_t GetAutoAimTarget() const { return m_uAutoAimTarget; }
    uint32_t GetAutoAimIndex() const { return m_uAutoAimIndex; }
    // Where auto-aim points on its target: the target's auto-target point of the chosen index. False (and the
    // position untouched) when there is no target or it no longer exists.
    virtual bool GetAutoAimTargetPosition(Tavik_Vector_3& position) const;
    virtual float GetAutoAimRange() const { return 30.0f; }
    virtual float GetAutoAimRadius() const { return 0.07f; }
    // Picks the auto-aim target of the frame (a local player's weapon only; see the source).
    virtual void UpdateAutoAim();
    virtual bool UseAutoAim() const;
    virtual Tavik_Hashed_List<KX_ClientEntity_HittableObject>& GetCurrentAutoAimTargetList() const {
        return s_xAutoAimTargetList;
    }
    bool IsOnTarget() const { return HasFlag(FLAG_ON_TARGET); }
    // The camera shake of one round (amplitude, frequency, duration; none in the base) and the rumble
    // template index (-1 none).
    virtual void GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool reduced) const;
    virtual int32_t GetRecoilRumbleTemplate() const { return -1; }
    // The state's sound for client weapons with a sound table; PlaySound is true when a sound started.
    virtual void UpdateSound();
    virtual bool PlaySound(const StateSoundData& record);
    int32_t GetSoundHandle() const { return m_iSoundHandle; }
    void SetSoundTable(const StateSoundData* table) { m_pxSoundTable = table; }
    const StateSoundData* GetSoundTable() const { return m_pxSoundTable; }
    // Whether a ray that meets the auto-aim target itself may override the target's aim point.
    virtual bool UseOverridableAutoAim() const { return true; }
    virtual uint32_t GetAmmoUsagePerShot() const;
    virtual bool IsSilenced() const { return false; }
    virtual bool CanReload() const;
    virtual bool CanAbortReload() const { return true; }
    virtual bool CanGetHeadshot() const;
    virtual bool CanGetTankshot() const { return CanGetHeadshot(); }
    virtual bool UseAutoReload() const { return false; }
    virtual float GetGunshotSoundForAIRange() const { return 30.0f; }
    float GetRecoil() const { return m_fRecoil; }
    void SetRecoil(float recoil) { m_fRecoil = recoil; }
    float GetStateTimer() const { return m_fStateTimer; }
    float GetAutoReloadDelay() const { return m_fAutoReloadDelay; }

    // The owner's reserve of this weapon's ammunition: the local player's inventory count of the item
    // the weapon uses; kNoInventoryAmmo for a weapon without inventory ammunition or an owner without
    // an inventory.
    virtual uint32_t GetAmmoInInventory() const;
    // The inventory item holding the ammunition of a weapon type; -1 for none.
    static int32_t GetInventoryItemForWeapon(uint32_t type);

    // ---- Save block: version 1, then the rounds in the clip ----
    virtual uint32_t GetChunkBufferSize() const { return kSaveSize; }
    virtual bool FillInChunkBuffer(Tavik_DataWriter& writer) const;
    // Reads the version word and hands the rest to the weapon. False on a short or unknown block.
    static bool SetupFromChunkBuffer(KX_Weapon* weapon, Tavik_DataReader& reader);
    virtual bool InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader);

    // ---- State machine ----
    // False when the state is unknown or its entry refuses.
    virtual bool EnterState(uint32_t state);
    virtual void ExitCurrentState();
    virtual uint32_t UpdateCurrentState();

    // ---- Hitscan road ----
    virtual bool FireRound();
    virtual void GetRoundTrajectory(Tavik_Vector_3& direction);
    // The local hit effects; the filled hit message (not yet sent), null when the pool is empty.
    virtual Tavik_Message* ProcessHit(uint32_t identifier, const Tavik_Vector_3& hitPoint,
                                      const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                      bool tracer);
    virtual bool HandleHitMessage(const Tavik_Message* message);
    virtual bool ShouldGenerateTracer() const;
    virtual void GetTracerFireParams(float distance, uint32_t& beamTemplate, float& speed, float& streak) const;
    void MakeGunshotSoundForAI() const;
    virtual bool HandleActorUpdateMsg(const Tavik_Message* message);
    virtual bool HandleWaveNPCUpdateMsg(const Tavik_Message* message);
    virtual bool HandlePlayerCommandMsg(const Tavik_Message* message);

protected:
    void SetFlag(uint32_t flag, bool on) { m_uFlags = on ? (m_uFlags | flag) : (m_uFlags & ~flag); }
    bool OwnerIsHoloDecoyPlayer() const;
    bool HasServerActorOwner() const;
    // The clip under the endless-clip cheat: a local player's empty clip refills. True when refilled.
    bool RefillUnderCheat();
    void HandleTracerMessage(const Tavik_Message* message);
    // Draws a tracer of the game's beam template from the muzzle along the unit direction; an unknown
    // template draws nothing.
    virtual void DrawTracer(uint32_t beamTemplate, const Tavik_Vector_3& direction, float streak, float distance,
                            float speed);
    void SendMessageFromOwner(Tavik_Message* message, uint32_t destination) const;

    virtual bool EnterState_Idle();
    virtual bool EnterState_Firing();
    virtual bool EnterState_Reloading();
    virtual bool EnterState_OutOfAmmo();
    virtual bool EnterState_Drawing();
    virtual bool EnterState_Holstering();
    virtual bool EnterState_Holstered();
    virtual void ExitState_Firing();
    virtual void ExitState_Reloading();
    virtual void ExitState_OutOfAmmo();
    virtual uint32_t UpdateState_Idle();
    virtual uint32_t UpdateState_Firing();
    virtual uint32_t UpdateState_Reloading();
    virtual uint32_t UpdateState_OutOfAmmo();
    virtual uint32_t UpdateState_Drawing();
    virtual uint32_t UpdateState_Holstering();
    virtual uint32_t UpdateState_Holstered();
    virtual void UpdateAutoReload();
    virtual void UpdateAnimation();
    // The owner's secondary and the model's own animation for a state (0: none).
    uint32_t GetOwnerAnimForState(uint32_t state) const;
    uint32_t GetWeaponAnimForState(uint32_t state) const;
    // Installs a class's own tables (a null table keeps the one in place) with the number of states each covers.
    void SetAnimTables(const uint32_t* ownerAnims, uint32_t ownerStates, const uint32_t* weaponAnims,
                       uint32_t weaponStates);
    // Whether the owner's draw or holster layer and the model's animation have both run out.
    bool HasDrawOrHolsterEnded() const;
    virtual void AddRecoilFX(bool flag);
    // Server and AI weapons raise the owner's firing flag; client weapons show the flash while a round's
    // display time lasts, the smoke while firing, and eject a casing the frame after a round.
    virtual void UpdateSFX();
    // Moves the muzzle effects to the muzzle marker (on the owner, a wave NPC's animation or the weapon's
    // own model); without a marker both stop at once.
    // Guns whose muzzle is not such a marker (emplacements, suits) override it and place the effects
    // through PlaceMuzzleEffects.
    virtual void UpdateMuzzleFlashPosition();
    // Records the muzzle and moves both muzzle effects there.
    void PlaceMuzzleEffects(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);
    void DestroySound();
    // Marks both muzzle effects for deletion and forgets them.
    void DeleteMuzzleEffects();

    uint32_t m_uOwnerGuid = kGuidNone;
    uint32_t m_uType = 0;
    uint32_t m_uAutoAimTarget = kGuidNone;
    uint32_t m_uAttachmentID = kDefaultAttachmentID;
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Vector_3 m_xPosition;
    Tavik_Vector_3 m_xMuzzlePosition;
    uint32_t m_uAutoAimIndex = 0;
    uint32_t m_uState = STATE_IDLE;
    int32_t m_iRequestedState = -1;
    uint32_t m_uAmmoInWeapon = 0;
    float m_fStateTimer = 0.0f;
    float m_fFrameStartTimer = 0.0f;
    float m_fRecoil = 0.0f;
    uint32_t m_uRoundsLeftInBurst = 0;
    float m_fDisableTimer = 0.0f;
    float m_fMuzzleFlashTimer = 0.0f;
    float m_fAutoReloadDelay = 0.0f;
    float m_fDisableFiringTimer = 0.0f;
    const uint32_t* m_puOwnerAnims = nullptr;
    const uint32_t* m_puWeaponAnims = nullptr;
    // How many states each table covers; a state past the end has no animation.
    uint32_t m_uNumOwnerAnims = NUM_BASE_STATES;
    uint32_t m_uNumWeaponAnims = NUM_BASE_STATES;
    uint32_t m_uFlags = 0;
    const StateSoundData* m_pxSoundTable = nullptr;
    int32_t m_iSoundHandle = -1;
    uint32_t m_uMuzzleFlashEffect = 0;
    uint32_t m_uMuzzleSmokeEffect = 0;
};
