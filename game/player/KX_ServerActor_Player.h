// A player's character, server half: a server actor that joining and checkpoints create at the level's
// start. It does not move itself: it takes the local player's commands (0x8037) as sent, derives a
// velocity, keeps the stance bits AI and damage read, and mirrors the weapon the commands name with a
// server weapon that follows the commands' weapon state. It tells its client halves where it stands and
// how it fares (the player's update 0x8043 and the private status 0x8039). It loses health to damage and
// wins part of every hit back after a quiet spell, dies and respawns (in multiplayer through the drop
// pod), chooses the kill move to play, lays micro mines, runs the hologram decoy with its double and
// plants the rifle in its placement volume. In a story game it makes, updates and ends the chip companions
// and hands them its chip events and its death.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/player/KX_Msg_Player_Commands.h"

class KX_ServerActor_DummyTolvo;
class KX_ServerEntity_StartPoint;
class Tavik_Chunk_Stream;
class Tavik_Cutscene;
struct KX_Msg_HoloDecoyRequest;
struct Tavik_Message;

class KX_ServerActor_Player : public KX_ServerEntity_Actor {
public:
    static constexpr uint16_t kClassification = 0x8000;
    static constexpr float kStartHealth = 100.0f;

    static constexpr uint16_t kMessagePlantDodeza = 0x8041;
    static constexpr uint16_t kMessageBiochipEvent = 0x8063;
    static constexpr uint16_t kMessageDecoyRequest = 0x8090;
    static constexpr uint16_t kMessageDecoyEnd = 0x8093;
    static constexpr uint16_t kMessageRegenerationOff = 0x802A;
    static constexpr uint16_t kMessageRegenerationOn = 0x802B;
    static constexpr uint16_t kMessageMaxHealth = 0x802D;
    static constexpr uint16_t kMessageDecoyVisible = 0x8092;
    static constexpr uint16_t kMessageTeleport = 0x804E;
    static constexpr uint16_t kMessageDecoyDied = 0x8091;
    static constexpr uint16_t kMessageHealthFraction = 0x802F;
    static constexpr uint16_t kMessageRespawn = 0x804D;
    static constexpr uint16_t kMessageKillMoveRefused = 0x805E;
    static constexpr uint16_t kMessageMineThrown = 0x803E;
    static constexpr uint16_t kMessageChipsFried = 0x8017;
    static constexpr uint16_t kMessageStartCutscene = 91;

    // Health.
    static const float fHEALTH_REGEN_RATE;
    static constexpr float kRegenerationDelay = 3.0f;
    static constexpr float kReserveShare = 0.6666667f;
    static constexpr float fTAKE_HIT_MESSAGE_DELAY = 1.0f;
    // Under the no-death cheat a hit leaves the reserve to refill the player a tenth of a second later.
    static constexpr float kCheatRegenerationDelay = 2.9f;
    static constexpr float kCheatDamage = 0.1f;
    // The Virud dropship's model: a player riding it while a cutscene flies it is all but unhurt.
    static constexpr uint32_t kVirudDropshipModel = 0xC416B347u;
    static constexpr float kDropshipDamageScale = 0.01f;
    static constexpr float kRollingBlastScale = 0.5f;
    // The grenade blasts an allied NPC's damage still counts for.
    static constexpr uint32_t kAlliedDamageWeapon = 82;
    static constexpr uint32_t kSniperRifleWeapon = 10;
    static constexpr const char* kDeathCutsceneName = "playerDeath";
    // The drop-pod passenger's animation and the two markers whose midpoint is the landing place.
    static constexpr uint32_t kDropPodPassengerAnim = 0xC162CC83u;
    static constexpr uint32_t kDropPodMarkerA = 0xD919E138u;
    static constexpr uint32_t kDropPodMarkerB = 0x4A78A70Bu;
    static constexpr float kGroundProbeRaise = 2.0f;
    static constexpr float kGroundProbeLength = 3.0f;
    static constexpr float kGroundClearance = 0.1f;

    // Kill moves.
    static constexpr uint32_t kKillMoveTypes = 7;
    static constexpr uint32_t kKillMovesPerList = 10;
    // Mines.
    static constexpr float kSingleMineInterval = 0.35f;
    static constexpr float kSpreadMineInterval = 0.13f;
    static constexpr uint32_t kMaxSpreadMines = 10;
    static constexpr uint32_t kStartMines = 8;
    static constexpr uint32_t kMicroMineType = 0x8014;
    // Decoy.
    static constexpr float kMinimumDecoyRange = 0.1f;
    // The chance that the first frame of a roll puts a fire out.
    static constexpr float kRollDousesFire = 0.75f;
    // The rifle's placement volume and its use animations, told to the owner by 0x8040.
    static constexpr uint16_t kMessageRifleVolume = 0x8040;
    static constexpr uint32_t kRifleUseAnim = 91;
    static constexpr uint32_t kRifleSwitchOffAnim = 92;

    // The status word.
    static constexpr uint32_t STATUS_CROUCHING = 1u << 31;
    static constexpr uint32_t STATUS_BLIND_FIRING = 1u << 29;
    static constexpr uint32_t STATUS_IN_COVER = 1u << 28;
    static constexpr uint32_t STATUS_HIDDEN_AS_HOLOGRAM = 1u << 27;
    static constexpr uint32_t STATUS_REGENERATION = 1u << 26;
    static constexpr uint32_t STATUS_WAS_ROLLING = 1u << 25;
    static constexpr uint32_t STATUS_ROLLING = 1u << 24;
    static constexpr uint32_t STATUS_UNDERSLUNG_FIRE = 1u << 23;
    static constexpr uint32_t STATUS_TELEPORT_PENDING = 1u << 22;
    static constexpr uint32_t kStatusAnimShift = 8;
    static constexpr uint8_t COMMAND_ROLLING = 0x40;
    // Animation flags the commands raise.
    static constexpr uint32_t kAnimFlagCrouching = 0;
    static constexpr uint32_t kAnimFlagGrenadeThrown = 40;
    static constexpr uint32_t kAnimFlagHealthPack = 67;
    // How far above the feet the weapon is held (y points down).
    static constexpr float kWeaponHeight = 1.75f;
    static constexpr float kCrouchedWeaponHeight = 0.75f;
    static constexpr float kFootstepRange = 15.0f;
    static constexpr uint32_t kFootstepSound = 1004;
    // Riding a parent's dynamics, his steps carry as the parent's noise does.
    static constexpr float kRidingNoiseRange = 100.0f;
    static constexpr float kDeferredDestroyTime = 3.0f;
    static constexpr uint16_t kMessageCreateRequest = 87;
    // The ride on a parent's dynamics and its end, told to the client twins.
    static constexpr uint16_t kMessageStopRiding = 0x803D;

    static const float s_fHoloDecoyLifetime;
    static const float s_fHoloDecoyCooldownTime;
    static const float s_fHoloDecoyFadeOutTime;

    // The server half of the player with this GUID at a place; null when the memory cannot be had.
    static KX_ServerActor_Player* Create(uint32_t guid, const Tavik_Vector_3& position,
                                         const Tavik_Matrix_3x3& orientation, bool flag);
    // The server half of the player of a level record (type 0x8000): reads and keeps the creation data at
    // the stream's position (a failed read leaves the stream in error). Null when memory runs out.
    static KX_ServerActor_Player* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);
    // The live (not destroyed) server player with this GUID; 999 finds none.
    static KX_ServerActor_Player* FindLive(uint32_t guid);

    ~KX_ServerActor_Player() override;
    // The player's double goes with him.
    void SetAsDestroyed() override;

    // Raises the health to the maximum health; never lowers it. (The health a joining or rebuilt player is
    // restored to is the actor's initial health, which the game flow sets.)
    virtual void RestoreHealth();
    bool IsDead() const { return GetHealth() <= 0.0f; }

    // ---- Health, damage, death and respawn ----
    // Drops the hit while dead, from an allied NPC (but for grenade blasts) and, under the no-death
    // cheat, when it would kill; otherwise two thirds of the location-scaled hit go to the regeneration
    // reserve, the hit lands (less on the dropship, half a blast while rolling) and the owner is told
    // where it came from (at most once a second, unless it was a blast or a sniper's round).
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    // Halved on the arms and lower legs; head and neck doubled in multiplayer only. 0 without a record.
    float CalculateDamageByLocation(const KX_Msg_Damage* message) override;
    // The physical object's falling damage, and a camera shake for the owner.
    void TakeFallingDamage(float amount) override;
    // One burning tick per spread interval while alive, then the fire's own update.
    void UpdateFire() override;
    bool ShouldDieFromFire() const override { return false; }
    // The actor's death, the chip companions told, the reserve emptied, a left decoy flickering out, the
    // mines stopped, and in a story game the death cutscene started when the level has one.
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    // Back to life at a place (missing parts from the player's start point, or the level's first start;
    // a level without any start kills the player), health full, the fire out, the client twins told.
    void Respawn(const Tavik_Vector_3* position, const Tavik_Euler_3* angles) override;
    virtual void Respawn(const KX_ServerEntity_StartPoint* startPoint);
    // Puts the dead player at the start point's landing place and tells the client twins to bring him
    // down in the drop pod from that time on (0x8082).
    virtual void BeginRespawn(const KX_ServerEntity_StartPoint* startPoint, float time);
    // The start point, in multiplayer moved to where the drop pod sets its passenger down; then snapped to
    // 0.1 above the ground found within 3 below a point 2 above it.
    void GetRespawnPosition(Tavik_Vector_3& position, const KX_ServerEntity_StartPoint* startPoint) const;
    // The flare of a multiplayer start point (0x809B) to every client.
    void StartFlare(const Tavik_Vector_3& position);
    float GetRegenerationDelay() const { return m_fRegenerationDelay; }
    void SetRegenerationDelay(float delay) { m_fRegenerationDelay = delay; }
    float GetHitMessageDelay() const { return m_fHitMessageDelay; }
    // The regeneration step of the update: the reserve clamped, then, once the quiet spell is over, health
    // regained at 8 a second (by the rules' modifier) from the reserve.
    void UpdateRegeneration();

    // ---- Kill moves ----
    // One list of kill-move cutscene hashes per kill-move type, the least recently played first.
    struct KillMoveList {
        uint32_t m_auHashes[kKillMovesPerList] = {};
        uint32_t m_uCount = 0;
    };
    // The request of 0x805D: ignored for a victim that is gone or already in a kill move; otherwise the
    // victim is put in place and the list's kill moves are tried in order, first with the kill-move camera
    // and then without; when none plays the owner is refused (0x805E).
    void FindKillMoveCutsceneToPlay(uint32_t victimGuid, uint32_t type, const Tavik_Vector_3& position,
                                    const Tavik_Quat& orientation);
    static bool FindKillMoveVictimCallback(uint32_t hash, Tavik_Cutscene** cutscene, void* victimGuid);
    static bool FindCompatibleKillMovesCallback(uint32_t hash, Tavik_Cutscene** cutscene, void* type);
    // Empties every list (tests, and nothing else: the lists are refilled as they run dry).
    static void ResetKillMoveLists();
    static KillMoveList s_axKillMovesAvailable[kKillMoveTypes];
    static bool s_bFoundKillMoveVictim;

    // ---- Mines ----
    // A spread (0x803F): only while no mine is being launched.
    void StartMineSpread(const Tavik_Vector_3& velocity, uint32_t count);
    // A mine laid at a micro-mine placement volume, or at the player's feet ahead without one (0x803B).
    void PlaceMicromine(uint32_t volumeGuid);
    // Launches the next single or spread mine when its timer runs out.
    void HandleMicromines();
    float GetMineTimer() const { return m_fMineTimer; }
    uint32_t GetMinesRemaining() const { return m_uMinesRemaining; }
    bool IsMineSpreadPending() const { return m_bMineSpreadPending; }

    // ---- Chips ----
    // Tells the client twins the chip is fried (0x8017).
    void FryChip(uint32_t chip);

    // The dynamics object's place when the player has one; the place it was made at otherwise.
    Tavik_Vector_3 GetPosition() const override;
    Tavik_Matrix_3x3 GetOrientation() const override;
    void SetPosition(const Tavik_Vector_3& position) override;
    void SetOrientation(const Tavik_Matrix_3x3& orientation) override;
    // The bytes of the level record the player was made from (empty for players made at a position).
    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

    // Not written to checkpoints: a restore makes the server players again from the local players
    // (KX_PlayerActors::RecreateServerPlayers). The record below is what a save of the player holds.
    bool CanBeSavedToChunk() const override { return false; }

    // The player's record, version 14: the actor's record (written with the health the regeneration
    // reserve would bring, at least two thirds of the initial health), the rifle volume, focus object and
    // decoy double, the maximum health and the flags of crouching, hologram and regeneration. Versions
    // 11 to 13 are read without the maximum health; below 11 and above 14 nothing past the actor's record
    // is read.
    static constexpr uint32_t kChunkVersion = 14;
    static constexpr uint32_t kOldestChunkVersion = 11;
    static constexpr uint32_t kChunkBytesAfterActor = 20;
    static constexpr uint32_t SAVE_CROUCHING = 1u << 31;
    static constexpr uint32_t SAVE_HIDDEN_AS_HOLOGRAM = 1u << 30;
    static constexpr uint32_t SAVE_REGENERATION = 1u << 29;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    uint32_t GetFocusObjectGUID() const { return m_uFocusObjectGUID; }
    // The take-focus object he holds (999 none); while he holds one it sees his messages first.
    void SetFocusObjectGUID(uint32_t guid) { m_uFocusObjectGUID = guid; }
    // The crouched collision box and its mark, or back to the standing box when the mark is set.
    void SetCrouchedBox(bool crouched);
    uint32_t GetDummyTolvoGUID() const { return m_uDummyTolvoGUID; }

    // The commands (0x8037), the rifle plant (0x8041), the bio-chip event (0x8063), the decoy request (0x8090) and end (0x8093),
    // each read only when its payload is whole; the rest to the actor.
    bool HandleMessage(const Tavik_Message* message) override;
    // A living player takes the command byte, stands where its client says it stands (unless a teleport
    // awaits its acknowledgement), derives its velocity from the time since the last commands, and
    // mirrors the weapon the commands name. The time stamp is kept whatever the health.
    void ProcessPlayerCommands(const KX_Msg_Player_Commands& commands, float time);
    // The command byte: crouching and its box, blind fire, cover, rolling, a thrown grenade.
    void HandleCommands(uint8_t commands);
    const KX_Msg_Player_Commands& GetLastCommands() const { return m_xLastCommands; }
    uint32_t GetCommandsReceived() const { return m_uCommandsReceived; }
    uint32_t GetStatus() const { return m_uStatus; }
    bool IsCrouched() const { return (m_uStatus & STATUS_CROUCHING) != 0; }
    // While the local player fires blindly from cover (read by the weapon's hit handler and the AI).
    bool IsBlindFiring() const { return (m_uStatus & STATUS_BLIND_FIRING) != 0; }
    bool IsUnderslungFiring() const { return (m_uStatus & STATUS_UNDERSLUNG_FIRE) != 0; }
    void SetUnderslungFiring(bool on) {
        m_uStatus = on ? (m_uStatus | STATUS_UNDERSLUNG_FIRE) : (m_uStatus & ~STATUS_UNDERSLUNG_FIRE);
    }
    uint8_t GetPrimaryAnimByte() const { return static_cast<uint8_t>(m_uStatus >> kStatusAnimShift); }
    Tavik_Vector_3 GetVelocity() const override { return m_xVelocity; }
    float GetMaxHealth() const { return m_fMaxHealth; }
    float GetRegenerationReserve() const { return m_fRegenerationReserve; }
    void SetRegenerationReserve(float reserve) { m_fRegenerationReserve = reserve; }
    // The weapon held at the player's hands and updated, then the end of a decoy whose fade has run out,
    // then the actor's update.
    void Update() override;
    // Footsteps for the AI while alive.
    bool ShouldMakeMovementNoiseForAI() const override;
    void CreateMovementNoiseForAI() override;
    // The actor's create message; the next client update is then due.
    void MakeCreateMessage() override;
    // The client half moves the player: the server only records the parent and its flag and tells the
    // client twins (0x803C), which put the player into the parent's dynamics; 0x803D ends the ride.
    void UseParentRelativeDynamics(uint32_t parentGuid, const Tavik_Matrix_3x3& relativeOrientation,
                                   const Tavik_Vector_3& relativePosition) override;
    void StopUsingParentRelativeDynamics() override;
    bool IsDestroyPending() const { return m_bDestroyPending; }
    // The player's update (56 bytes) for every client half, then the player-only update for the owner's
    // machine.
    void MakeClientUpdateMessage() override;
    // 0x8039: the health and regeneration reserve as a 9-bit number and whether the player's micro mines lie placed. A changed
    // word is sent three times; an unchanged one again once the resend clock passes 3 seconds.
    void MakeClientUpdateMessageForPlayer();
    static constexpr uint32_t kPrivateStatusResends = 3;
    static constexpr float kPrivateStatusResendTime = 3.0f;
    static constexpr float kPrivateStatusClockStep = 0.1f;
    // Puts the player's rifle volume at the spot; nothing while the player has no rifle volume.
    void PlantDodezaAtPosition(const Tavik_Vector_3& spot, float yaw);
    // True while the player is projected as a hologram: his double exists and holds his body.
    bool IsHoloDecoy() const;
    // The player's double; null when it has none or it is gone.
    KX_ServerActor_DummyTolvo* GetDummyTolvo() const;
    // A decoy request (0x8090): takes its range; when the double's state changes, hides the player (a
    // start), or moves the AI's knowledge and the fire between them (a swap or an end), and teleports the
    // player; then always tells the client twins and the double the new state, place and heading.
    void ProcessDummyTolvoMode(const KX_Msg_HoloDecoyRequest& request);
    // The fade before the decoy ends (0x8091, 0x8093): starts the countdown unless one runs, and tells
    // the owner and the double's client twins.
    void StartDecoyFlicker();
    // Ends the decoy: the player goes back to his body (projected) or stays where he is (decoy left).
    void EndDecoy();
    float GetDecoyRange() const { return m_fDecoyRange; }
    float GetDecoyFlickerTime() const { return m_fDecoyFlickerTime; }

    // The waypoint nearest a place, or, while a live physical object stands within a metre of it, a
    // linked waypoint found by wandering the links (at most kMaxWaypointWander steps). The place becomes
    // the waypoint's and only the yaw of the angles survives. False, with both unchanged, when the level
    // has no waypoints.
    static bool GetFreeWaypointNearPosition(Tavik_Vector_3& position, Tavik_Euler_3& angles);
    static constexpr uint32_t kMaxWaypointWander = 64;

    bool AreMicroMinesPlaced() const { return m_bMicroMinesPlaced; }
    void SetMicroMinesPlaced(bool placed) { m_bMicroMinesPlaced = placed; }
    uint32_t GetDodezaVolumeGUID() const { return m_uDodezaVolumeGUID; }
    // The last bio-chip event this player's client sent (its code; 0 before any).
    uint32_t GetLastBiochipEvent() const { return m_uLastBiochipEvent; }
    uint32_t GetBiochipEventCount() const { return m_uBiochipEventCount; }

    static Tavik_Hashed_List<KX_ServerActor_Player>& GetList() { return s_xList; }
    static Tavik_Hashed_List<KX_ServerActor_Player> s_xList;

protected:
    explicit KX_ServerActor_Player(uint32_t guid);
    // The flicker countdown and the range of a left decoy; either may end the decoy.
    void UpdateDecoyFlicker();
    void SendHitDirection(const Tavik_Vector_3& direction, bool urgent);
    // The health, damage and respawn messages, and the ability ones; false for any other.
    bool HandleHealthMessage(const Tavik_Message* message);
    bool HandleAbilityMessage(const Tavik_Message* message);
    bool TryKillMoveList(uint32_t type, const KX_ServerEntity_PhysicalObject* victim);
    void LaunchMine(bool spread);
    // A story player's rifle volume: the level's rifle-chip volume, or a new one; the owner is told.
    void TakeRifleVolume();
    // 0x8040 to the owner's machine: the rifle volume's GUID.
    void TellOwnerRifleVolume();
    // Runs work with the fire put aside (the record is sized and written without it), then restores it.
    template <typename Work>
    auto WithoutFire(Work work);

    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    bool m_bMicroMinesPlaced = false;
    // The bio-chip volume that stands for the planted rifle, and the decoy double; 999 for none.
    uint32_t m_uDodezaVolumeGUID = 999;
    uint32_t m_uDummyTolvoGUID = 999;
    uint32_t m_uFocusObjectGUID = 999;
    // The last private status word sent (its low bits are never set, so the first word always differs).
    uint32_t m_uLastPrivateStatus = 0xFFFFFFFFu;
    uint32_t m_uPrivateStatusResendsLeft = 0;
    float m_fPrivateStatusClock = 0.0f;
    float m_fDecoyRange = 30.0f;
    float m_fDecoyFlickerTime = 0.0f;
    uint32_t m_uLastBiochipEvent = 0;
    uint32_t m_uBiochipEventCount = 0;
    Tavik_EntityCreationData m_xCreationData;
    KX_Msg_Player_Commands m_xLastCommands;
    uint32_t m_uCommandsReceived = 0;
    Tavik_Vector_3 m_xVelocity;
    float m_fLastCommandTime = 0.0f;
    uint32_t m_uStatus = STATUS_HIDDEN_AS_HOLOGRAM | STATUS_REGENERATION |
                         (static_cast<uint32_t>(KX_Msg_Player_Commands::kNoAnim) << kStatusAnimShift);
    float m_fMaxHealth = kStartHealth;
    float m_fRegenerationReserve = 0.0f;
    float m_fRegenerationDelay = 0.0f;
    float m_fHitMessageDelay = fTAKE_HIT_MESSAGE_DELAY;
    float m_fMineTimer = -1.0f;
    uint32_t m_uMinesRemaining = kStartMines;
    bool m_bMineSpreadPending = false;
    Tavik_Vector_3 m_xMineLaunchVelocity;
    bool m_bUpdateDue = false;
    // A destroy while an external network runs waits this long, so the far machines hear of it first.
    float m_fDestroyDelay = kDeferredDestroyTime;
    bool m_bDestroyPending = false;
};
