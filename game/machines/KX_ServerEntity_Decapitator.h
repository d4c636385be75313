// Level entity type 0x8016: a decapitator drone, server half. It belongs to a drone team, swarms with
// its team-mates, dives at the team's target and blows up near an actor, after bouncing off the world
// too often, when shot down, or on a delay the team sets. Each frame its velocity is the sum of six
// steering terms, each and the sum capped at the top speed.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/core/KX_DamageBlock.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;
class KX_ServerEntity_DecapitatorTeam;
struct KX_Msg_Damage;

class KX_ServerEntity_Decapitator : public KX_ServerEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 0x8016;
    static constexpr uint32_t kNone = 999;
    static constexpr uint32_t kRecordVersion = 2;
    static constexpr float kStartHealth = 25.0f;
    static constexpr float kNoFloor = 1.0e30f;
    static constexpr uint32_t kSkin = 0x1B8FA7F2u;
    static constexpr uint32_t kAnimation = 0xFAEEBBB3u;
    static constexpr uint32_t kExplosionEffect = 0x436C7BE9u;
    static constexpr uint32_t kExplosionWeapon = 81;

    // Own flags.
    static constexpr uint8_t FLAG_HAS_HOME = 0x80;
    static constexpr uint8_t FLAG_COLLISION_LATCH = 0x40;
    static constexpr uint8_t FLAG_LAUNCHING = 0x20;
    // Dynamics flags it drives.
    static constexpr uint16_t DYNAMICS_IGNORE_OBJECTS = 0x100;
    static constexpr uint16_t DYNAMICS_INACTIVE = 0x400;
    static constexpr uint16_t DYNAMICS_COLLIDED = 0x8000;
    // The bit of the physical object's flag word the launcher's crush looks for.
    static constexpr uint32_t kCrushableBit = 0x80000000u;

    static float s_fCullRangeSq;
    static float s_fTargettingConstant;
    static float s_fHeightCorrectConstant;
    static float s_fMaxSpeed;
    static float s_fActorCheckPeriod;
    static float s_fBlastRadius;
    static float s_fLargeTriggerRadiusSq;
    static float s_fNormalTriggerRadiusSq;
    static float s_fImpulseDecayFraction;
    static const float s_fSeparationConstant[3];
    static const KX_DamageBlock s_xPrematureDamage;
    static const KX_DamageBlock s_xDamage;

    // Health 25, a moving body that ignores objects, the drone's model and its random start values
    // (drawn from the shared generator in a fixed order); joins the class list.
    explicit KX_ServerEntity_Decapitator(uint32_t guid);
    ~KX_ServerEntity_Decapitator() override;

    // Constructs the drone and reads its record; null (stream in error) when it cannot.
    static KX_ServerEntity_Decapitator* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    void Update() override;
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    // The drone's part (version and team), then the game physical object's record.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer;

    virtual void StateChange(uint32_t state);
    // Message 84 with the team's state and hidden flag; nothing when no message is free.
    void MakeClientUpdateMessage() override;
    virtual void CalculateBounceVelocity(Tavik_Vector_3& out);
    virtual void CalculateFlockingVelocity(Tavik_Vector_3& out);
    virtual void CalculateRandomVelocity(Tavik_Vector_3& out);
    virtual void CalculateTargettingVelocity(Tavik_Vector_3& out);
    virtual void CalculateLaunchVelocity(Tavik_Vector_3& out);
    virtual void CheckForDetonation();
    virtual void UpdateOrientation();

    void SetInitialPosition(const Tavik_Vector_3& position);
    void MakeDeadWithDelay(float seconds) { m_fDeathDelay = seconds; }
    // Parks the drone at the position, switched off and passing through the given body, for the delay.
    void BeginLaunch(const Tavik_Vector_3& position, float delay, int32_t handleToIgnore);
    // Once only: destroyed, the team told, the effect and the explosion (the premature block or the full one).
    void Detonate(bool chain, bool premature);

    uint32_t GetTeam() const { return m_uTeamGuid; }
    void SetTeam(uint32_t team) { m_uTeamGuid = team; }
    uint32_t GetTargetGuid() const { return m_uTargetGuid; }
    void SetTargetGuid(uint32_t target) { m_uTargetGuid = target; }
    float GetFloorLimit() const { return m_fFloorLimit; }
    void SetFloorLimit(float limit) { m_fFloorLimit = limit; }
    float GetDeathDelay() const { return m_fDeathDelay; }
    const Tavik_Vector_3& GetHomePosition() const { return m_xHomePosition; }
    uint8_t GetFlags() const { return m_ucFlags; }
    uint32_t GetBouncesLeft() const { return m_uBouncesLeft; }
    float GetBounceTimer() const { return m_fBounceTimer; }
    void SetBounceTimer(float seconds) { m_fBounceTimer = seconds; }
    void SetBounceDirection(const Tavik_Vector_3& direction) { m_xBounceDirection = direction; }
    float GetProximityTimer() const { return m_fProximityTimer; }
    void SetProximityTimer(float seconds) { m_fProximityTimer = seconds; }
    float GetLaunchTimer() const { return m_fLaunchTimer; }
    float GetBobPhase() const { return m_fBobPhase; }
    float GetSpinPhase() const { return m_fSpinPhase; }
    float GetWanderAmplitude() const { return m_fWanderAmplitude; }
    const Tavik_Vector_3& GetWanderFrequencies() const { return m_xWanderFrequencies; }
    float GetSeparationTarget() const { return m_fSeparationTarget; }
    float GetSeparationChangeTimer() const { return m_fSeparationChangeTimer; }

    // The live drone team of this drone; null when it has none.
    KX_ServerEntity_DecapitatorTeam* FindTeam() const;

    static Tavik_Hashed_List<KX_ServerEntity_Decapitator>& GetList() { return s_xList; }
    static Tavik_Hashed_List<KX_ServerEntity_Decapitator> s_xList;

protected:
    // Destroyed, the team told, the effect and the explosion with the block; the caller checked it lives.
    void Explode(bool chain, const KX_DamageBlock& damage);
    // The team's state, 0 without a team.
    uint32_t TeamState() const;

    uint32_t m_uTeamGuid = kNone;
    float m_fFloorLimit = kNoFloor;
    float m_fBobPhase = 0.0f;
    uint32_t m_uTargetGuid = kNone;
    Tavik_Vector_3 m_xHomePosition;
    Tavik_Vector_3 m_xWanderFrequencies;
    Tavik_Vector_3 m_xBounceDirection;
    float m_fBounceTimer = 0.0f;
    float m_fProximityTimer = 0.0f;
    float m_fSeparationChangeTimer = 0.0f;
    float m_fSeparationTarget = 0.0f;
    float m_fSeparationCurrent = 0.0f;
    float m_fWanderAmplitude = 0.0f;
    float m_fCohesionWeight = 1.5f;
    uint8_t m_ucFlags = 0;
    float m_fDeathDelay = -1.0f;
    float m_fSpinPhase = 0.0f;
    float m_fLaunchTimer = 0.0f;
    uint32_t m_uBouncesLeft = 3;
};
