// A player's character, server half: a server actor that joining and checkpoints create at the level's
// start. It does not move itself: it takes the local player's commands (0x8037) as sent, derives a
// velocity, keeps the stance bits AI and damage read, and mirrors the weapon the commands name with a
// server weapon that follows the commands' weapon state. It tells its client halves where it stands and
// how it fares (the player's update 0x8043 and the private status 0x8039). Damage and respawn, kill
// moves, mines, the decoy double, the rifle volume and the chip companions come later.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/player/KX_Msg_Player_Commands.h"

class Tavik_Chunk_Stream;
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

    float GetRestoreHealth() const { return m_fRestoreHealth; }
    void SetRestoreHealth(float health) { m_fRestoreHealth = health; }
    // Raises the health to the restore level.
    void RestoreHealth();
    bool IsDead() const { return GetHealth() <= 0.0f; }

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
    // True while the player's hologram decoy double is in play.
    bool IsHoloDecoy() const { return m_uDummyTolvoGUID != 999; }
    // A decoy request (0x8090): takes its range and tells the player's client halves the new mode, place
    // and heading. The double's own part waits for its server half; without it only the mode is told.
    void ProcessDummyTolvoMode(const KX_Msg_HoloDecoyRequest& request);
    // The fade before the decoy ends (0x8093): starts the countdown unless one runs, and tells the owner.
    void StartDecoyFlicker();
    float GetDecoyRange() const { return m_fDecoyRange; }
    // Tells the player's client twins that an electromagnetic pulse fried the chip (0x8017); nothing
    // is sent when no message can be had.
    void FryChip(uint32_t chip);
    static constexpr uint16_t kMessageChipsFried = 0x8017;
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
    void UpdateDecoyFlicker();

    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    float m_fRestoreHealth = kStartHealth;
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
    bool m_bUpdateDue = false;
};
