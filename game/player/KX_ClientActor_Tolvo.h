// A player character (character type 3) as every machine sees it, client half: the GI soldier plus the
// player character update, the kill move, the hologram state, the equipment attachments and the
// companion Dazidi's backpack animations, the motion animations it chooses itself (unless the network
// dictates one) with its hip and head posing, and the wall probe behind cover, mantling and vaulting.
// A player of another machine is one of these; each local player derives from it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/actors/KX_ClientActor_GI.h"

class Tavik_Animation;
class Tavik_Dynamic_Object;
class KX_Cutscene_KillMove;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;

class KX_ClientActor_Tolvo : public KX_ClientActor_GI {
public:
    static constexpr uint16_t kClassification = 0x8000;
    static constexpr int32_t kCharacterType = 3;

    // The character's flag word.
    static constexpr uint32_t kWallFlagHugging = 0x40000000u;
    static constexpr uint32_t kFlagNetworkAnim = 0x20000000u;
    static constexpr uint32_t kWallFlagFound = 0x10000000u;
    static constexpr uint32_t kFlagHolographic = 0x04000000u;
    // The wall distance when no wall was found.
    static constexpr float kNoWallDistance = 1.0e30f;
    // A wall nearer than this is near, for every user of the wall record.
    static constexpr float kNearWall = 0.65f;
    // The network slot that means none.
    static constexpr uint32_t kNoNetworkSlot = 0x99;
    // Motion slots.
    static constexpr uint32_t kSlotStandingIdle = 0;
    static constexpr uint32_t kSlotCrouchedIdle = 6;
    static constexpr uint32_t kSlotHugIdle = 10;
    static constexpr uint32_t kSlotHugMoveA = 11;
    static constexpr uint32_t kSlotHugMoveB = 12;
    static constexpr uint32_t kSlotHugStartA = 41;
    static constexpr uint32_t kSlotHugStartB = 42;
    static constexpr uint32_t kSlotCrouchedHugIdle = 19;
    static constexpr uint32_t kSlotCrouchedHugMoveA = 20;
    static constexpr uint32_t kSlotCrouchedHugMoveB = 21;
    static constexpr uint32_t kSlotFalling = 38;
    // The clothes scraping along a wall.
    static constexpr uint32_t kSoundClothesScrape = 1205;

    // Attachments (ids are name hashes; the helmet and the backpack are KX_NameID::kZoru and kDazidi).
    static constexpr uint32_t kAttachmentMicroMine = 0x50C938EEu;
    static constexpr uint32_t kAttachmentGrenade = 0x10ED0D4Eu;
    static constexpr uint32_t kAttachmentSyringe = 0x985EDD8Fu;
    static constexpr uint32_t kAttachmentHandItem = 0x6F1BB9A7u;
    static constexpr uint32_t kAttachmentStowedRifle = 0x9E59A412u;
    static constexpr uint32_t kAttachmentBeltGrenadeLeft = 0x89F00143u;
    static constexpr uint32_t kAttachmentBeltGrenadeRight = 0x89F00149u;
    static constexpr uint32_t kAttachmentBackpackChip = 0x3E23E419u;
    static constexpr uint32_t kAttachmentZoruChip = 0x482E54ADu;
    static constexpr uint32_t kAttachmentRifleChip = 0xB8EBD0ACu;
    static constexpr uint32_t kAttachmentPlantStand = 0xCC6A0CBAu;
    static constexpr uint32_t kAttachmentSpareMagazine = 0x9B6E4CE1u;
    static constexpr uint32_t kAttachmentVizazCreature = 0x06824DCBu;
    static constexpr uint32_t kNumTolvoAttachments = 9;
    static const AttachData s_axTolvoAttachments[kNumTolvoAttachments];

    // Backpack animations (its resting clip is KX_NameID::kDazidiRest).
    static constexpr uint32_t kDazidiPlant = 0x5D01FD9Bu;
    static constexpr uint32_t kDazidiSearchCorpse = 0xCA594DEAu;
    static constexpr uint32_t kDazidiSearchPile = 0x79CD1B1Bu;
    static constexpr uint32_t kDazidiReload = 0x3E29B3DEu;
    static constexpr uint32_t kDazidiHealthPack = 0x2C4906EEu;

    // What the last wall probe found (y points down).
    struct WallData {
        // Out of the wall towards the character; smoothed while hugging.
        Tavik_Vector_3 m_xNormal;
        // The point at the wall distance along the probe from the character's position.
        Tavik_Vector_3 m_xPoint;
        float m_fDistance = kNoWallDistance;
        // The wall's top above the feet; kNoWallDistance when no top was found within 3.5.
        float m_fHeight = 0.0f;
        // The cover height when the wall can be climbed onto, else 0.
        float m_fMantleHeight = 0.0f;
        // The cover height when the wall can be vaulted, seen from 1.6 or farther / from nearer; else 0.
        float m_fFarVaultHeight = 0.0f;
        float m_fNearVaultHeight = 0.0f;
        // Where a mantle or vault run-up should end.
        Tavik_Vector_3 m_xLedgeTarget;
    };

    KX_ClientActor_Tolvo();
    ~KX_ClientActor_Tolvo() override;
    // Made from the fields of the actor create message (character type 3); null when memory runs out.
    // Starts invisible in a multiplayer game.
    static KX_ClientActor_Tolvo* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                        int32_t textureIndex);

    // ---- Entity ----------------------------------------------------------------------------------------
    // The player character update (0x8043), the drop-pod respawn (0x8082), the kill move (0x805F) and
    // the hologram state (0x808F); the rest to the humanoid. A message too short for its id is consumed
    // without effect.
    bool HandleMessage(const Tavik_Message* message) override;
    // While a kill move plays only it and the sounds are updated.
    void Update() override;
    void Render() override;
    void RenderLate() override;
    void SetupAttachments() override;
    bool IsHostile(uint32_t otherGuid) const override;
    const char16_t* GetClassName() const override;
    int32_t GetClientSideDynamicsBBIndex() const override;
    bool UseClientSideDynamics() const override { return true; }
    bool RemoveSecondaryAnim(uint32_t layer, bool letFinish) override;
    void ResetAllAnimState() override;
    bool ShouldMakeMovementNoise() const override;
    void UpdateAnimation() override;
    void UpdateAnimState() override;
    bool IsAimStateRequired() const override;

    // ---- Cover -----------------------------------------------------------------------------------------
    bool IsHugging() const { return (m_uWallFlags & kWallFlagHugging) != 0; }
    uint32_t GetWallFlags() const { return m_uWallFlags; }
    const WallData& GetWallData() const { return m_xWallData; }
    const Tavik_Vector_3& GetWallNormal() const { return m_xWallData.m_xNormal; }
    float GetWallDistance() const { return m_xWallData.m_fDistance; }
    // Probes for the wall along `direction` (with none: into the near wall, else ahead of the body) and
    // fills the wall record.
    virtual void DetectWalls(const Tavik_Vector_3* direction);
    virtual void ResetWallDetection();
    // Leaves cover.
    virtual void StopHugging();
    void StopClothesScrapeSound();

    // ---- Line of sight ---------------------------------------------------------------------------------
    // The character's probes ask through these; null for a null request or no answer.
    virtual const Tavik_LOS_OutputData* LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input);
    virtual const Tavik_LOS_OutputData* LOSTestAgainstEverything(const Tavik_LOS_InputData* input);

    // ---- Animation -------------------------------------------------------------------------------------
    // The primary animation from the motion, unless the network dictates one.
    virtual void UpdateMotionAnims(const Tavik_Vector_3& velocity);
    void MoveSideways_WallHug_Stand(float speed, float side);
    // The body turns towards the aim; hips and head twist towards it.
    virtual void UpdateDynamicOrientations();
    // The Dazidi companion's backpack animations.
    virtual void StartDazidiAnim(uint32_t hash, bool looped, bool blend);
    virtual void UpdateDazidiAnims();
    virtual void FinishDazidiAnim();
    virtual void ResetDazidiAnim();
    // Whether a primary slot must be carried to the other machines (false for the ones every client
    // derives from the motion itself).
    virtual bool NeedToSendAnimToActors(uint32_t primary) const;
    uint32_t GetNetworkSlot() const { return m_uNetworkSlot; }
    // Seconds since the feet left the floor: the motion choice and the local player's camera read it.
    float GetTimeOffFloor() const { return m_fTimeOffFloor; }
    // A move that lets the character fall on sets how long it has been falling already.
    void SetTimeOffFloor(float seconds) { m_fTimeOffFloor = seconds; }
    float GetLastYaw() const { return m_fLastYaw; }

    // ---- Other -----------------------------------------------------------------------------------------
    // ---- The multiplayer drop pod ---------------------------------------------------------------------
    // The pod and its passenger (a copy of the character with helmet, rifle and backpack) exist only in
    // multiplayer games. While its player is arriving (status 5 in the score table) the pod falls onto
    // the start point, shakes the nearby local cameras once when it lands and fades while the passenger
    // climbs out; a particle effect marks its root. Drawn only while the character is dead.
    static constexpr uint32_t kDropPodLandingAnim = 0x34A31310u;
    static constexpr uint32_t kDropPodPassengerAnim = 0xC162CC83u;
    static constexpr uint32_t kDropPodPassenger = 0xEBCC61D0u;  // "drop_pod_passenger"
    static constexpr uint32_t kDropPodEffectTemplate = 0xB609234Fu;
    static constexpr uint32_t kDropPodRifleModel = 0xB6678FDFu;
    static constexpr uint16_t kDropPodEffectFlags = 0x2F;
    static constexpr int32_t kDropPodCollisionBox = 23;
    static constexpr float kDropPodCollisionStart = 0.7f;
    static constexpr float kDropPodCollisionEnd = 1.0f;
    static constexpr float kDropPodShakeAmplitude = 0.025f;
    static constexpr float kDropPodShakeFrequency = 30.0f;
    static constexpr float kDropPodShakeDuration = 0.5f;
    static constexpr float kDropPodShakeRadius = 30.0f;
    static constexpr int32_t kStatusInPlay = 3;
    static constexpr int32_t kStatusArriving = 5;
    void RenderDropPod();
    // The respawn in the drop pod (0x8082): teleports the character and starts the pod's fall.
    void HandleDropPodRespawn(const Tavik_Message* message);
    // The passenger follows the character's skin, and the pod has its collision box from 70 % to 100 %
    // of its landing.
    void UpdateDropPod();
    Tavik_Animation* GetDropPodAnimation() const { return m_pxDropPodAnimation; }
    // Where the pod stands while it comes down (the start point of the last respawn).
    const Tavik_Vector_3& GetDropPodPosition() const { return m_xDropPodPosition; }
    Tavik_Animation* GetDropPodPassenger() const;
    const Tavik_Dynamic_Object* GetDropPodCollision() const { return m_pxDropPodCollision; }
    uint32_t GetDropPodEffect() const { return m_uDropPodEffect; }
    bool IsDropPodLandingShakeDone() const { return m_ucLandingShakeDone != 0; }
    // The character's own part of a multiplayer forced death: hidden.
    virtual void ForceDeadForMultiplayer();
    // Set while the hologram state says the character is the hologram.
    virtual bool IsHoloDecoy() const { return (m_uWallFlags & kFlagHolographic) != 0; }
    KX_Cutscene_KillMove* GetKillMove() const { return m_pxKillMove; }

    // Seconds the aim has been held (the local player's).
    float m_fAimHoldTime = 0.0f;

    static Tavik_Hashed_List<KX_ClientActor_Tolvo> s_xList;

protected:
    explicit KX_ClientActor_Tolvo(uint16_t classification);

    void HandlePlayerUpdate(const Tavik_Message* message);
    void HandleKillMove(const Tavik_Message* message);
    void HandleHologramState(const Tavik_Message* message);
    // 0 while touching the floor, else grows by the frame's step. Every character's own frame runs it once,
    // the local player's included, so the one timer is never left at a move's value.
    void UpdateTimeOffFloor();
    // In multiplayer the helmet belongs to the skin worn (the Zoru character's), not to the character type.
    void ShowHelmetOfSkinInUse();
    // The pod's passenger with its three models, hung in the pod.
    void CreateDropPodPassenger();
    // The pod's effect at its root marker: a new one, or the live one moved there.
    void PlaceDropPodEffect(const Tavik_Vector_3& podPosition, bool create);
    void FinishDropPodEffect();
    // Gives the pod's collision block back to the dynamics pool (nothing without one).
    void ReleaseDropPodCollision();
    // The finished bit of the backpack's primary animation (true without one).
    bool HasDazidiAnimFinished() const;
    uint32_t GetDazidiAnim() const;
    void ShowAttachmentIfPresent(uint32_t id, bool show);
    bool IsAttachmentVisible(uint32_t id) const;
    void PlayClothesScrapeSound();

    // The character's flag word (hugging, network animation, wall found, holographic).
    uint32_t m_uWallFlags = 0;
    WallData m_xWallData;
    float m_fLastYaw = 0.0f;
    uint32_t m_uNetworkSlot = kNoNetworkSlot;
    KX_Cutscene_KillMove* m_pxKillMove = nullptr;
    Tavik_Animation* m_pxDropPodAnimation = nullptr;
    Tavik_Vector_3 m_xDropPodPosition;
    uint8_t m_ucLandingShakeDone = 0;
    uint32_t m_uDropPodEffect = 0;
    Tavik_Dynamic_Object* m_pxDropPodCollision = nullptr;
    float m_fTimeOffFloor = 0.0f;
};
