// A wave NPC's server half: a scripted enemy that rides its wave actor's track and fights, takes damage
// and dies. Each NPC kind has a class of its own on this one.
// Not built yet beyond what the wave's actors ask of it: the kinds are shells that keep the actor's
// health, firing flags and state (3 dead) and report themselves in the log; they neither fight nor take
// damage, and their client twins are the engine's cutscene actor twins.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorHierarchy.h"

class KX_ServerCutscene_Actor_WaveNPC;

class KX_ServerEntity_WaveNPC : public Tavik_ServerEntity_ServerCutsceneActorHierarchy {
public:
    static constexpr uint32_t STATE_ALIVE = 0;
    static constexpr uint32_t STATE_DYING = 2;
    static constexpr uint32_t STATE_DEAD = 3;
    // Set from the actor's flags 0x10 and 0x08: the NPC cannot be harmed.
    static constexpr uint32_t FLAG_INVULNERABLE = 0x10000;
    static constexpr uint32_t FLAG_INVULNERABLE_SCRIPTED = 0x20000;

    // The entity of an NPC kind (0-8 but 4), made for the actor with the references the engine's own
    // actor entity takes; null for a kind without an entity or when memory runs out.
    static KX_ServerEntity_WaveNPC* Create(uint32_t kind, KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                           int32_t animationIndex, uint32_t animationMode, float animationStart,
                                           uint32_t twinGuid);

    KX_ServerEntity_WaveNPC(uint32_t kind, KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                            int32_t animationIndex, uint32_t animationMode, float animationStart, uint32_t twinGuid);
    ~KX_ServerEntity_WaveNPC() override;

    void SetAsDestroyed() override;

    bool IsDead() const { return m_uState == STATE_DEAD; }
    bool IsDamageable() const {
        return !IsDead() && (m_uEntityFlags & (FLAG_INVULNERABLE | FLAG_INVULNERABLE_SCRIPTED)) == 0;
    }
    bool ShouldAnimChange() const { return m_uState != STATE_DYING && m_uState != STATE_DEAD; }
    void EnableFiring(bool enable) { m_bFiringEnabled = enable; }
    void ShootToMiss(bool miss) { m_bShootToMiss = miss; }
    // The actor goes before the entity: the entity no longer tells it anything.
    void NotifyActorDestroyed(KX_ServerCutscene_Actor_WaveNPC* actor);

    uint32_t GetKind() const { return m_uKind; }
    uint32_t GetState() const { return m_uState; }
    void SetState(uint32_t state) { m_uState = state; }
    float GetHealth() const { return m_fHealth; }
    float GetMaxHealth() const { return m_fMaxHealth; }
    void SetHealth(float health) { m_fHealth = health; }
    void SetMaxHealth(float health) { m_fMaxHealth = health; }
    uint32_t GetEntityFlags() const { return m_uEntityFlags; }
    bool IsFiringEnabled() const { return m_bFiringEnabled; }
    bool IsShootingToMiss() const { return m_bShootToMiss; }
    // The attack dropship kinds' craft parameter, handed on by the actor.
    void SetAttackCraftParameter(float parameter) { m_fAttackCraftParameter = parameter; }
    float GetAttackCraftParameter() const { return m_fAttackCraftParameter; }

protected:
    KX_ServerCutscene_Actor_WaveNPC* m_pxWaveActor;

private:
    uint32_t m_uKind;
    uint32_t m_uState = STATE_ALIVE;
    uint32_t m_uEntityFlags = 0;
    float m_fHealth = 40.0f;
    float m_fMaxHealth = 40.0f;
    float m_fAttackCraftParameter = 3.0f;
    bool m_bFiringEnabled = false;
    bool m_bShootToMiss = false;
    bool m_bReportedDestroyed = false;
};

// The kinds, by NPC kind number: 0 SandR, 1 Zovadazman, 2 SunLegion, 3 DuzarerRiderDismounted (4 has no
// entity), 5 FlakCannon, 6 HeavyArmouredRivu, 7 AttackVirud, 8 TraitorGeneralVirud.
#define KX_WAVENPC_KIND_SHELL(Name, Number)                                                                          \
    class KX_ServerEntity_WaveNPC_##Name : public KX_ServerEntity_WaveNPC {                                         \
    public:                                                                                                          \
        static constexpr uint32_t kKind = Number;                                                                    \
        KX_ServerEntity_WaveNPC_##Name(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex, int32_t animationIndex, \
                                       uint32_t animationMode, float animationStart, uint32_t twinGuid)               \
            : KX_ServerEntity_WaveNPC(kKind, actor, skinIndex, animationIndex, animationMode, animationStart, twinGuid) {} \
    };

KX_WAVENPC_KIND_SHELL(SandR, 0)
KX_WAVENPC_KIND_SHELL(Zovadazman, 1)
KX_WAVENPC_KIND_SHELL(SunLegion, 2)
KX_WAVENPC_KIND_SHELL(DuzarerRiderDismounted, 3)
KX_WAVENPC_KIND_SHELL(FlakCannon, 5)
KX_WAVENPC_KIND_SHELL(HeavyArmouredRivu, 6)
KX_WAVENPC_KIND_SHELL(AttackVirud, 7)
KX_WAVENPC_KIND_SHELL(TraitorGeneralVirud, 8)

#undef KX_WAVENPC_KIND_SHELL
