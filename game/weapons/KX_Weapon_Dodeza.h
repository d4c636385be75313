// The player's rifle: one weapon with a normal (automatic) and a sniper mode (weapon ids 3 and 4), each
// keeping its own clip, with statistics by mode and upgrade level (feature 0 the scope, feature 1 the rifle
// chip). It carries at most one underslung weapon and a barrel attachment (the silencer), fitted and
// taken off in its own states 7 and 8, and holds state 11 while the Vizaz launcher below it locks on.
// Its reserve is the owner's inventory; its sniper shot passes through bodies.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/physics/Tavik_Penetration.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Underslung.h"

class KX_Actor_Attachment_System;
class KX_ClientEntity_Actor;
class Tavik_Animation;

class KX_Weapon_Dodeza : public KX_Weapon, public KX_Upgradeable_Object {
public:
    enum WEAPON_MODES : uint32_t {
        MODE_NORMAL = 0,
        MODE_SNIPER = 1,
        NUM_MODES = 2,
    };
    using MODE = WEAPON_MODES;
    enum BARREL_ATTACHMENT : uint32_t {
        BARREL_NONE = 0,
        BARREL_SILENCER = 1,
    };
    // The rifle's states past the base's seven.
    static constexpr uint32_t STATE_LOADING_ATTACHMENT = 7;
    static constexpr uint32_t STATE_UNLOADING_ATTACHMENT = 8;
    static constexpr uint32_t STATE_PLANTING = 9;
    static constexpr uint32_t STATE_UNPLANTING = 10;
    static constexpr uint32_t STATE_VIZAZ_AIMING = 11;
    static constexpr uint32_t NUM_RIFLE_STATES = 12;
    // What an attachment request holds when none is pending (-1 as an unsigned word); 0 asks for removal.
    static constexpr uint32_t kNoRequest = 0xFFFFFFFFu;
    static constexpr uint32_t kNumLevels = 5;
    static constexpr uint32_t kNumZoomLevels = 5;
    static constexpr uint32_t kNumGyroLevels = 5;
    static constexpr uint32_t kNumUpgradeFeatures = 2;
    static constexpr uint32_t FEATURE_SNIPER = 0;
    static constexpr uint32_t FEATURE_NORMAL = 1;
    static constexpr uint32_t kSkin = 0xB6678FDFu;
    // The rifle's clips before upgrades, by mode.
    static constexpr uint32_t kDefaultClipSize = 30;
    static constexpr uint32_t kDefaultSniperClipSize = 6;
    static constexpr uint32_t kTankBone = 0xC4E5F934u;
    static constexpr uint32_t kBarrelAttachmentModel = 0xACC75FA6u;
    static constexpr uint32_t kBarrelRestAnim = 0x0677C362u;
    static constexpr uint32_t kSilencerSkin = 0x1AA39FF1u;
    static constexpr uint32_t kSilencerPose = 0x06752C74u;
    static constexpr uint32_t kBarrelMarker = 0xC0AA4661u;
    // Fitting (state 7) and removing (state 8) the silencer: the rifle's, the owner's layer, the barrel's
    // and the backpack's animations.
    static constexpr uint32_t kFitSilencerRifleAnim = 0xA465DC14u;
    static constexpr uint32_t kRemoveSilencerRifleAnim = 0x569062A5u;
    static constexpr uint32_t kFitSilencerOwnerState = 9;
    static constexpr uint32_t kRemoveSilencerOwnerState = 10;
    static constexpr uint32_t kRemoveSilencerBarrelAnim = 0xAAAAB645u;
    static constexpr uint32_t kFitSilencerBackpackAnim = 0xF4D85347u;
    static constexpr uint32_t kRemoveSilencerBackpackAnim = 0x0F0DBA92u;
    static constexpr float kChangeBlend = 0.2f;
    static constexpr int32_t kChangeLayerMode = 0x22;
    static constexpr uint32_t kSaveVersion = 2;
    static constexpr uint32_t kSavedClipCount = 2;
    static constexpr uint16_t kMessageChipEvent = 0x8063;
    static constexpr uint32_t kChipEventSilencer = 0;
    static constexpr uint32_t kChipEventEmpty = 1;
    static constexpr uint32_t kSoundLockBeep = 1362;
    static constexpr uint32_t kSoundLockTone = 1363;
    static constexpr uint32_t kSoundAimEnd = 1704;
    // The rifle's parts on its owner's skeleton (client rifles) and the frame flags that time them.
    static constexpr uint32_t kMagazineAttachment = 0x6077B7F4u;
    static constexpr uint32_t kMagazineSkin = 0x05D8497Bu;
    static constexpr uint32_t kMagazineMarker = 0x0001A553u;
    static constexpr uint32_t kMagazineHandMarker = 0x031E85D7u;
    static constexpr uint32_t kSpareMagazineAttachment = 0x9B6E4CE1u;
    static constexpr uint32_t kSpareMagazineMarker = 0xACF7CF9Fu;
    static constexpr uint32_t kChipAttachment = 0xB8EBD0ACu;
    static constexpr uint32_t kChipSkin = 0x86748937u;
    static constexpr uint32_t kStandAttachment = 0xCC6A0CBAu;
    static constexpr uint32_t kStandMarker = 0xCC9870F0u;
    static constexpr uint32_t kStowedAttachment = 0x9E59A412u;
    static constexpr uint32_t kReloadBackpackAnim = 0x3E29B3DEu;
    static constexpr uint32_t kFlagMagazine = 0x20;
    static constexpr uint32_t kFlagStow = 0x100;
    static constexpr uint32_t kFlagUnstow = 0x800;
    // Bits of the plant request word.
    static constexpr uint32_t kRequestPlant = 0x80000000u;
    static constexpr uint32_t kRequestUnplant = 0x40000000u;

    // The sniper shot passes through bodies: a hit on a bone stops the shot, anything else a third of it.
    class SniperBulletPenetration : public Tavik_Penetration {
    public:
        float GetStoppingPower(int16_t material) const override;
        float GetStoppingPower(const Tavik_LOS_OutputData& output, uint16_t classification) const override;
    };
    static const SniperBulletPenetration s_xSniperBulletPenetration;
    static constexpr uint32_t kMaxSniperHits = 8;

    static const uint32_t s_auClipSize[NUM_MODES][kNumLevels];
    static const KX_DamageBlock s_axDamage[NUM_MODES][kNumLevels];
    static const KX_DamageBlock s_axSilencedDamage[NUM_MODES][kNumLevels];
    static const float s_afRange[NUM_MODES];
    static const float s_afReloadTime[NUM_MODES];
    static const float s_afRateOfFire[NUM_MODES];
    static const float s_afMaxRecoil[NUM_MODES];
    static const float s_afRecoilIncreasePerRound[NUM_MODES];
    static const float s_afRecoilCoolOffRate[NUM_MODES];
    static const uint32_t s_auBurstFireRounds[NUM_MODES];
    static const float s_afBurstFireDelay[NUM_MODES];
    static const float s_fIdealCombatRange;
    static const float s_fMaxCombatRange;
    static const float s_fNPCBurstPause;
    static const float s_afZoomLevels[kNumZoomLevels];
    static const float s_afGyroDurations[kNumGyroLevels];
    static const float s_afGyroCooldownDurations[kNumGyroLevels];
    static const StateSoundData s_axNormalSounds[NUM_RIFLE_STATES];
    static const StateSoundData s_axSilencedSounds[NUM_RIFLE_STATES];
    static const StateSoundData s_axSniperSounds[NUM_RIFLE_STATES];
    static const uint32_t s_auDodezaAnims[NUM_RIFLE_STATES];

    KX_Weapon_Dodeza(uint32_t ownerGuid, uint32_t mode = MODE_NORMAL);
    ~KX_Weapon_Dodeza() override;

    // ---- Modes and clips ----
    // Keeps the old mode's clip, loads the new mode's, and returns the state machine to Idle.
    void SetMode(uint32_t mode);
    uint32_t GetMode() const { return m_uMode; }
    uint32_t GetClipInMode(uint32_t mode) const { return m_auClip[mode & 1u]; }
    // 3 in normal mode, 4 in sniper mode.
    uint32_t GetType() const override;
    // The current mode's clip at this rifle's own level.
    uint32_t GetClipSize() const override;
    // A clip of the mode for the rifle of that player, at the level the override list holds.
    static uint32_t GetClipSize(uint32_t mode, uint32_t playerGuid);
    // The highest index into s_afZoomLevels at this rifle's scope level (2, 3 or 4).
    uint32_t GetMaxZoomLevel() const;
    // The same for the scope level the override list holds for a player.
    static uint32_t GetMaxZoomLevelForPlayer(uint32_t playerGuid);

    // ---- Statistics by mode and level ----
    float GetRange() const override { return s_afRange[m_uMode]; }
    float GetRateOfFire() const override { return s_afRateOfFire[m_uMode]; }
    float GetReloadTime() const override { return s_afReloadTime[m_uMode]; }
    float GetMaxRecoil() const override { return s_afMaxRecoil[m_uMode]; }
    float GetRecoilIncreasePerRound() const override { return s_afRecoilIncreasePerRound[m_uMode]; }
    float GetRecoilCoolOffRate() const override { return s_afRecoilCoolOffRate[m_uMode]; }
    uint32_t GetBurstFireRounds() const override { return s_auBurstFireRounds[m_uMode]; }
    float GetBurstFireDelay() const override { return s_afBurstFireDelay[m_uMode]; }
    float GetIdealCombatRange() const override { return s_fIdealCombatRange; }
    float GetMaxCombatRange() const override { return s_fMaxCombatRange; }
    // An NPC's burst: 2 to 5 rounds, drawn from the shared generator.
    int32_t GetNPCBurstLength() const override;
    float GetNPCBurstPause() const override { return s_fNPCBurstPause; }
    const KX_DamageBlock* GetDamage() const override;
    float GetGunshotSoundForAIRange() const override;
    uint32_t GetSkinHash() const override { return kSkin; }
    // The owner's pose: 0 with the rifle lowered, 1 (the alternative) raised to aim, in either mode.
    uint32_t GetAnimState(bool alternative) const override { return alternative ? 1u : 0u; }
    bool IsSilenced() const override { return m_uBarrelAttachment == BARREL_SILENCER; }
    bool UseAutoReload() const override { return true; }
    float GetInaccuracy() const override { return m_fInaccuracy; }
    virtual void SetInaccuracy(float inaccuracy) { m_fInaccuracy = inaccuracy; }
    float GetMaxInaccuracy() const override;
    bool CanGetHeadshot() const override;
    bool CanGetTankshot() const override { return CanGetHeadshot(); }
    bool CanReload() const override;
    bool CanAbortReload() const override;
    void GetTracerFireParams(float distance, uint32_t& beamTemplate, float& speed, float& streak) const override;
    void GetRecoilCameraParams(float& amplitude, float& frequency, float& duration, bool reduced) const override;
    int32_t GetRecoilRumbleTemplate() const override;
    // The state sound table in use: silenced with the silencer, else the mode's.
    const StateSoundData* GetActiveSoundTable() const;

    // ---- Ammunition ----
    // The mode's item in the owner's inventory: endless (kNoInventoryAmmo) for a rifle that is neither the
    // local player's nor the server's, and in normal mode for a multiplayer character with ability 3.
    uint32_t GetAmmoInInventory() const override;
    void SetAmmoInInventory(uint32_t rounds) override;

    // ---- Frame and requests ----
    void Update() override;
    void Render() override;
    void Reset() override;
    void ResetToIdle() override;
    void DoReload() override;
    bool HandleMessage(const Tavik_Message* message) override;
    bool RequestSecondaryFire() override;
    bool RequestReload() override;
    void RequestAbortReload() override;
    void SetDisabled(bool on) override;
    void SetDisableFiring(bool on) override;
    void SetDisableTimer(float seconds) override;
    void SetDisableFiringTimer(float seconds) override;

    // ---- Attachments ----
    // Builds the underslung weapon of a type (5, 6, 7 or 9; null for any other) with this rifle as parent
    // and fills its clip from the reserve.
    KX_Weapon_Underslung* CreateUnderslungWeapon(uint32_t type, uint32_t ownerGuid, bool client);
    // Replaces the underslung weapon (0 removes it). True when one was made.
    bool AttachUnderslungWeapon(uint32_t type);
    KX_Weapon_Underslung* GetUnderslungWeapon() const { return m_pxUnderslung; }
    uint32_t GetUnderslungWeaponType() const;
    void AttachSilencer();
    uint32_t GetBarrelAttachment() const { return m_uBarrelAttachment; }
    // The pending requests: kNoRequest for none, 0 to take the attachment off, else what to fit.
    virtual uint32_t GetRequestedBarrelAttach() const { return m_uRequestedBarrelAttach; }
    virtual uint32_t GetRequestedUnderslung() const { return m_uRequestedUnderslung; }
    void SetRequestedUnderslung(uint32_t weaponId) { m_uRequestedUnderslung = weaponId; }
    void SetRequestedBarrelAttach(uint32_t kind) { m_uRequestedBarrelAttach = kind; }
    bool IsVizazLockedOn() const;
    float GetVizazLockOnPercent() const;
    // The Vizaz lock time: 2.5 s, 1.5 s from the launcher's level 2.
    float GetVizazLockTime() const;
    float GetVizazLockTimer() const { return m_fVizazLockTimer; }
    void SetVizazLockTimer(float seconds) { m_fVizazLockTimer = seconds; }
    float GetVizazBeepTimer() const { return m_fVizazBeepTimer; }

    // The placement volume asks for these; they wait until a rifle-chip volume is in use.
    void RequestPlant() { m_uRequests |= kRequestPlant; }
    void RequestUnplant() { m_uRequests |= kRequestUnplant; }
    uint32_t GetRequests() const { return m_uRequests; }
    void ClearRequests() { m_uRequests = 0; }

    // ---- Auto-aim (with the rifle chip, or in a multiplayer game) ----
    // Scores every suitable point of the current list by its distance and its offset from the aim
    // position, pays for rays only on an improvement, keeps a held target, sets the inaccuracy and runs
    // the Vizaz lock countdown; a locked Vizaz target is only checked, and dropped when lost.
    void UpdateAutoAim() override;
    // The Vizaz list or the grenade launcher's while that underslung weapon is selected in normal mode.
    Tavik_Hashed_List<KX_ClientEntity_HittableObject>& GetCurrentAutoAimTargetList() const override;
    // Not while the Vizaz aims, nor with the grenade launcher or the beam rifle selected below it.
    bool UseOverridableAutoAim() const override;
    // The underslung weapon the local player has selected (0: the rifle itself, or none fitted).
    uint32_t GetSelectedUnderslungType() const;
    // The search's range by mode and selected underslung weapon. An overload, not the override: the
    // rifle's own search needs a minimum beside the maximum; the base's single range still serves the
    // base search, which an unupgraded rifle in a story game runs.
    using KX_Weapon::GetAutoAimRange;
    void GetAutoAimRange(float& minimum, float& maximum) const;
    // The score of a point d away and e from the aim position (screen units) for a maximum range and a
    // rectangle of half-diagonal D; the base score is 30, 15 for a new decapitator.
    static float ScoreAutoAimPoint(float baseScore, float distance, float maximum, float offset, float halfDiagonal);

    static const float s_afAutoAimRectangle[4];
    static const float s_afMouseAutoAimRectangle[4];
    static const float s_afSniperAutoAimRectangle[4];
    static const float fAUTOAIM_MAX_2D_DIST;
    static const float fSNIPER_AUTOAIM_MAX_2D_DIST;
    // Debug switch (off): print each scored point's entity and its score terms over the entity.
    static bool g_bRenderAutoAimInfo;

    // ---- The rifle's parts (client rifles with an owner's body) ----
    // The rifle, then its spare magazine (hidden), chip (shown while installed), magazine, barrel,
    // underslung model and plant stand (hidden).
    void SetupAttachment() override;
    void HideAttachment(bool hide) override;
    void RemoveAttachment() override;
    // Shows the copy of the rifle on the owner's back, in the rifle's skin.
    void SetupStowedAttachment();
    // The old magazine has dropped in this reload: it can no longer be aborted.
    bool HasMagazineDropped() const { return m_bMagazineDropped; }

    // ---- Save block: the weapon's part, version 2 of the rifle's words, the underslung weapon's own
    // block, then the upgrade levels ----
    uint32_t GetChunkBufferSize() const override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const override;
    bool InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) override;
    // The rifle reads its upgrade block itself, behind its own words.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& /*reader*/) override { return true; }

    // ---- State machine and shots ----
    bool EnterState(uint32_t state) override;
    void ExitCurrentState() override;
    uint32_t UpdateCurrentState() override;
    bool FireRound() override;
    void GetRoundTrajectory(Tavik_Vector_3& direction) override;
    Tavik_Message* ProcessHit(uint32_t identifier, const Tavik_Vector_3& hitPoint, const Tavik_LOS_InputData& input,
                              const Tavik_LOS_OutputData& output, bool tracer) override;
    bool HandleHitMessage(const Tavik_Message* message) override;
    bool HandleActorUpdateMsg(const Tavik_Message* message) override;
    bool HandlePlayerCommandMsg(const Tavik_Message* message) override;
    void UpdateSound() override;

protected:
    // The sniper shot's penetrating cast: up to eight hits sorted by distance, copied out; -1 when a kept
    // hit is missing.
    // The frame flags the owner's animations and its backpack's crossed in the last frame.
    virtual uint32_t GetOwnerAnimFlags() const;
    // The old magazine falls from the owner's "mag" marker as a piece of debris.
    virtual void DropOldMagazine();
    virtual int32_t CastSniperShot(const Tavik_LOS_InputData& input, Tavik_LOS_OutputData (&hits)[kMaxSniperHits]);

    uint32_t UpdateState_Idle() override;
    uint32_t UpdateState_Firing() override;
    uint32_t UpdateState_Reloading() override;
    uint32_t UpdateState_OutOfAmmo() override;
    bool EnterState_Firing() override;
    virtual bool EnterState_LoadingAttachment();
    virtual bool EnterState_UnloadingAttachment();
    virtual bool EnterState_VizazAiming();
    virtual void ExitState_LoadingAttachment();
    virtual void ExitState_UnloadingAttachment();
    virtual void ExitState_VizazAiming();
    virtual uint32_t UpdateState_LoadingAttachment();
    virtual uint32_t UpdateState_UnloadingAttachment();
    virtual uint32_t UpdateState_VizazAiming();
    // Planting and picking up: each ends with the owner's primary animation.
    virtual uint32_t UpdateState_Planting();
    virtual uint32_t UpdateState_Unplanting();
    virtual void ExitState_Planting();
    virtual void ExitState_Unplanting();
    void UpdateAnimation() override;

private:
    // The planting state a pending request leads to for the local player's rifle at a rifle-chip volume;
    // 0 while none can be honoured.
    uint32_t GetPlantRequestState() const;
    bool HasOwnerPrimaryAnimFinished(bool& hasOwner) const;
    void UpdatePlantingAnimation();
    bool FireSniperRound();
    // The lock's keep-or-drop test for a locked Vizaz target.
    void CheckVizazLock(const Tavik_Vector_3& playerPosition);
    // Switches mode without the state reset's side effects on the attachments (shared by SetMode and the
    // two message handlers).
    void SwitchMode(uint32_t mode);
    void ClearRifleRequests();
    void DropUnderslungWeapon();
    // A client rifle shows the dropped underslung weapon falling away from its place below the barrel.
    void CreateUnderslungEphemeron() const;
    void ReturnUnderslungClip();
    void DestroyUnderslungWeapon();
    void SetupBarrelAttachment();
    // The barrel change's animations on rifle, owner, barrel and backpack, started once.
    void UpdateBarrelChangeAnimation(KX_ClientEntity_Actor& owner, KX_Actor_Attachment_System& attachments);
    // The silencer's model posed as fitted; null without a silencer or its skin.
    Tavik_Animation* MakeBarrelModel() const;
    // A model of the skin on its looping rest animation; null when the skin is not loaded.
    static Tavik_Animation* MakeRestingModel(uint32_t skin);
    // Hangs the part at the marker of the stowed rifle (or of a part of it); false when it could not.
    static bool LinkStowedPart(Tavik_Animation* parent, Tavik_Animation* part, uint32_t marker);
    bool IsVizazWithRounds() const;
    bool IsAttachmentChangeRefused(uint32_t ownerState) const;
    uint32_t GetAttachmentOwnerState(bool loading) const;
    void SendChipEvent(uint32_t event) const;
    // Sets or clears the server player's underslung-fire status bit.
    void SetServerUnderslungFire(bool on) const;

    uint32_t m_uMode = MODE_NORMAL;
    uint32_t m_auClip[NUM_MODES] = {};
    uint32_t m_uBarrelAttachment = BARREL_NONE;
    KX_Weapon_Underslung* m_pxUnderslung = nullptr;
    uint32_t m_uRequestedBarrelAttach = kNoRequest;
    uint32_t m_uRequestedUnderslung = kNoRequest;
    float m_fInaccuracy = 0.0f;
    float m_fVizazLockTimer = 0.0f;
    float m_fVizazBeepTimer = 0.0f;
    uint32_t m_uRequests = 0;
    bool m_bMagazineDropped = false;

    void UpdateReloadAnimation();
};
