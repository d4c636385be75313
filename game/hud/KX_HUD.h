// One local player's heads-up display, built and owned by the player. It owns the HUD components (radar,
// hint box, the second message box of a multiplayer game, the grenade and weapon selectors, the bio-chip
// menu and the aim arc), runs them in a fixed order every frame, keeps the fade and colours, the element
// masks, the table and automatic hints and their save data. Its own elements (reticles, scope, messages,
// speech icons, weapon box, hit directions, multiplayer info) are drawn from the steps of Update and
// Render that name them; those steps are called in place and wait for the elements.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/hud/KX_HUD_AimArc.h"
#include "game/hud/KX_HUD_System.h"

class KX_ClientActor_Player;
class KX_PlayerProfile;
class KX_HUD_HintMessageBox;
class KX_HUD_Radar;
class KX_HUD_GrenadeSelector;
class KX_HUD_WeaponSelector;
class KX_HUD_BiochipMenu;
class Tavik_DataReader;
class KX_ClientEntity_GunEmplacement;
class KX_Weapon;
struct InternalTiledTextureInfo;
struct Tavik_LOS_OutputData;
class Tavik_DataWriter;

class KX_HUD {
public:
    // Messages kept at once; a sixth drops the one closest to expiry.
    static constexpr uint32_t kMaxMessages = 5;
    // Colour of a message posted with colour 0: light grey, 0xRRGGBBAA.
    static constexpr uint32_t kDefaultMessageColour = 0xCCCCCCFFu;
    // No message lasts longer, nor more than a second longer than an older one still shown.
    static constexpr float kMaxMessageTime = 5.0f;
    // Characters kept of a message's text and of its prefix or suffix, the terminator included; longer
    // ones are cut.
    static constexpr uint32_t kMaxMessageLength = 256;
    static constexpr uint32_t kMaxAffixLength = 64;
    // The hint table: ids 0 to 107. Any other id names no hint and changes nothing.
    static constexpr int32_t kNumHints = 108;
    static constexpr uint32_t kMaxHitDirections = 4;
    // -sin 22.5 degrees: a hit within 67.5 degrees of an axis lights that axis's edge.
    static constexpr float kHitEdgeThreshold = 0.3826834f;
    static constexpr KX_HUD_TILE kHitDirectionTile = 156;
    static constexpr uint32_t kAllElementsVisible = 0x00FFFFFFu;
    static constexpr uint32_t kHintsOffElementMask = 0x0000FFFFu;
    static constexpr uint32_t kAllActions = 0xFFFFFu;
    static constexpr uint32_t kElementWeaponBox = 0x2;
    static constexpr uint32_t kElementRadar = 0x4;
    static constexpr uint32_t kMaxShownHints = 3;
    static constexpr uint32_t kNumAutomaticHints = 4;
    static constexpr float kLowPriorityHintTime = 2.0f;
    static constexpr float dbg_fLowPriorityHintFadeOutTime = 0.1f;
    static constexpr float kAutomaticHintDelay = 0.25f;
    static constexpr float dbg_fAutomaticHintDisplayTime = 0.1f;
    static constexpr float s_fDefaultFadeSpeed = 3.0f;
    static constexpr float fHIT_DIRECTION_LIFETIME = 2.0f;
    static constexpr uint32_t uPLANTDODEZA_PANEL_HASH_ID = 0xB6678FDFu;
    static constexpr uint32_t kSaveVersion = 1;
    // The seen flags are saved as 112 bytes: the 108 flags and 4 zero bytes.
    static constexpr uint32_t kSavedSeenFlags = 112;
    static constexpr uint32_t kSaveFixedSize = 128;
    // Sound of a chip-menu request refused while a chip is disabled.
    static constexpr uint32_t kSoundChipMenuRefused = 1704;
    static constexpr uint32_t kSoundDismissHint = 1701;

    // One record of the hint table.
    struct HintData {
        int32_t m_iID;
        uint32_t m_uTextID;
        uint8_t m_ucPriority;  // 1 high (modal), 0 low
        uint32_t m_uMaskShown;
        uint32_t m_uMaskAfter;
        int32_t m_iLevel;  // -1: any level
        int32_t m_iNext;   // -1: none
    };
    static const HintData g_axHintData[kNumHints];

    struct ShownHint {
        int32_t m_iHint = -1;
        float m_fTime = kLowPriorityHintTime;
        bool m_bFading = false;
    };
    struct AutomaticHint {
        const char16_t* m_pwszText = nullptr;
        float m_fTime = dbg_fAutomaticHintDisplayTime;
        bool m_bRequested = false;
    };

    struct Message {
        char16_t m_awszText[kMaxMessageLength];
        char16_t m_awszPrefix[kMaxAffixLength];
        char16_t m_awszSuffix[kMaxAffixLength];
        uint32_t m_uColour;  // 0xRRGGBBAA
        float m_fTimer;      // seconds left; the last second fades it
    };

    // A hit's horizontal direction; a free record has timer 0.
    struct HitDirection {
        float m_fX = 0.0f;
        float m_fZ = 0.0f;
        float m_fTimer = 0.0f;
    };

    // Edges of the viewing area a hit lights, in drawing order.
    enum HIT_EDGE : uint32_t { HIT_EDGE_TOP, HIT_EDGE_RIGHT, HIT_EDGE_BOTTOM, HIT_EDGE_LEFT, HIT_EDGE_COUNT };

    // The defaults Reset copies; the fade scales their alphas.
    static const Tavik_RGBA g_xOutlineColour;
    static const Tavik_RGBA g_xTextColour;
    static const Tavik_RGBA g_xForegroundColour;
    static const Tavik_RGBA g_xPotentialHealthColour;
    static const Tavik_Vector_2 g_xHintMsgBoxOrigin;
    static const uint32_t g_uMsgBoxID;
    static const uint32_t g_uHintMsgBoxID;

    // A HUD without an owner (tests) has no player to read: hints are on, nobody is dead, no chip is carried.
    explicit KX_HUD(KX_ClientActor_Player* owner = nullptr);
    virtual ~KX_HUD();
    KX_HUD(const KX_HUD&) = delete;
    KX_HUD& operator=(const KX_HUD&) = delete;

    void Update();
    void Render();
    void Reset();
    void RenderMultiplayerTimer();
    void RenderMultiplayerObjective();

    // ---- Save data (inside the owner's checkpoint record) -------------------------------------------------
    uint32_t GetChunkBufferSize() const;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) const;
    // False when the block is short, malformed or of another version; the hints and the radar are then
    // as Reset left them, and the owner skips the block rather than reading on from the wrong place.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);

    // ---- Messages ------------------------------------------------------------------------------------
    // The texts are copied (null reads as empty), so a caller may pass a text it builds on the stack. A
    // null or empty text adds nothing; colour 0 is the default. The message lasts a tenth of a second per
    // character of its text, at most 5 s and at most a second longer than any message already shown.
    void AddMessage(const char16_t* text, const char16_t* prefix, const char16_t* suffix, uint32_t colour);
    // Removes every message whose shown text (prefix, text and suffix) equals the text exactly.
    void RemoveMessage(const char16_t* text);
    uint32_t GetNumMessages() const { return m_uNumMessages; }
    // Position 0 is the oldest kept; null past the end.
    const Message* GetMessage(uint32_t position) const;
    // The message as it is printed: prefix, text and suffix, cut to kMaxMessageLength - 1 characters.
    static void FormatMessage(const Message& message, char16_t (&shown)[kMaxMessageLength]);

    // ---- Hints ---------------------------------------------------------------------------------------
    // False when the request was deferred (a blocked high-priority hint waits as the pending hint); true
    // when it was handled: shown, refused or dropped.
    bool ShowHintMessage(int32_t hint);
    void RemoveHintMessage(int32_t hint, bool force, bool noFollowOn);
    bool IsHighPriorityHintDisplayed() const { return m_iCurrentHint != -1; }
    bool HasSeenHint(int32_t hint) const;
    void SetHintSeen(int32_t hint, bool seen);
    static bool IsHintLevelSpecific(int32_t hint);
    // A localised text wanted this frame; it shows after 0.25 s of requests and goes 0.1 s after the last.
    void AddAutomaticHintMessage(const char16_t* text);
    // The hint is current, waiting or listed.
    bool IsHintShown(int32_t hint) const;
    int32_t GetCurrentHint() const { return m_iCurrentHint; }
    int32_t GetPendingHint() const { return m_iPendingHint; }
    uint32_t GetNumShownHints() const { return m_uNumShownHints; }
    const ShownHint& GetShownHint(uint32_t position) const { return m_axShownHints[position % kMaxShownHints]; }
    const AutomaticHint& GetShownAutomaticHint(uint32_t slot) const {
        return m_axAutomaticHints[slot % kNumAutomaticHints];
    }
    bool AreHintsOn() const;

    // ---- Aim arc, hits, health bar and countdown -------------------------------------------------------
    void ShowAimHelper(bool show, KX_HUD_AimArc::TYPE type);
    bool IsAimHelperShown() const { return m_bAimHelperShown; }
    KX_HUD_AimArc::TYPE GetAimHelperType() const { return m_eAimHelperType; }
    KX_HUD_AimArc& GetAimArc() { return m_xAimArc; }
    // Keeps the hit's horizontal direction for two seconds in a free record, or in the one with the least
    // time left when all four are in use.
    void AddHitDirection(const Tavik_Vector_3& direction);
    // Records still counting down.
    uint32_t GetNumHitDirections() const;
    // Record 0 to 3; null past the end.
    const HitDirection* GetHitDirection(uint32_t slot) const;
    // Each edge's glow strength (0 to 1) from the live records and the owner camera's axes.
    void GetHitEdgeStrengths(float (&strengths)[HIT_EDGE_COUNT]) const;
    // False hides every hit glow, though the records are still kept.
    static bool s_bUseFullScreenHitIndicators;
    void StartHealthBarFlash() {
        ++m_uHealthBarFlashes;
        m_fHealthBarFlash = 0.5f;
    }
    void StartVehicleHealthBarFlash() { m_fVehicleBarFlash = 0.5f; }
    float GetVehicleBarFlash() const { return m_fVehicleBarFlash; }
    uint32_t GetHealthBarFlashes() const { return m_uHealthBarFlashes; }
    // A timed action's display: its value and maximum, counting down (or up) by the game step; a new
    // random number seeds the code read-out's digits.
    void SetTimerProgressDisplay(float value, float maximum, bool countDown);
    float GetProgressValue() const { return m_fProgressValue; }
    float GetProgressMaximum() const { return m_fProgressMaximum; }
    float GetProgressFinishTimer() const { return m_fProgressFinishTimer; }
    bool IsTimerShown() const { return m_fProgressValue > 0.0f || m_fProgressFinishTimer > 0.0f; }
    static constexpr uint32_t kSoundProgressLoop = 1525;
    static constexpr uint32_t kSoundProgressEnd = 1526;
    static constexpr uint32_t kElementProgressDisplay = 0x200;
    static constexpr uint32_t kNumProgressDigits = 7;
    static const Tavik_Vector_2 g_xProgressDisplayPos;
    static const Tavik_Vector_2 g_xVehicleHealthPos;
    static const Tavik_Vector_2 g_xVehicleHealthIconPos;
    static const Tavik_Vector_2 g_xVehicleHealthBarPos;
    static constexpr KX_HUD_TILE kVehicleBarTile = 121;
    void RegisterHit() { m_fHitConfirmation = 0.5f; }

    // ---- Weapon box and health bar -------------------------------------------------------------------------
    // Icon of each weapon type; a type outside the table has none.
    static constexpr uint32_t kNumWeaponTiles = 10;
    static const KX_HUD_TILE g_axWeaponTiles[kNumWeaponTiles];
    static const Tavik_Vector_2 g_xWeaponBoxPos;
    static const Tavik_Vector_2 g_xWeaponIconPos;
    static const Tavik_Vector_2 g_xWeaponTextPos;
    static const Tavik_Vector_2 g_xUnderslungIconPos;
    static const Tavik_Vector_2 g_xUnderslungTextPos;
    static const Tavik_Vector_2 g_xGrenadeIconPos;
    static const Tavik_Vector_2 g_xGrenadeTextPos;
    static const Tavik_Vector_2 g_xWeaponClipPos;
    static const Tavik_Vector_2 g_xHealthBGPos;
    static const Tavik_Vector_2 g_xHealthBarPos;
    static const Tavik_Vector_2 g_xHealthCrossPos;
    static const Tavik_RGBA g_xHealthBarColour;
    static const Tavik_RGBA g_xAlarmColour;
    static constexpr KX_HUD_TILE kWeaponBoxTile = 90;
    static constexpr KX_HUD_TILE kWeaponDigitsTile = 104;
    static constexpr KX_HUD_TILE kUnlimitedTile = 105;
    static constexpr KX_HUD_TILE kHealthCrossTile = 103;
    static constexpr KX_HUD_TILE kEmplacementIconTile = 88;
    // Below a quarter of a clip the weapon icon blinks; at a quarter or less the count is red.
    static constexpr float kLowAmmoFraction = 0.25f;
    static constexpr float kBlinkHalfPeriod = 0.125f;
    // The back tile, bar tile and cross offset of the health bar for a maximum health.
    struct HealthBarTiles {
        KX_HUD_TILE m_iBack;
        KX_HUD_TILE m_iBar;
        float m_fCrossOffset;
    };
    static HealthBarTiles GetHealthBarTiles(float maximumHealth);
    // The icon of a grenade kind (its classification); none for any other.
    static KX_HUD_TILE GetGrenadeTile(uint32_t grenadeType);
    static KX_HUD_TILE GetWeaponTile(uint32_t weaponType) {
        return weaponType < kNumWeaponTiles ? g_axWeaponTiles[weaponType] : KX_HUD_System::kNoTile;
    }
    // Rounds in the clip over the clip size of the main weapon as last drawn; -1 with no clip.
    float GetClipFraction() const { return m_fClipFraction; }
    float GetLowAmmoBlink() const { return m_fLowAmmoBlink; }

    // ---- Speech icons ------------------------------------------------------------------------------------
    // Speakers in drawing order: the chips 0, 2 and 1, then Rozodadi.
    static constexpr uint32_t kNumSpeakers = 4;
    static constexpr uint32_t kNumSpeechBars = 9;
    static constexpr uint32_t kElementSpeechIcons = 0x40;
    static const uint32_t g_auSpeakerChips[kNumSpeakers - 1];
    static const Tavik_Vector_2 g_xChipIconPos;
    static const Tavik_Vector_2 g_xChipSkullOffset;
    static const Tavik_Vector_2 g_xChipTextOffset;
    float GetSpeechLevel(uint32_t speaker) const { return m_afSpeechLevel[speaker % kNumSpeakers]; }
    float GetIconVisibility(uint32_t speaker) const { return m_afIconVisibility[speaker % kNumSpeakers]; }
    float GetSpeechBar(uint32_t speaker, uint32_t bar) const {
        return m_aafSpeechBars[speaker % kNumSpeakers][bar % kNumSpeechBars];
    }
    // Whether a chip's face shows though nobody speaks: the chip's ability is in use or waits to be used.
    bool ShouldRenderChipIcon(uint32_t chip) const;
    void RenderChipExtras(uint32_t chip, const Tavik_Vector_2& position, float alpha) const;

    // ---- Reticle ---------------------------------------------------------------------------------------
    static constexpr KX_HUD_TILE kReticleCircleTile = 33;
    static constexpr KX_HUD_TILE kReticleCrossTile = 41;
    static constexpr uint32_t kReticleFlags = 0x1030009;  // centred on a point from the screen centre
    static const Tavik_Vector_2 g_xReticleInfoOffset;
    static const Tavik_RGBA g_xBeamRifleReticleColour;
    static const Tavik_RGBA g_xBeamRifleReticleColourTargeting;
    float GetReticleAlpha() const { return m_fReticleAlpha; }
    const Tavik_RGBA& GetReticleColour() const { return m_xReticleColour; }
    KX_HUD_TILE GetReticleMarker() const { return m_iReticleMarker; }
    float GetHitConfirmation() const { return m_fHitConfirmation; }
    // The owner's aim position in HUD units from the centre of its view (the origin without an owner).
    Tavik_Vector_2 GetReticleAimPoint() const;
    // The standard reticle of a weapon kind (a weapon type): its ring, its centre piece (none: the centre
    // crosses) and whether the launcher's spread mark hangs under it.
    struct StandardReticle {
        KX_HUD_TILE m_iRing;
        KX_HUD_TILE m_iCentre;
        bool m_bSpreadMark;
    };
    static StandardReticle GetStandardReticle(uint32_t kind);
    // The kind of the standard reticle shown: the underslung weapon's type unless the main barrel is
    // selected, else the weapon's; 0 without a weapon.
    uint32_t GetReticleKind() const;
    // How far below the aim point a kind's standard reticle reaches at its largest, in reticle units
    // (pixels of a 640 x 480 screen, the same in every split-screen layout): its ring, the spread mark,
    // the centre crosses at their widest.
    static float GetReticleReachBelow(uint32_t kind);
    // Markers beside the reticle: a head shot, an air-tank shot, the line of fire blocked, an explosive.
    static constexpr KX_HUD_TILE kMarkerHeadShot = 37;
    static constexpr KX_HUD_TILE kMarkerTankShot = 38;
    static constexpr KX_HUD_TILE kMarkerBlocked = 39;
    static constexpr KX_HUD_TILE kMarkerExplosive = 54;
    static constexpr KX_HUD_TILE kReticleTriangleTile = 40;
    static constexpr KX_HUD_TILE kSniperBracketsTile = 138;
    static constexpr KX_HUD_TILE kVirudCentreTile = 74;
    static constexpr KX_HUD_TILE kVirudHexagonTile = 75;
    static constexpr uint32_t kNumTrailPoints = 16;
    // A sixth of a turn: the Virud gun's hexagon comes to rest on a multiple of it.
    static constexpr float kHexagonRestStep = 1.0470928f;
    static const Tavik_RGBA g_xHitFlashColour;
    static const Tavik_RGBA g_xHostileReticleColour;
    static const Tavik_RGBA g_xFriendlyReticleColour;
    // ---- Multiplayer ----------------------------------------------------------------------------------
    static const Tavik_Vector_2 dbg_xTimerPos;
    // A player marker's alpha at a distance from the camera: gone by 13, the HUD's 0.7 from 20 to 40,
    // full by 46.
    static float GetPlayerMarkerAlpha(float distance);
    // The local player who draws the shared clock.
    static uint32_t ChooseClockPlayer(const KX_PlayerProfile* firstProfile, uint32_t localPlayers);
    // The clock's minutes, seconds and hundredths of a time in seconds (hours are dropped).
    static void SplitClockTime(float seconds, int32_t& minutes, int32_t& wholeSeconds, int32_t& hundredths);
    uint32_t GetNameTagPlayer() const { return m_uMultiplayerInfoPlayer; }
    float GetNameTagTimer() const { return m_fMultiplayerInfoTimer; }

    // ---- EMP distortion ------------------------------------------------------------------------------
    static constexpr uint32_t kSoundEMPStart = 1908;
    static constexpr uint32_t kSoundEMPEnd = 1909;
    bool IsEMPActive() const { return m_bEMPActive; }
    bool IsEMPFlickering() const { return m_bEMPFlicker; }
    float GetEMPOnsetTimer() const { return m_fEMPOnsetTimer; }
    uint32_t GetEMPSeed() const { return m_uEMPSeed; }
    // How flat a collapsing element is drawn at an onset time: 1 from 0.16875 down, a line (0.008) by
    // 0.09375.
    static float GetEMPCollapseScaleY(float onsetTimer);
    // One framed element in its broken state; its owner draws nothing else of it meanwhile.
    void RenderDistortedElement(const Tavik_Vector_2& position, uint32_t flags, KX_HUD_TILE normal,
                                KX_HUD_TILE distorted1, KX_HUD_TILE distorted2);
    // Tests hear the HUD's own sounds through this (null: nobody).
    using SoundObserver = void (*)(uint32_t sound);
    static SoundObserver s_pfnSoundObserver;

    // ---- Sights and scope ----------------------------------------------------------------------------
    static constexpr uint32_t kNumScopeTicks = 7;
    static constexpr KX_HUD_TILE kScopeCompassTile = 132;
    static constexpr KX_HUD_TILE kScopeBodyTile = 146;
    static constexpr KX_HUD_TILE kScopeLensTile = 151;
    static constexpr uint32_t kScopeRangeTextLength = 16;
    static constexpr float kSightBlinkHalfPeriod = 0.25f;
    static constexpr uint16_t kFlakCannonClass = 0x800B;
    static constexpr uint16_t kHeavyMachineGunClass = 0x8019;
    static constexpr uint16_t kTrainMachineGunClass = 0x8026;
    static constexpr uint16_t kVirudSideGunClass = 0x8031;
    static constexpr uint16_t kZovadazClass = 0x8035;
    static constexpr uint16_t kHellCannonClass = 0x8039;
    static constexpr uint32_t kFlakReloadingText = 998;
    static const Tavik_Vector_2 g_axTickPositions[kNumScopeTicks];
    static const Tavik_Vector_2 g_xFlakCannonAmmoPos;
    static const Tavik_Vector_2 g_xFlakCannonReloadingPos;
    static const Tavik_Vector_2 g_xZovadazReticleChargeMeterPos;
    // A tile's size when it is usable as a step or divisor: present, finite and above 0.
    static bool GetUsableTileSize(KX_HUD_TILE tile, float& width, float& height, bool divideByGraphicScale);
    // A heading in whole degrees, 0 to 359 (a heading that rounds to 360 reads 0).
    static int32_t GetHeadingDegrees(float radians);
    // The scope's distance read-out: "%3.1fm", held to 0 .. 999.9.
    static void FormatScopeRange(float range, char (&text)[kScopeRangeTextLength]);
    // How far the Vizaz brackets stand from the target at a lock: 120 at none, 20 when complete.
    static float GetVizazBracketRadius(float lock) { return 20.0f + 100.0f * (1.0f - lock); }
    float GetScopeRange() const { return m_fScopeRange; }
    float GetFlakReloadBlink() const { return m_fFlakReloadBlink; }
    float GetZovadazLockBlink() const { return m_fZovadazLockBlink; }
    void RenderHellCannonReticle();
    void RenderZovadazReticle(uint32_t lockedTarget, uint32_t lockedPoint, float lock);
    void RenderFlakCannonReticle(const KX_Weapon* weapon) const;
    void RenderVizazReticle(uint32_t targetGuid, uint32_t autoAimIndex, float lock) const;

    bool IsAutoAimOverridden() const { return m_bAutoAimOverride; }
    float GetHexagonAngle() const { return m_fHexagonAngle; }
    float GetHexagonSpeed() const { return m_fHexagonSpeed; }
    // One frame of the Virud gun's hexagon: spinning at 3 pi while the gun fires, slowing by 2 pi a second
    // after, and below pi / 2 creeping on to the next sixth of a turn (or stopping on the last one).
    static void AdvanceHexagonSpin(float& angle, float& speed, bool firing, float gameStep);
    // The triangles closing on an auto-aim target: turned by the target's place across the view, pushed
    // out by the spread, red for a moment after a confirmed hit.
    void RenderReticleTriangles(float offsetX, float spread, const Tavik_Vector_2& point) const;
    void RenderTrail();
    void UpdateScopeRange();
    // The aim arc's launch by the owner's state (a grenade from the hand, mines from the chest), then its
    // update.
    void UpdateAimArc();
    void UpdateEmplacementBlinks();
    // The trail's stored points (pixels); the write index names the oldest.
    const Tavik_Vector_2& GetTrailPoint(uint32_t position) const { return m_axTrail[position % kNumTrailPoints]; }
    uint32_t GetTrailIndex() const { return m_uTrailIndex; }
    float GetNoGrenadeBlink() const { return m_fNoGrenadeBlink; }
    // The placed mines' blink: while a detonation is on its way (the remote detonation, the first timer,
    // or the delay after leaving the mines' volume, the second) the phase runs down and restarts at a
    // tenth of the time left, so it quickens towards the blast but never below 0.075 s; with both at rest
    // it stays at 0.15 (shown) and the mine countdown runs out.
    static constexpr float kMineBlinkHalfPeriod = 0.15f;
    static constexpr float kMineBlinkShortestHalfPeriod = 0.075f;
    static void AdvanceMineBlink(float& phase, float& halfPeriod, float& countdown, float firstTimer,
                                 float secondTimer, float gameStep);
    void UpdateMineBlink();
    float GetMineBlinkPhase() const { return m_fMineBlinkPhase; }
    float GetMineBlinkHalfPeriod() const { return m_fMineBlinkHalfPeriod; }
    float GetMineCountdown() const { return m_fMineCountdown; }
    // The inventory starts it (1 s) when it asks for the player's mines to go off.
    void SetMineCountdown(float seconds) { m_fMineCountdown = seconds; }

    // ---- Element masks, fade and colours ------------------------------------------------------------------
    // Mask 0 is the element mask, mask 1 the flash mask; any other index is ignored (and reads as 0).
    void SetElementMask(uint32_t index, uint32_t mask);
    uint32_t GetElementMask(uint32_t index) const;
    float GetFade() const { return m_fFade; }
    void SetFade(float fade) { m_fFade = fade; }
    void SetFadeSpeed(float speed) { m_fFadeSpeed = speed; }
    float GetFadeSpeed() const { return m_fFadeSpeed; }
    float GetElementFlashPhase() const { return m_fElementFlashPhase; }
    const Tavik_RGBA& GetOutlineColour() const { return m_xOutlineColour; }
    const Tavik_RGBA& GetTextColour() const { return m_xTextColour; }
    const Tavik_RGBA& GetForegroundColour() const { return m_xForegroundColour; }
    bool IsJustReset() const { return m_bJustReset; }
    bool IsElementDrawn(uint32_t bit) const;

    // ---- Components and menus ----------------------------------------------------------------------------
    KX_ClientActor_Player* GetOwner() const { return m_pxOwner; }
    // The owner's profile; a HUD without an owner reads the one it is given (null: none).
    KX_PlayerProfile* GetProfile() const;
    void SetProfileWithoutOwner(KX_PlayerProfile* profile) { m_pxProfileWithoutOwner = profile; }
    KX_HUD_HintMessageBox* GetHintBox() const { return m_pxHintBox; }
    KX_HUD_HintMessageBox* GetSecondMessageBox() const { return m_pxSecondMessageBox; }
    KX_HUD_Radar* GetRadar() const { return m_pxRadar; }
    KX_HUD_GrenadeSelector* GetGrenadeSelector() const { return m_pxGrenadeSelector; }
    KX_HUD_WeaponSelector* GetWeaponSelector() const { return m_pxWeaponSelector; }
    KX_HUD_BiochipMenu* GetBiochipMenu() const { return m_pxBiochipMenu; }
    void OpenBiochipMenu();
    void ExitBiochipMenu();
    bool IsBiochipMenuActive() const;
    bool IsPullOutMenuActive() const { return IsGrenadeMenuActive() || IsWeaponMenuActive(); }
    bool IsGrenadeMenuActive() const;
    bool IsWeaponMenuActive() const;
    float GetMenuMovement(uint32_t axis) const { return m_afMenuMovement[axis % 2]; }
    bool WasShoulderPressed(uint32_t shoulder) const { return m_abShoulderPressed[shoulder % 2]; }
    void SetMenuMoveMode(int32_t mode) { m_iMenuMoveMode = mode; }

    // Console half: the menu keys of the owner's controller. Axis 0 is left/right, 1 up/down.
    float Platform_CheckCurrentMenuMovementAxis(uint32_t axis) const;
    bool Platform_CheckCurrentShoulderStatus(uint32_t shoulder) const;

    // The element steps of the frame that other parts of the HUD fill (speech icons, reticles, scope,
    // messages, weapon box, hit directions, EMP distortion, multiplayer info, pointer trail). Each is
    // called in its place of Update or Render.
    void UpdateSpeechIcons();
    void UpdateReticle();
    void UpdateEMPDistortion();
    void UpdateMultiplayerPlayerInfo();
    void UpdatePointerTrail();
    void RenderMultiplayerPlayerInfo();
    // The two halves of the player info: a marker over every other player, drawn with the marker tile,
    // and the name of the player last under the reticle, drawn whether that tile exists or not.
    void RenderMultiplayerPlayerMarkers(const InternalTiledTextureInfo* marker);
    // One marker, its point at a position in pixels (it stands on it, centred), in the HUD colour with the
    // alpha; the same size in every layout.
    static void RenderPlayerMarker(const InternalTiledTextureInfo* marker, const Tavik_Vector_2& pixels, float alpha);
    void RenderMultiplayerNameTag();
    void RenderHitDirections();
    void RenderReticle();
    // Four small crosses around the aim point, pushed apart by the spread.
    void RenderCentreReticle(float spread) const;
    void RenderScope();
    // Where the scope's body begins at its left, in pixels; false when the scope is not drawn.
    bool GetScopeBodyLeft(float& left) const;
    void RenderSpeechIcons();
    void RenderMessages();
    // The health of the scripted vehicle the owner rides.
    void RenderVehicleHealth();
    void RenderProgressDisplay();
    void UpdateProgressDisplay();
    void RenderWeapon();
    void RenderHealth();
    // The manned machine gun's heat gauge, blinking its overheat tile once full.
    void RenderEmplacementHeat();
    void UpdateHints();
    void RenderHints();

    // Tests watch the steps of Update and Render through this (null: nobody).
    using StepObserver = void (*)(const char* step);
    static StepObserver s_pfnStepObserver;

    // The emplacement the owner operates (null when none or not an emplacement this client knows).
    KX_ClientEntity_GunEmplacement* GetMannedEmplacement() const;

private:
    void RemoveMessageAt(uint32_t position);
    void PlayHUDSound(uint32_t sound);
    // Refills the trail with the current aim position (pixels) and starts it again.
    void RestartTrail();
    // A line of sight through the owner's cache; the answer is copied, false when there is none.
    bool TestLineOfSight(const Tavik_Vector_3& origin, const Tavik_Vector_3& direction, float range,
                         Tavik_LOS_OutputData& answer) const;
    Tavik_Vector_3 GetCameraPosition() const;
    void UpdateMessages();
    void UpdateHitDirections();
    void UpdateBlinks();
    Tavik_RGBA BarColour(float fraction, float flashTimer) const;
    bool ShouldShowHintMessage(int32_t hint);
    void ProcessHintSpecificEvents(int32_t hint);
    void SetOwnerActions(uint32_t mask) const;
    bool IsHintRequestBlocked(bool highPriority) const;
    void RequestGameTimeScale(float scale) const;
    void UpdateAutomaticHints();
    void UpdateAutomaticHintTriggers();
    void ResetHintState();
    static void Step(const char* step) {
        if (s_pfnStepObserver != nullptr) {
            s_pfnStepObserver(step);
        }
    }

    KX_ClientActor_Player* m_pxOwner = nullptr;
    KX_PlayerProfile* m_pxProfileWithoutOwner = nullptr;
    uint32_t m_uElementMask = kAllElementsVisible;
    uint32_t m_uFlashMask = 0;
    bool m_bJustReset = true;
    Tavik_RGBA m_xOutlineColour;
    Tavik_RGBA m_xTextColour;
    Tavik_RGBA m_xForegroundColour;
    Tavik_RGBA m_xPotentialHealthColour;
    KX_HUD_HintMessageBox* m_pxHintBox = nullptr;
    KX_HUD_HintMessageBox* m_pxSecondMessageBox = nullptr;
    KX_HUD_Radar* m_pxRadar = nullptr;
    KX_HUD_GrenadeSelector* m_pxGrenadeSelector = nullptr;
    KX_HUD_WeaponSelector* m_pxWeaponSelector = nullptr;
    KX_HUD_BiochipMenu* m_pxBiochipMenu = nullptr;
    float m_fHealthBarFlash = 0.0f;
    float m_fClipFraction = -1.0f;
    float m_fReticleAlpha = 1.0f;
    float m_afSpeechLevel[kNumSpeakers] = {};
    float m_afIconVisibility[kNumSpeakers] = {};
    float m_aafSpeechBars[kNumSpeakers][kNumSpeechBars] = {};
    Tavik_RGBA m_xReticleColour;
    KX_HUD_TILE m_iReticleMarker = -1;
    bool m_bAutoAimOverride = false;
    bool m_bEMPActive = false;
    bool m_bEMPFlicker = false;
    float m_fEMPOnsetTimer = 0.0f;
    float m_fEMPFlickerTimer = 0.0f;
    float m_fEMPJitterTimer = 0.0f;
    uint32_t m_uEMPSeed = 0;
    float m_fScopeRange = 0.0f;
    float m_fFlakReloadBlink = kSightBlinkHalfPeriod;
    float m_fZovadazLockBlink = kSightBlinkHalfPeriod;
    float m_fHexagonAngle = 0.0f;
    float m_fHexagonSpeed = 0.0f;
    Tavik_Vector_2 m_axTrail[kNumTrailPoints];
    uint32_t m_uTrailIndex = 0;
    uint32_t m_uTrailStamp = 0;
    float m_fLowAmmoBlink = kBlinkHalfPeriod;
    float m_fNoGrenadeBlink = kBlinkHalfPeriod;
    float m_fMineBlinkPhase = 0.0f;
    float m_fMineBlinkHalfPeriod = kMineBlinkHalfPeriod;
    float m_fMineCountdown = 0.0f;
    float m_fVehicleBarFlash = 0.0f;
    float m_fHitConfirmation = 1.0f;
    float m_fElementFlashPhase = 0.0f;
    float m_fFade = 0.0f;
    float m_fFadeSpeed = 0.0f;
    float m_fProgressFinishTimer = 0.0f;
    float m_fMultiplayerInfoTimer = 0.0f;
    uint32_t m_uProgressRandom = 0;
    int32_t m_iLoopingSound = -1;
    float m_afMenuMovement[2] = {};
    float m_fLastMoveTime = -0.4f;
    bool m_abShoulderPressed[2] = {};
    int32_t m_iMenuMoveMode = 0;
    uint32_t m_uMultiplayerInfoPlayer = 999;

    // Hints.
    int32_t m_iCurrentHint = -1;
    int32_t m_iPendingHint = -1;
    ShownHint m_axShownHints[kMaxShownHints];
    uint32_t m_uNumShownHints = 0;
    bool m_abHintSeen[kNumHints] = {};
    AutomaticHint m_axAutomaticHints[kNumAutomaticHints];
    AutomaticHint m_axAutomaticHintCandidates[kNumAutomaticHints];

    Message m_axMessages[kMaxMessages] = {};
    uint32_t m_uNumMessages = 0;
    bool m_bAimHelperShown = false;
    KX_HUD_AimArc::TYPE m_eAimHelperType = KX_HUD_AimArc::TYPE_GRENADE;
    KX_HUD_AimArc m_xAimArc{this};
    HitDirection m_axHitDirections[kMaxHitDirections];
    uint32_t m_uHealthBarFlashes = 0;
    float m_fProgressValue = 0.0f;
    float m_fProgressMaximum = 0.0f;
    bool m_bProgressCountUp = false;
    bool m_bProgressCountDown = false;
};
