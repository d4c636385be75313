// The grenade launcher's round (entity type 0x801F): a shell under half gravity, applied by hand, that
// bursts over its aim point (or when its fuse runs out) into a fan of fragment bomblets carrying the
// launcher's damage. The shell itself deals no damage.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_Grenade.h"

class KX_ServerEntity_FragmentMortarShell : public KX_ServerEntity_Grenade {
public:
    static constexpr uint16_t kClassification = 0x801F;
    static constexpr uint16_t kBombletType = 0x8020;
    static constexpr uint32_t kModelHash = 0x3378B801u;
    static constexpr uint32_t kBurstEffect = 0x05613F08u;
    static constexpr uint32_t kDefaultBombletCount = 6;
    // A saved count above this is refused: each bomblet is an entity of its own.
    static constexpr uint32_t kMaxSavedBomblets = 16;
    static constexpr uint32_t kSaveVersion = 1;
    // Closer than this horizontally (squared) to its aim point, the shell bursts.
    static constexpr float kBurstSquaredDistance = 1.0f;
    static constexpr float kBombletSpeed = 3.0f;
    static constexpr uint32_t kHalfGravityLevel = 8;
    static const KX_DamageBlock s_xDefaultBombletDamage;

    explicit KX_ServerEntity_FragmentMortarShell(uint32_t guid);
    ~KX_ServerEntity_FragmentMortarShell() override;
    // A save or level record; null (the stream in error) when it cannot be read.
    static KX_ServerEntity_FragmentMortarShell* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_FragmentMortarShell(guid), data);
    }

    // Half gravity, the grenade's update, then the burst over the aim point.
    void Update() override;
    float GetBlastRadius() const override { return 1.0f; }
    KX_DamageBlock GetDamage() const override { return KX_DamageBlock::s_xZeroDamageBlock; }
    // The burst: the bomblets, their noise for NPCs when a player fired, and the burst effect; once.
    void TimerReachedZero() override;
    virtual void SetTargetPos(const Tavik_Vector_3& position);
    virtual void SetTimer(float seconds) { m_fTimer = seconds; }

    void SetBombletCount(uint32_t count) { m_uBombletCount = count; }
    uint32_t GetBombletCount() const { return m_uBombletCount; }
    void SetBombletDamage(const KX_DamageBlock& damage) { m_xBombletDamage = damage; }
    const KX_DamageBlock& GetBombletDamage() const { return m_xBombletDamage; }
    const Tavik_Vector_3& GetTargetPos() const { return m_xTargetPosition; }
    bool HasTarget() const { return m_bHasTarget; }

    // Version 1: the projectile's block, then count, damage, aim point and its flag; version 0 has the
    // count and damage only, other versions nothing of the shell's own.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    // Five floats in component order.
    static bool WriteDamage(Tavik_DataWriter& writer, const KX_DamageBlock& damage);
    static bool ReadDamage(Tavik_DataReader& reader, KX_DamageBlock& damage);

private:
    uint32_t m_uBombletCount = kDefaultBombletCount;
    KX_DamageBlock m_xBombletDamage = s_xDefaultBombletDamage;
    Tavik_Vector_3 m_xTargetPosition{0.0f, 0.0f, 0.0f};
    bool m_bHasTarget = false;
};
