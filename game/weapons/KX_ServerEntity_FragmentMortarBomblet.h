// A bomblet of the grenade launcher's shell (entity type 0x8020): it tumbles away from the burst and
// explodes on its first contact or when its fuse runs out, with the damage its shell gave it.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_Grenade.h"

class KX_ServerEntity_FragmentMortarBomblet : public KX_ServerEntity_Grenade {
public:
    static constexpr uint16_t kClassification = 0x8020;
    static constexpr uint32_t kModelHash = 0x10ED0D4Eu;
    static constexpr uint32_t kExplosionEffect = 0xD7A1E48Bu;
    static constexpr float kFuse = 10.0f;
    static constexpr float s_fBlastRadius = 5.0f;
    static constexpr uint32_t kSaveVersion = 0;

    explicit KX_ServerEntity_FragmentMortarBomblet(uint32_t guid);
    ~KX_ServerEntity_FragmentMortarBomblet() override;
    static KX_ServerEntity_FragmentMortarBomblet* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_FragmentMortarBomblet(guid), data);
    }

    // The blast of a bomblet of this kind is ignored, so that a shell's fan does not go off as one chain.
    // A blast names the one who fired it as its attacker; the kind of what exploded is in the damage
    // message's header, set as the blast was sent, since a blast dealt deep in a chain of explosions is
    // delivered a frame later, when the bomblet that went off has been deleted.
    bool HandleMessage(const Tavik_Message* message) override;
    void ProcessImpact() override { TimerReachedZero(); }
    KX_DamageBlock GetDamage() const override { return m_xDamage; }
    float GetBlastRadius() const override { return s_fBlastRadius; }
    void TimerReachedZero() override;
    void SetDamage(const KX_DamageBlock& damage) { m_xDamage = damage; }

    // Version 0: the projectile's block, then the damage; another version reads nothing of its own.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

private:
    KX_DamageBlock m_xDamage;
};
