// A local player's character, client half: the player character's client actor plus everything only the
// controlling console has (the player state machine, the game camera, the HUD, the inventory, the
// movement system, the bio-chips, the hologram decoy and the planted rifle). One per local player; the
// server half stays authoritative for health, death, respawn, grants and the decoy, while this half owns
// position, orientation and animation and reports them.
//
// The class is written by several files, one per concern (core, messages, states, targets, services,
// bio-chips, body, cover, weapon, aiming, commands); each section below names the file that defines its
// operations.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Player.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/core/KX_DamageBlock.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_Player_LOSCache.h"
#include "game/weapons/KX_WeaponID.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_ProtoSaveBlock;
class Tavik_Shape_Instance;
struct Tavik_Message;

class KX_Animation_Posable;
class KX_ClientEntity_PhysicalObject;
class KX_GameCamera;
class KX_HUD;
class KX_Lookspring;
struct KX_Msg_Player_Commands;
class KX_PlayerProfile;
class KX_Player_Dazidi;
class KX_Player_Movement_System;
class KX_Weapon;

// The player states; the state picks the input handler and several per-frame steps.
enum KX_PLAYER_STATE : int32_t {
    KX_PLAYER_STATE_NORMAL = 0,
    KX_PLAYER_STATE_DEAD = 1,
    KX_PLAYER_STATE_SNIPING = 2,
    KX_PLAYER_STATE_AIMING_GRENADE = 3,
    KX_PLAYER_STATE_AIMING_MINES = 4,
    KX_PLAYER_STATE_PLANTING_DODEZA = 5,
    KX_PLAYER_STATE_HOLO_DECOY = 6,
};

// The bio-chips: 0 Zoru (radar and hologram), 1 Dazidi (inventory), 2 the rifle.
enum KX_BIOCHIP : uint32_t {
    KX_BIOCHIP_ZORU = 0,
    KX_BIOCHIP_DAZIDI = 1,
    KX_BIOCHIP_DODEZA = 2,
    KX_BIOCHIP_COUNT = 3,
};

// Camera pitch limits (radians; negative looks down) and the cap of the shaped horizontal look value.
extern float dbg_fMinViewAngleDead;
extern float dbg_fMaxViewAngleDead;
extern float dbg_fMinViewAngleThirdPerson;
extern float dbg_fMaxViewAngleThirdPerson;
extern float dbg_fMinViewAngleSnipeMode;
extern float dbg_fMaxViewAngleSnipeMode;
extern float dbg_fMinViewAngleAiming;
extern float dbg_fMaxViewAngleAiming;
extern float dbg_fLookAxisHMaxValue;

// Wall and edge probes alternate between frames while this is set (the default).
extern bool g_bUsePlayerUpdateScheduling;

class KX_ClientActor_Player : public KX_ClientActor_Tolvo, public Tavik_Entity_Player {
public:
    static constexpr uint16_t kClassification = 0x8004;
    static constexpr uint32_t kMaxLocalPlayers = 4;
    static constexpr uint32_t kGuidNone = 999;

    // Kept for the game core's input step.
    static constexpr int32_t kStateAimingGrenade = KX_PLAYER_STATE_AIMING_GRENADE;
    static constexpr int32_t kStateAimingMine = KX_PLAYER_STATE_AIMING_MINES;

    // ---- Player flags --------------------------------------------------------------------------------
    static constexpr uint32_t kFlagMineLaunched = 0x00000004u;
    static constexpr uint32_t kFlagActionPressed = 0x00000008u;
    static constexpr uint32_t kFlagLookKeyHeld = 0x00000010u;
    static constexpr uint32_t kFlagAutoCameraKeepsControl = 0x00000020u;
    static constexpr uint32_t kFlagSendReliably = 0x00000040u;
    static constexpr uint32_t kFlagFireSuppressedUntilRelease = 0x00000080u;
    static constexpr uint32_t kFlagInsideUpdate = 0x00000100u;
    static constexpr uint32_t kFlagDecoyReleased = 0x00000200u;
    static constexpr uint32_t kFlagDecoyTimerRunning = 0x00000400u;
    static constexpr uint32_t kFlagShotPending = 0x00000800u;
    static constexpr uint32_t kFlagRemoteDetonationRunning = 0x00001000u;
    static constexpr uint32_t kFlagMeleeRequested = 0x00002000u;
    static constexpr uint32_t kFlagMainBarrelSelected = 0x00004000u;
    static constexpr uint32_t kFlagDodezaPlantInProgress = 0x00008000u;
    static constexpr uint32_t kFlagAutoCameraActive = 0x00010000u;
    static constexpr uint32_t kFlagDodezaPlantSpotValid = 0x00020000u;
    static constexpr uint32_t kFlagHugEnteredFromMovement = 0x00040000u;
    static constexpr uint32_t kFlagSniperViewSettled = 0x00080000u;
    static constexpr uint32_t kFlagHealthPackAnimRunning = 0x00100000u;
    static constexpr uint32_t kFlagWeaponPoseHeld = 0x00200000u;
    static constexpr uint32_t kFlagCrouchRefreshNeeded = 0x00400000u;
    static constexpr uint32_t kFlagGyroActive = 0x00800000u;
    static constexpr uint32_t kFlagCameraPlaced = 0x01000000u;
    static constexpr uint32_t kFlagMineAimingToEnd = 0x04000000u;
    static constexpr uint32_t kFlagUseRequested = 0x10000000u;
    static constexpr uint32_t kFlagHugByCrouchButton = 0x20000000u;
    static constexpr uint32_t kFlagMicroMinesPlaced = 0x40000000u;
    static constexpr uint32_t kFlagPlaced = 0x80000000u;
    static constexpr uint32_t kInitialFlags = kFlagMainBarrelSelected | kFlagDecoyTimerRunning |
                                              kFlagAutoCameraKeepsControl;
    // What Reset clears before it sets kInitialFlags again; the other bits keep their values.
    static constexpr uint32_t kFlagsClearedByReset = 0x80000000u | 0x10000000u | 0x04000000u | 0x01000000u |
                                                     0x00700000u | 0x000F8000u | 0x00003800u | 0x00000200u |
                                                     0x000000C0u;

    // Pending command bits: the commands message's command byte.
    static constexpr uint16_t kCommandRespawn = 0x02;
    static constexpr uint16_t kCommandCrouched = 0x04;
    static constexpr uint16_t kCommandBlindFiring = 0x08;
    static constexpr uint16_t kCommandMineLaid = 0x10;
    static constexpr uint16_t kCommandHugging = 0x20;
    static constexpr uint16_t kCommandGrenadeThrown = 0x80;

    static constexpr uint32_t kAllControls = 0xFFFFFu;
    // Decoy modes as the server confirms them.
    static constexpr uint32_t kDecoyModePlayerIsHologram = 0;
    static constexpr uint32_t kDecoyModeReturning = 1;
    static constexpr uint32_t kDecoyModeNone = 2;
    // Bio-chip record: carried bit.
    static constexpr uint32_t kChipCarried = 0x80000000u;
    static constexpr float kChipDisableTimeAfterEMP = 7.5f;

    static constexpr float kInitialMaxHealth = 100.0f;
    static constexpr float kMultiplayerMaxHealth = 125.0f;
    static constexpr float kGrenadeThrowSpeed = 15.0f;
    static constexpr float kMineThrowSpeed = 10.0f;
    static constexpr uint32_t kDefaultGrenadeType = 0x8002;
    static constexpr uint32_t kRifleWeaponId = 3;
    static constexpr uint32_t kRifleSniperWeaponId = 4;
    static constexpr uint32_t kPlantMarkerShape = 0x6026928Eu;
    static constexpr uint32_t kPlantMarkerShapeValid = 0xC6341E28u;
    static constexpr uint32_t kNoPrimaryAnim = 0xFFFFFFu;
    static constexpr float kFloorProbeDepth = 0.03f;
    static constexpr float kHealthPackCooldown = 10.0f;
    static constexpr float kHealthPackCooldownCeiling = 1.0e30f;

    struct BiochipRecord {
        uint32_t m_uWord = kChipCarried;
        float m_fDisabledTime = 0.0f;
    };

    // ---- Core (KX_ClientActor_Player.cpp) --------------------------------------------------------------
    // Allocates, constructs and initialises a local player; null when the index is out of range or
    // taken, or memory runs out.
    static KX_ClientActor_Player* Create(uint32_t localPlayerIndex, uint32_t skinHash);
    // The bases file the object before its player part gives it the player GUID, and it refiles itself
    // from 999: construct it (as Create does) while no GUID waits for the next client entity.
    KX_ClientActor_Player(uint32_t localPlayerIndex, uint32_t skinHash);
    ~KX_ClientActor_Player() override;
    KX_ClientActor_Player(const KX_ClientActor_Player&) = delete;
    KX_ClientActor_Player& operator=(const KX_ClientActor_Player&) = delete;

    void InitialiseClientPlayer();
    // Back to the starting condition: at creation, on respawn and before a checkpoint is restored.
    void Reset();
    void TeleportTo(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) override;
    // The local player keeps its own pose (drawn position and facing) and answers with it; the renderable's
    // smoothed pose only follows it for the other views.
    Tavik_Vector_3 GetCurrentPosition() const override;
    Tavik_Matrix_3x3 GetCurrentOrientation() const override { return m_xPlayerOrientation; }
    // The velocity the dynamics move the body with this frame (y points down): the set velocity plus the
    // impulse that carries a fall, so the landing and the airborne motion see the speed of the fall. The
    // renderable's smoothed velocity only without a body.
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override;
    void SetupSound() override;
    void SetupAttachments() override;
    uint32_t GetAllowedControlsFlags() const { return m_uAllowedControls; }
    // The HUD's hints restrict the controls while they are up.
    void SetAllowedControlsFlags(uint32_t flags) { m_uAllowedControls = flags; }
    // The decoy's mode (kDecoyMode...) and the seconds before it may be used again (the chip menu's gauge).
    uint32_t GetHoloDecoyMode() const { return m_uHoloDecoyMode; }
    float GetHoloDecoyCooldown() const { return m_fHoloDecoyCooldown; }
    // The grenade kind thrown next (its classification); the HUD's grenade selector chooses it.
    uint32_t GetSelectedGrenadeType() const { return m_uSelectedGrenadeType; }
    void SetSelectedGrenadeType(uint32_t type) { m_uSelectedGrenadeType = type; }
    // The second weapon slot (the rifle while the pistol is out).
    KX_Weapon* GetStowedWeapon() const { return m_pxStowedWeapon; }
    // The gun emplacement the player mans (999: none).
    uint32_t GetTurretGUID() const { return m_uTurretGUID; }

    void Update() override;
    bool IsInContactWithFloor() const override;
    void UpdateHealthPackTimer();
    void Render() override;
    void RenderLate() override;
    void RenderInternal(bool late);
    // The player's own screen layer: HUD, death overlay, respawn texts, the multiplayer objective.
    void RenderPlayer();
    // The death overlay's alpha: 160 over the last second of its time, fading to 0.
    static uint8_t DeathOverlayAlpha(float overlayTime);
    // The respawn countdown text: the language text with its one "%d" filled by the seconds; any other
    // % sequence stays as it is, so a text is never used as a format. Returns the length written.
    static uint32_t FormatRespawnCountdown(const char16_t* pattern, uint32_t seconds, char16_t* text,
                                           uint32_t capacity);
    // The texts a dead player may be shown about his respawn.
    static constexpr int32_t kTextRespawnCountdown = 900;
    static constexpr int32_t kTextNoLivesLeft = 901;
    static constexpr int32_t kTextRespawning = 902;
    // Which of them the player is shown (-1 for none): the respawn camera's once the drop pod comes down;
    // before that the one the rules' last answer calls for (the countdown to the next wave, or that the
    // team has no lives left; nothing when the level is over).
    int32_t GetRespawnTextID() const;

    // Entity-player operations. SetCamera (KX_ClientActor_Player_Camera.cpp) turns the frame's look input
    // into camera angles within the limits of the player's situation, runs the auto camera and the
    // lookspring and places the camera.
    void SetCamera() override;
    // Shapes a pair of look values in place: the curve, the edge boost, the acceleration held at the edge
    // (edgeTime is the caller's own accumulator), the scales; the horizontal value is capped at
    // dbg_fLookAxisHMaxValue. The horizontal value turns the other way while the picture is mirrored.
    static void AdjustLookAxisValues(float* x, float* y, float xScale, float yScale, bool reduceY, bool squareCurve,
                                     bool edgeBoost, bool accelerate, float* edgeTime);
    void MakeCommandMessageForServer() override;
    bool AllowOverwriteOnLoad() const override;

    // The input step of the frame: the aim first, then the controls of the player's state (or the manned
    // emplacement's own), the score and time-freeze keys, and the commands message last.
    // KX_ClientActor_Player_Input.cpp.
    void HandleInput();

    // ---- Save chunk (KX_ClientActor_Player_Save.cpp) ---------------------------------------------------
    static constexpr uint32_t kSaveVersion = 9;
    static constexpr uint32_t kSaveHeaderBytes = 24;
    // The data's own words: version, flags, grenade, crouch, controls, health, saved word, the two weapon
    // types, the chip count and the three chip records.
    static constexpr uint32_t kSaveFixedBytes = 64;
    // Flags of this session only: a restored player waits to be placed again.
    static constexpr uint32_t kFlagsNotSaved = kFlagPlaced | kFlagCameraPlaced | kFlagUseRequested |
                                               kFlagWeaponPoseHeld | kFlagFireSuppressedUntilRelease;
    // The data part's size: the fixed words and the inventory's, the weapons' and the HUD's records.
    uint32_t GetChunkBufferSize() const;
    // Appends the player's entity chunk to the block; false only when the block has no room for it.
    bool CreateChunk(Tavik_ProtoSaveBlock& block);
    bool FillInChunkBuffer(Tavik_DataWriter& writer);
    // Reads the data part as far as it is whole (false where it stopped), then plays the crouched rest
    // when crouched and sets up the attachments again, whatever the version.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    // Hands a checkpoint's player chunk (type 0x8004) to the live local player with that GUID; the data
    // is read to its end whether or not such a player is here; false when none has the GUID.
    static bool InitialiseFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);
    // The save hook: one chunk per local player; false when one does not fit.
    static bool CreateChunksForAllPlayers(Tavik_ProtoSaveBlock& block);

    // Over all local players.
    static void RenderAllPlayers();
    static void ResetAllPlayers();
    // Adds the text (no prefix or suffix, the default colour) to the message list of every local
    // player's HUD; a player without a HUD is passed by.
    static void AddMessageToAllHUDs(const char16_t* text);
    // The dismiss key of the player's key configuration (its entry 18) went down this frame.
    bool IsDismissKeyPressed() const { return IsKeySlotPressed(kSlotDismiss); }
    static KX_ClientActor_Player* GetPlayerByIndex(uint32_t localPlayerIndex);
    static KX_ClientActor_Player* GetPlayerByGUID(uint32_t guid);
    static void DeleteAll();
    // The players in creation order.
    static uint32_t GetNumPlayers() { return s_uNumPlayers; }
    static KX_ClientActor_Player* GetListEntry(uint32_t position);

    // Replaces the weapon in hand by a new one of this id and takes its animation state.
    void SetupWeapon(uint32_t weaponId);

    // Accessors.
    uint32_t GetGUID() const { return GetGuid(); }
    uint32_t GetLocalPlayerIndex() const { return m_uLocalPlayerIndex; }
    KX_PLAYER_STATE GetPlayerState() const { return m_ePlayerState; }
    KX_PlayerProfile* GetProfile() const { return m_pxProfile; }
    KX_GameCamera* GetCamera() const { return m_pxCamera; }
    KX_HUD* GetHUD() const { return m_pxHUD; }
    float GetRenderAlpha() const { return m_fRenderAlpha; }
    float GetWeaponRenderAlpha() const { return m_fWeaponRenderAlpha; }
    KX_Player_Dazidi* GetInventory() const { return m_pxInventory; }
    KX_Player_Movement_System* GetMovementSystem() const { return m_pxMovementSystem; }
    KX_Lookspring* GetLookspring() const { return m_pxLookspring; }
    bool TestPlayerFlag(uint32_t flag) const { return (m_uPlayerFlags & flag) != 0; }
    void SetPlayerFlag(uint32_t flag, bool set) { m_uPlayerFlags = set ? (m_uPlayerFlags | flag) : (m_uPlayerFlags & ~flag); }
    // The melee target (999: none) and whether a weak-point aim is running (read by the moves and auto-aim).
    uint32_t GetMeleeTargetGUID() const { return m_uMeleeTargetGUID; }
    void SetMeleeTargetGUID(uint32_t guid) { m_uMeleeTargetGUID = guid; }
    bool IsWeakPointAimRunning() const { return m_fWeakPointLockTime > 0.0f; }
    float GetMaxHealth() const { return m_fMaxHealth; }
    // The server's state arrives with the placing actor update (or a respawn).
    bool HasReceivedServerState() const { return TestPlayerFlag(kFlagPlaced); }
    void SetHealth(float health) { m_fHealth = health; }

    static Tavik_Hashed_List<KX_ClientActor_Player> s_xList;
    static const Tavik_Vector_3 s_xDefaultCameraTargetOffset;
    static const Tavik_Vector_3 s_xDefaultCameraPlayerOffset;
    static const Tavik_Vector_3 s_xGrenadeAimPlayerOffset;
    static const float s_fHoloDecoyLifetime;
    static const float s_fHoloDecoyCooldownTime;
    static const float s_fCliffEdgeTestRange;

    // ---- Messages (KX_ClientActor_Player_Messages.cpp) ---------------------------------------------------
    // The server half's updates and events, level scripts' requests and a few other entities' messages;
    // the rest goes on to the character's handler. A payload too short for its id is handled without
    // effect.
    bool HandleMessage(const Tavik_Message* message) override;
    // Subtitle colours.
    static constexpr uint32_t kSubtitleRed = 0xD94A4AFFu;
    static constexpr uint32_t kSubtitleGreen = 0x96F091FFu;
    static constexpr uint32_t kSubtitleBlue = 0x778BD9FFu;
    // Characters of a subtitle prefix built from a localised speaker name, the terminator included.
    static constexpr uint32_t kMaxSubtitlePrefix = 64;

private:  // KX_ClientActor_Player_Messages.cpp
    // The character's handler, without offering the message to a manned object a second time.
    bool PassMessageOn(const Tavik_Message* message);
    void HandleActorUpdate(const Tavik_Message* message);
    void HandlePlayerRespawn(const Tavik_Message* message);
    void HandlePlayerDeath(const Tavik_Message* message);
    void HandleBeginRespawn(const Tavik_Message* message);
    void HandleTeleportMessage(const Tavik_Message* message);
    void HandleShowText(const Tavik_Message* message);
    void HandleRideParent(const Tavik_Message* message);
    void HandleStopRiding();
    void HandleHoloDecoyMode(const Tavik_Message* message);
    void HandleRifleChip(bool gained);
    void HandleGiveItems(const Tavik_Message* message);
    void HandleManufactureUnlock(const Tavik_Message* message);
    void HandlePlayerOnlyUpdate(const Tavik_Message* message);
    // Gives the player a dynamics object at the place (standing shape, linked to the server half's
    // body), then does a ride that was waiting for one.
    void PlaceDynamicsObject(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation);
    void DoPendingParentInsert();

public:

    // ---- States (KX_ClientActor_Player_States.cpp) ------------------------------------------------------
    bool EnterState(KX_PLAYER_STATE state);
    bool IsSniping() const { return m_ePlayerState == KX_PLAYER_STATE_SNIPING; }
    bool IsAimingGrenade() const { return m_ePlayerState == KX_PLAYER_STATE_AIMING_GRENADE; }
    bool IsAimingMines() const { return m_ePlayerState == KX_PLAYER_STATE_AIMING_MINES; }
    bool IsHoloDecoy() const override { return m_ePlayerState == KX_PLAYER_STATE_HOLO_DECOY; }
    bool EnterState_Sniping();
    void ExitState_Sniping();
    // Steps 4 and 5 of leaving the scope: the camera turns (a few rounds, as its place follows its
    // orientation) to look at what the scope looked at.
    void SettleCameraOnScopeTarget();
    bool EnterState_AimingMines();
    void ExitState_HoloDecoy();
    void RequestChangeHoloDecoyMode();
    // How often a blocked decoy place is raised by kDecoyPlaceRaise and tried again.
    static constexpr uint32_t kDecoyPlaceRetries = 10;
    static constexpr float kDecoyPlaceRaise = 0.01f;
    static constexpr float kDecoyPlaceDistance = 3.0f;
    // The throw aim: the forward direction raised by this much (y points down).
    static constexpr float kThrowAimRaise = 0.6f;

private:  // KX_ClientActor_Player_States.cpp
    void SendBiochipEvent(uint32_t code);

public:

    // ---- Targets (KX_ClientActor_Player_Targets.cpp) ----------------------------------------------------
    void UpdateUsableObjects();
    void UpdateKillMoveVictims();
    void UpdateMeleeAttackTarget();
    static Tavik_Hashed_List<KX_ClientEntity_PhysicalObject> s_xKillMoveTargetList;

    // ---- LOS cache and services (KX_ClientActor_Player_Services.cpp) ------------------------------------
    const Tavik_LOS_OutputData* LOSTestAgainstEverything(const Tavik_LOS_InputData* input) override;
    const Tavik_LOS_OutputData* LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input) override;
    const Tavik_LOS_OutputData* FindCachedLOSTest(const Tavik_LOS_InputData* input, bool environment);
    void AddToLOSTestCache(const Tavik_LOS_InputData* input, const Tavik_LOS_OutputData* output, bool environment);
    void UpdateHints();
    bool CanUseHealthPack() const;
    void ApplyHealthPack();
    void TriggerDialogue(uint8_t chip, int32_t dialogue, const Tavik_Vector_3* position, float radius);
    void UpdateChipDialogue();
    // Ends the companions' dialogue playing for this player (the destructor's last words).
    void EndChipDialogue();
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t shooter, bool flag) override;
    bool ShouldMakeMovementNoise() const override;
    void ForceDeadForMultiplayer() override;
    const char* GetAnimNameFromID(uint32_t id, bool secondary) const;

    // ---- Rifle planting, decoy and bio-chips (KX_ClientActor_Player_Biochips.cpp) ----------------------
    void GetDodezaPlantPos(Tavik_Vector_3& spot, bool* valid) const;
    void FreePlantDodeza();
    void UpdateHoloDecoy();
    // The render alpha; a dead player's ragdoll is drawn with it too.
    void SetRenderAlpha(float alpha);
    float GetHoloDecoyMaxRange() const;
    bool CanUseHoloDecoy() const;
    // Whether this player's multiplayer character has the hologram decoy as its special ability.
    bool HasHoloDecoyAbility() const;
    Tavik_Vector_3 GetDummyTolvoPosition() const;
    bool IsCarryingChip(KX_BIOCHIP chip) const;
    bool IsChipDisabled(KX_BIOCHIP chip) const;
    bool HasChipBeenInstalled(KX_BIOCHIP chip) const;
    void DoZoruAttract();

    // ---- Data model ----------------------------------------------------------------------------------------
    // The player's state, in the order the class keeps it. Public: the player's own files, the HUD, the
    // moves, the weapons and the tests all read and write parts of it.
    KX_PLAYER_STATE m_ePlayerState = KX_PLAYER_STATE_NORMAL;
    uint32_t m_uLocalPlayerIndex = 0;
    // One-shot requests carried by the next commands message.
    uint16_t m_usPendingCommandBits = 0;
    // A second pose of the skin, drawn into the other split-screen views.
    KX_Animation_Posable* m_pxPosableAnimation = nullptr;
    KX_GameCamera* m_pxCamera = nullptr;
    KX_Lookspring* m_pxLookspring = nullptr;
    KX_HUD* m_pxHUD = nullptr;
    KX_PlayerProfile* m_pxProfile = nullptr;
    KX_Player_Movement_System* m_pxMovementSystem = nullptr;
    KX_Player_Dazidi* m_pxInventory = nullptr;
    // The ghost of the rifle turret shown while choosing where to plant it.
    Tavik_Shape_Instance* m_pxPlantMarker = nullptr;
    // The weapon on the back while the other is in hand.
    KX_Weapon* m_pxStowedWeapon = nullptr;
    // The moving platform whose dynamics system the player rides, and the player's place on it.
    uint32_t m_uParentDynamicsGUID = kGuidNone;
    Tavik_Matrix_3x3 m_xParentRelativeOrientation;
    Tavik_Vector_3 m_xParentRelativePosition;
    uint8_t m_ucParentInsertPending = 0;
    // Health as the server's player-only update reports it.
    float m_fReportedHealth = 0.0f;
    // The weapon type as the server's last actor update reports it (0 for none).
    uint32_t m_uReportedWeaponType = 0;
    uint32_t m_uPlayerFlags = 0;
    // The second flag word: bit 0x40 is set every frame a dive or roll runs.
    static constexpr uint32_t kSecondFlagRolling = 0x40;
    uint32_t m_uSecondFlags = 0;
    uint32_t m_uAllowedControls = kAllControls;
    // -1 to 1: 1 for a peek or step-out to the left.
    float m_fPeekSideBlend = 0.0f;
    // How far along the wall a full peek moves the eye the weapon aims from.
    static constexpr float kPeekSideDistance = 0.75f;
    // The signed sideways distance the lean out of cover puts between the player and its eye, along
    // cross(wall normal, up): the camera moves its pivot (and the sniper view) by it, so the view looks
    // round the cover from where the shots are traced.
    float GetPeekOffset() const { return kPeekSideDistance * m_fPeekSideBlend; }
    // The lean out along the wall: the peek offset towards the side the player looks round.
    Tavik_Vector_3 GetPeekShift() const {
        return m_xWallData.m_xNormal.Cross(Tavik_Vector_3(0.0f, -1.0f, 0.0f)) * GetPeekOffset();
    }
    float m_fYaw = 0.0f;
    float m_fAutoCameraDuration = 1.0f;
    float m_fForwardSpeed = 0.0f;
    float m_fPreviousVerticalImpulse = 0.0f;
    float m_fMaxHealth = kInitialMaxHealth;
    float m_fRenderAlpha = 1.0f;
    float m_fWeaponRenderAlpha = 1.0f;
    Tavik_Quat m_xAutoCameraStartOrientation;
    Tavik_Quat m_xAutoCameraTargetOrientation;
    Tavik_Vector_3 m_xAutoCameraTargetOffset;
    Tavik_Vector_3 m_xAutoCameraPositionOffset;
    Tavik_Vector_3 m_xSavedCameraPositionOffset;
    Tavik_Vector_3 m_xSavedCameraTargetOffset;
    Tavik_Vector_3 m_xDodezaPlantSpot;
    // The player's pose, set by the body's update and by teleports: what GetCurrentPosition (off a moving
    // parent) and GetCurrentOrientation answer.
    Tavik_Vector_3 m_xPlayerPosition;
    Tavik_Matrix_3x3 m_xPlayerOrientation;
    uint32_t m_uHoloDecoyMode = kDecoyModeNone;
    uint32_t m_uSavedWord = 0;
    uint32_t m_uKillMoveKind = 0;
    uint32_t m_uKillMoveTargetGUID = kGuidNone;
    Tavik_Vector_3 m_xKillMovePosition;
    Tavik_Matrix_3x3 m_xKillMoveOrientation;
    float m_fThrowSpeed = kGrenadeThrowSpeed;
    Tavik_Vector_3 m_xThrowVelocity;
    uint32_t m_uSelectedGrenadeType = kDefaultGrenadeType;
    uint8_t m_ucSniperZoomIndex = 1;
    // Drives the damage and death overlay.
    float m_fScreenOverlayTime = 0.0f;
    float m_fLookAccelerationTime = 0.0f;
    float m_fSniperDriftAmount = 0.0f;
    float m_fGyroCooldown = 0.0f;
    float m_fFireHoldTime = 0.0f;
    float m_fThrowHoldTime = 0.0f;
    float m_fSniperBreathTime = 2.0f;
    float m_fSniperDriftPhase = 0.0f;
    float m_fAutoCameraTime = 0.0f;
    float m_fDetonationHoldTime = 0.0f;
    float m_fRemoteDetonationTime = 0.0f;
    float m_fMineDetonationDelay = 0.0f;
    float m_fCommandsSendTimer = 0.0f;
    float m_fHoloDecoyTimeLeft = 45.0f;
    float m_fHoloDecoyCooldown = 0.0f;
    float m_fHoloDecoyFadeTime = 0.0f;
    float m_fHealthPackCooldown = 0.0f;
    // The bio-chip companions' dialogue playing for this player.
    int32_t m_iChipDialogueHandle = -1;
    // The hologram's looped hum.
    int32_t m_iHoloSoundHandle = -1;
    uint32_t m_uSelectedUsableGUID = kGuidNone;
    uint32_t m_uMeleeTargetGUID = kGuidNone;
    uint32_t m_uTurretGUID = kGuidNone;
    float m_fSniperDriftState = 0.0f;
    float m_afSniperDrift[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Tavik_Euler_3 m_xSniperLookAngles;
    float m_afSniperSway[2] = {0.0f, 0.0f};
    Tavik_Vector_3 m_xAimPoint;
    Tavik_Vector_3 m_xAimNormal{0.0f, 1.0f, 0.0f};
    float m_fRespawnWait = 0.0f;
    // The rules' last answer to this player's respawn requests, their own code (KX_GameRules::RESPAWN_CODE):
    // 1 the team has no lives left, 2 he comes back with the next wave after the wait, 3 there is no
    // respawn (the level is over); 0 before any answer.
    uint32_t m_uRespawnMode = 0;
    uint32_t m_uSpectatedPlayerGUID = kGuidNone;
    Tavik_Vector_3 m_xRespawnFocus;
    BiochipRecord m_axBiochips[KX_BIOCHIP_COUNT];
    // Toggles 0/1 every update; the wall probes alternate on it.
    uint32_t m_uFrameParity = 1;
    // Line-of-sight results reused within a frame.
    KX_Player_LOSCache m_xLOSCache;
    uint8_t m_ucLeftWallEdge = 0;
    uint8_t m_ucRightWallEdge = 0;
    float m_fWeakPointLockTime = 0.0f;
    uint32_t m_uWeakPointTargetGUID = kGuidNone;
    uint32_t m_uWeakPointIndex = 0;
    Tavik_Vector_3 m_xWeakPointOffset;
    float m_fPointerOffScreenTime = 0.0f;
    // Screen position of the reticle.
    Tavik_Vector_2 m_xAimPosition;
    Tavik_Vector_3 m_xAimDirection{0.0f, 0.0f, 1.0f};
    // Set once aiming has stored a direction: only then does leaving the scope turn the body onto it.
    bool m_bAimDirectionStored = false;

    // Counts of the frame's input steps and pause stops, for the frame's own checks.
    uint32_t m_uInputSteps = 0;
    uint32_t m_uStops = 0;

private:
    // Entry 18 of the key configuration both dismisses (hints, the multiplayer objective) and moves a
    // dead player's view on to the next player.
    static constexpr uint32_t kSlotDismiss = 18;
    static constexpr uint32_t kSlotNextSpectated = kSlotDismiss;
    // Sniper breath sounds while in the scope.
    void UpdateSniperBreath(float timeStep);
    // A dead multiplayer player's camera moves on to the next player when asked.
    void UpdateSpectating();
    bool IsKeySlotPressed(uint32_t slot) const;
    // Files the player under its final GUID in the registries its bases joined before it had one.
    void RefileUnderGuid(uint32_t previousGuid);
    // Makes the engine camera slot of the local index current.
    void MakeCameraCurrent() const;
    bool ReadSavedState(Tavik_DataReader& reader);

    static KX_ClientActor_Player* s_apxPlayers[kMaxLocalPlayers];

public:
    // ---- Body (KX_ClientActor_Player_Body.cpp) ------------------------------------------------------------
    // Makes the movement system and the move graph: 13 moves polled in order, 15 reached as follow-ups.
    void SetupMoves();
    // The dynamics object's velocity and facing, the drawn position (steps smoothed) and falling damage.
    void UpdatePositionAndOrientation();
    // Crouching sets the crouched box at once; standing up waits until the standing box fits.
    void SetCrouched(bool crouched);
    void UpdateCrouching();
    void SetPosition(const Tavik_Vector_3& position);
    void SetIgnoreDynamics(bool ignore);
    void SetIgnoreGravity(bool ignore);
    // Stops the body on the floor (the pause's stop too).
    void StopPlayer();
    int32_t GetDynamicObjectHandle() const;
    // Whether the stick points along the current horizontal motion (dot product above the threshold).
    bool IsPressingInMovementDirection(float threshold) const;
    // The movement stick turned by the camera's yaw, x and z each within [-1, 1]; the sideways axis
    // flips while the picture is mirrored when asked.
    Tavik_Vector_3 GetStickDirection(bool mirrorAware) const;
    bool IsMoveRunning() const;
    int32_t GetLeftFootBoneID() const override { return 21; }
    int32_t GetRightFootBoneID() const override { return 26; }
    bool UseClientSideDynamics() const override { return false; }

    // ---- Cover (KX_ClientActor_Player_Cover.cpp) ----------------------------------------------------------
    static constexpr uint32_t kWallProbeSlot = 1;
    static constexpr uint32_t kEdgeProbeSlot = 0;
    void UpdateWallHugging();
    void DetectWalls(const Tavik_Vector_3* direction) override;
    void StopHugging() override;
    bool DetectCliffEdge(const Tavik_Vector_3& direction);
    bool DetectWallEdge(const Tavik_Vector_3& direction);
    bool DetectLeftWallEdge();
    bool DetectRightWallEdge();
    void ResetEdgeDetection();
    // The far vault height, or the near one when `near`.
    void SetVaultHeight(float height, bool near);
    bool IsPeekingLeft() const;
    bool IsPeekingRight() const;
    bool IsPeekingUp() const;
    bool IsPeeking() const;
    bool IsSteppingOutLeft() const;
    bool IsSteppingOutRight() const;
    bool IsSteppingOut() const;
    bool IsUsingCover() const;
    bool IsVaulting() const;
    bool IsRightPeekOffset() const;

    // ---- Weapon and animation events (KX_ClientActor_Player_Weapon.cpp) ----------------------------------
    static const KX_DamageBlock s_xMeleeDamage;
    void UpdateWeaponPosAndOri() override;
    void UpdateAnimFlagEvents();
    // The use animation's flags that take a chip from, or set it into, the selected placement volume.
    void UpdateBiochipVolumeEvents(uint32_t flags);
    KX_Weapon* GetUnderslungWeapon() const;
    uint32_t GetUnderslungWeaponType() const;
    bool IsLoadingDodezaAttachment() const;
    bool IsBlindFiring(bool requireSecondary) const;
    bool IsBlindFiringGrenade() const;
    bool CanBlindFire();
    // The bio-chip placement volume the player is using (999 none), and the underslung type the rifle
    // takes back after it is picked up again (0 none).
    uint32_t GetBiochipVolumeGUID() const { return m_uBiochipVolumeGUID; }
    void SetBiochipVolumeGUID(uint32_t guid) { m_uBiochipVolumeGUID = guid; }
    uint32_t GetRestoreUnderslungType() const { return m_uRestoreUnderslungType; }
    void SetRestoreUnderslungType(uint32_t type) { m_uRestoreUnderslungType = type; }

    // ---- Aiming, scope, throws and mines (KX_ClientActor_Player_Aiming.cpp) -------------------------------
    void HandleAiming();
    void GetAimDirection(Tavik_Vector_3& out) const { out = m_xAimDirection; }
    // ---- What a manned take-focus object reads and sets of its holder ------------------------------------
    uint32_t GetSelectedUsableGUID() const { return m_uSelectedUsableGUID; }
    void SetSelectedUsableGUID(uint32_t guid) { m_uSelectedUsableGUID = guid; }
    // The bounded readings of a control slot: an unbound slot or a key of 533 or more reads as released.
    bool IsControlHeld(uint32_t slot) const { return IsKeySlotHeld(slot); }
    bool IsControlPressed(uint32_t slot) const { return IsKeySlotPressed(slot); }
    bool IsControlReleased(uint32_t slot) const { return IsKeySlotReleased(slot); }
    float ReadControlAxis(uint32_t slot) const { return ReadKeySlotAxis(slot); }
    // The analogue reading of a button slot, 0 to 255 (bounded as above).
    float ReadControlValue(uint32_t slot) const { return ReadKeySlotValue(slot); }
    // The master of the independent dynamics system the player rides; 999 on solid ground.
    uint32_t GetParentDynamicsGUID() const { return m_uParentDynamicsGUID; }
    void HaltForFocusObject() { StopPlayer(); }
    void GetAimPosition(Tavik_Vector_2& out, bool relative) const;
    void ApplySniperViewDrift();
    bool CanThrowGrenade();
    void GetAimGrenadeStartPosition(Tavik_Vector_3& out) const;
    void HandleMines();
    void UpdateMines();
    bool IsZoomingIn() const;
    bool IsZoomingOut() const;
    void CalculateWeakpointTargetOffset(uint32_t weakPoint, const Tavik_Vector_3& point);
    void GetWeakpointTargetPosition(Tavik_Vector_3& out) const;
    // The gyro's time by the rifle's scope level (5 s for any other weapon).
    float GetGyroDuration() const;

    // ---- Animation (KX_ClientActor_Player_Animation.cpp) ---------------------------------------------------
    // The player's own animation order: cover facing, the grenade and swap layers, the body orientation,
    // the aim-hold timer that lowers the weapon, the pistol after animation 91, the companion.
    void UpdateAnimation() override;
    // Grenade raise to aim loop to throw, and the weapon swap at the end of its layer.
    virtual void UpdateSecondaryAnims();
    // An interrupted weapon swap with the rifle in hand destroys the weapon on the back.
    bool RemoveSecondaryAnim(uint32_t layer, bool letFinish) override;
    // Every change into an aiming state renews the aim-hold time; any other clears it.
    void ChangeAnimState(uint32_t state) override;
    // Nothing while a move holds the motion animations.
    void UpdateMotionAnims(const Tavik_Vector_3& motion) override;
    // Walk below 1.9, jog below 3.8, run above (holding a faster gait down to 1.7 and 3.6); from
    // standing a start animation comes first.
    void MoveForward_Stand(float speed) override;
    // The health pack's body and companion animations; the pack itself is applied by their event.
    void UseHealthPack();
    // The health pack counts as running until the companion's animation is no longer the pack's (or
    // ends); the syringe goes with it.
    void UpdateDazidiAnims() override;
    void FinishDazidiAnim() override;
    // The character's animation, and the second pose drawn into the other split-screen views.
    void AllocateAnimation() override;
    // The footstep sound set's movement flags follow the gait and stance, then the frame's flag sounds.
    void UpdateAnimFlagSounds() override;

private:  // KX_ClientActor_Player_Animation.cpp
    bool IsLayerFinished(uint32_t layer) const;
    void StartGrenadeThrow();
    void SwapWeapons();

public:
    // ---- Auto camera (KX_ClientActor_Player_Input.cpp) -------------------------------------------------------
    // Turns the camera to the orientation and moves its offsets to the given ones over the duration;
    // refused (false, nothing changes) while an auto camera runs. With keepControl look input takes over.
    bool SetAutoCameraOrient(const Tavik_Quat& orientation, const Tavik_Vector_3& targetOffset,
                             const Tavik_Vector_3& positionOffset, float duration, bool keepControl);
    void StopAutoCamera();

    // ---- Input (KX_ClientActor_Player_Input.cpp) -------------------------------------------------------------
    // The handler of the normal state; the scope and the hologram have their own.
    void HandleInput_Normal();
    void HandleInput_Sniping();
    void HandleInput_HoloDecoy();
    // The body posing towards the aim, with no move running or one that lets the body turn.
    void UpdatePosing();
    // Turns the movement keys into the motion the animations move the body by.
    void HandleMovementAxes();
    // The raw stick (digital keys only while the axis reads exactly 0); turned by the camera's heading
    // when asked, x into strafe and z into forward.
    void GetMovementAxes(float& forward, float& strafe, bool cameraRelative) const;
    void HandleAction();
    void HandleGrenade();
    void HandleFiring();
    void HandleCrouching();
    // The walking speed for a stick magnitude in the current stance (crouched, in cover).
    float GetTargetMoveSpeed(float magnitude) const;
    // One frame's step of the forward speed toward its target; it never passes the target.
    static float StepForwardSpeed(float speed, float target, float timeStep);
    // The decoy's cooldown when it is ended early with this much of its lifetime left.
    static float DecoyCooldownAfter(float timeLeft);

private:  // KX_ClientActor_Player_Input.cpp
    bool IsKeySlotHeld(uint32_t slot) const;
    void SendKillMoveRequest();
    // Outside an aiming pose: holds the weapon for the raise and takes the aiming pose.
    void RaiseWeaponToAim();

public:
    // ---- Commands (KX_ClientActor_Player_Commands.cpp) ----------------------------------------------------
    // The commands message of this pass, as SendCommandMessage would send it.
    bool FillCommandMessage(KX_Msg_Player_Commands& commands) const;
    void SendCommandMessage();

protected:
    // What the player's animations report; tests and later animation code replace them.
    virtual bool GetPrimaryAnimVelocity(Tavik_Vector_3& velocity) const;
    virtual uint32_t GetAnimEventFlags() const;
    virtual uint32_t GetAttachmentAnimEventFlags(uint32_t attachment) const;
    virtual float GetPrimaryAnimTimer() const;

private:
    uint32_t m_uBiochipVolumeGUID = 999;
    uint32_t m_uRestoreUnderslungType = 0;
    void SetBodyBox(int32_t box);
    // Whether the body touched the floor at the last placement update.
    bool m_bBodyWasOnFloor = false;
    void SnapInterpolator();
    float ReadKeySlotValue(uint32_t slot) const;
    float ReadKeySlotAxis(uint32_t slot) const;
    void ReadMovementStick(float& forward, float& strafe) const;
    bool IsKeySlotReleased(uint32_t slot) const;
    // Wall probes run on frames of slot 1, edge probes on frames of slot 0, unless scheduling is off or
    // a move runs.
    bool IsScheduledFrame(uint32_t slot) const;
    bool IsAttachmentShown(uint32_t attachment) const;
    void ShowAttachment(uint32_t attachment, bool show);
    void DoMeleeBlow();
    void ReleaseGrenade();
    Tavik_Vector_3 GetGrenadeReleasePosition() const;
    Tavik_Vector_3 GetGrenadeLaunchVelocity(const Tavik_Vector_3& start);
    Tavik_Vector_3 GetWeaponEyePoint();
    void UpdateAimPoint(const Tavik_Vector_3& eye, const Tavik_Vector_3& cameraPosition, bool aiming);
    bool AreMicroMinesUnlocked() const;
    uint32_t GetMicroMineCount() const;
    void HandleMineAiming();
    bool GetWeakpointFrame(uint32_t weakPoint, Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const;
    static uint32_t s_uNumPlayers;
};
