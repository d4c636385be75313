// The sticky grenade (entity type 0x802F): it stays where it first strikes for up to 120 s (3 s for an
// NPC's throw) and a thrower has at most four out; a fifth sets off the one with the least time left.
// In flight it sticks to the first entity just ahead of it; loose and at rest, it hops after an active NPC
// within its seeking radius (3, 6 from upgrade level 2); stuck to something, it goes off within 4 s and the
// clients are told where (0x808A). Upgradeable (object type 9).
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ServerEntity_Grenade.h"
#include "game/weapons/KX_Upgradeable_Object.h"

// The stick message from the server grenade to its client twins: what it stuck to, where, the part of
// the hit and the bone.
struct KX_Msg_StickyGrenade_Attach : Tavik_Payload<KX_Msg_StickyGrenade_Attach, 0x808A, 24> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uGuid, m_xPoint, m_uHitPart, m_iBone); }

    uint32_t m_uGuid = 999;
    Tavik_Vector_3 m_xPoint;
    uint32_t m_uHitPart = 0;
    int32_t m_iBone = 0;
};

class KX_ServerEntity_StickyGrenade : public KX_ServerEntity_Grenade,
                                      public KX_Upgradeable_Object {
public:
    static constexpr uint16_t kClassification = 0x802F;
    static constexpr uint32_t kModelHash = 0x12D5ECF8;
    static constexpr uint32_t kUpgradeType = 9;
    static constexpr uint32_t kExplosionEffect = 0x5A8A4754;
    static constexpr float kLooseLifeTime = 120.0f;
    static constexpr int kMaxPerThrower = 4;
    static constexpr float kAttachedLifeTime = 4.0f;
    static constexpr uint16_t kMessageStuckOnYou = 0x808B;
    static constexpr float kHopEdgeSpeed = 2.0f;
    static constexpr float kHopCentreExtra = 16.0f;

    KX_ServerEntity_StickyGrenade(uint32_t ownerGuid, uint32_t guid);
    explicit KX_ServerEntity_StickyGrenade(uint32_t guid) : KX_ServerEntity_StickyGrenade(999, guid) {}
    // A save or level record: owned by nobody until the record names the thrower; null (the stream in
    // error) when the record cannot be read.
    static KX_ServerEntity_StickyGrenade* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_StickyGrenade(guid), data);
    }

    uint32_t GetExplosionEffectHashID() const override { return kExplosionEffect; }
    float GetBlastRadius() const override { return 6.0f; }
    // The player blocks of the frag grenade for every thrower: 125, 150 from upgrade level 2.
    KX_DamageBlock GetDamage() const override;
    // Whatever it strikes, it stays there.
    void ProcessImpact() override;
    // Keeps at most four of its thrower's out.
    void OnLaunch() override;
    // The grenade's update, then: stuck, it goes where its client twin rides the victim; flying, it sticks
    // to whatever entity lies just ahead; loose and at rest it looks for an NPC to hop after, and while it
    // has one it hops faster the nearer it is to it.
    void Update() override;
    // The blast; an unarmoured living NPC it is stuck to dies outright.
    void TimerReachedZero() override;
    // Sticks it: frozen, at most 4 s left, the clients and the victim told.
    void AttachToEntity(uint32_t guid, const Tavik_Vector_3& point, int32_t bone, uint32_t hitPart);
    float GetSeekingRadius() const;

    // The upgrade levels' own save record (const) stays callable beside the entity's.
    using KX_Upgradeable_Object::GetChunkBufferSize;
    using KX_Upgradeable_Object::FillInChunkBuffer;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    // Version 0 only; any other refuses the record (reader in error).
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    uint32_t GetStuckTo() const { return m_uStuckTo; }
    uint32_t GetSeekTarget() const { return m_uSeekTarget; }
    int32_t GetBone() const { return m_iBone; }

private:
    void LookForSeekTarget();
    void FollowWhatItStuckTo();
    void ProbeAhead();
    void HopTowardsSeekTarget();
    void SetImpulseTowards(const Tavik_Vector_3& target, float speed);

    uint32_t m_uStuckTo = 999;
    uint32_t m_uSeekTarget = 999;
    int32_t m_iBone = 0;
    uint32_t m_uHitPart = 0;
};
