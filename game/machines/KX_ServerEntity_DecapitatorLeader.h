// Level entity type 0x8033: the lead drone of a decapitator team, server half. A drone that flies routes
// over the navigation graph: it wanders between random points around the team's launch point while the
// team searches, chases the target along a route while it attacks, stops five units short and zaps it
// with an arc, turns smoothly towards what it looks at, and blows up only on touching a player.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/core/Tavik_FieldList.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;
class Tavik_DataWriter;

// The lead drone's zap (server to client twin): the GUID of the actor it hit.
struct KX_Msg_DecapitatorLeader_Zap : Tavik_Payload<KX_Msg_DecapitatorLeader_Zap, 0x8065, 4> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uTarget); }

    uint32_t m_uTarget = 999;
};

class KX_ServerEntity_DecapitatorLeader : public KX_ServerEntity_Decapitator {
public:
    static constexpr uint16_t kClassification = 0x8033;
    static constexpr uint32_t kLeadVersion = 2;
    static constexpr int32_t kMaxRoute = 64;
    static constexpr uint32_t kSkin = 0xCF3181B9u;
    static constexpr uint32_t kIdleAnimation = 0x9AF5002Du;
    static constexpr uint32_t kAttackAnimation = 0x9AF7E6A3u;
    static constexpr uint32_t kOldAnimation = 0x7DD1149Bu;
    static constexpr uint32_t kAfterAttackAnimation = 0xA4048D1Fu;
    static constexpr int32_t kBox = 27;
    static constexpr float kDefaultWanderRadius = 10.0f;
    static constexpr float kAttackCooldown = 3.0f;
    static constexpr float kReplanPeriod = 0.1f;
    static constexpr float kStopShortSquared = 25.0f;
    static constexpr float kZapRangeSquared = 26.0f;
    static constexpr float kZapDamage = 20.0f;
    static constexpr float kLookHeight = 1.5f;
    static constexpr float kRouteHeight = 3.0f;
    static constexpr uint32_t kRouteLinks = 3;

    // The drone's construction and draws, then the lead's model, no cohesion or wander, box 27.
    explicit KX_ServerEntity_DecapitatorLeader(uint32_t guid);
    ~KX_ServerEntity_DecapitatorLeader() override;

    static KX_ServerEntity_DecapitatorLeader* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    void Update() override;
    // The drone's record, then the lead's part (version, wander radius, attack cooldown).
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_Decapitator::InitialiseFromChunkBuffer;

    void StateChange(uint32_t state) override;
    void CalculateFlockingVelocity(Tavik_Vector_3& out) override;
    void CalculateTargettingVelocity(Tavik_Vector_3& out) override;
    void CheckForDetonation() override;
    void UpdateOrientation() override;
    void UpdateRoute();

    int32_t GetRouteCount() const { return m_iRouteCount; }
    int32_t GetRouteIndex() const { return m_iRouteIndex; }
    uint16_t GetRouteEntry(int32_t index) const { return index >= 0 && index < kMaxRoute ? m_ausRoute[index] : 0; }
    float GetWanderRadius() const { return m_fWanderRadius; }
    float GetAttackCooldown() const { return m_fAttackCooldown; }
    void SetAttackCooldown(float seconds) { m_fAttackCooldown = seconds; }
    float GetSpeedFactor() const { return m_fSpeedFactor; }
    const Tavik_Quat& GetDesiredOrientation() const { return m_xDesiredOrientation; }
    void SetDesiredOrientation(const Tavik_Quat& orientation) { m_xDesiredOrientation = orientation; }

    static Tavik_Hashed_List<KX_ServerEntity_DecapitatorLeader> s_xList;

protected:
    // Whether this lead's client half lives in this process (a host) and its attack animation has
    // played out: the server body then follows with the animation after it.
    virtual bool HasClientFinishedAttack() const;

private:
    void Zap();

    uint16_t m_ausRoute[kMaxRoute] = {};
    int32_t m_iRouteCount = 0;
    int32_t m_iRouteIndex = 0;
    float m_fRouteTimer = 0.0f;
    float m_fWanderRadius = kDefaultWanderRadius;
    float m_fSpeedFactor = 1.0f;
    float m_fAttackCooldown = kAttackCooldown;
    Tavik_Quat m_xDesiredOrientation;
};
