#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

#include <new>

#include "game/core/KX_Connection.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"

namespace {
namespace KX_ServerEntity_WaveNPC_scope {

constexpr uint32_t kLogFlags = 2;

template <class Kind>
KX_ServerEntity_WaveNPC* Make(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex, int32_t animationIndex,
                              uint32_t animationMode, float animationStart, uint32_t twinGuid) {
    return new (std::nothrow) Kind(actor, skinIndex, animationIndex, animationMode, animationStart, twinGuid);
}

}  // namespace KX_ServerEntity_WaveNPC_scope
}  // namespace

using namespace KX_ServerEntity_WaveNPC_scope;

KX_ServerEntity_WaveNPC* KX_ServerEntity_WaveNPC::Create(uint32_t kind, KX_ServerCutscene_Actor_WaveNPC* actor,
                                                         int32_t skinIndex, int32_t animationIndex,
                                                         uint32_t animationMode, float animationStart,
                                                         uint32_t twinGuid) {

    KX_ServerEntity_WaveNPC* npc = nullptr;
    switch (kind) {
        case 0: npc = Make<KX_ServerEntity_WaveNPC_SandR>(actor, skinIndex, animationIndex, animationMode, animationStart, twinGuid); break;
        case 1: npc = Make<KX_ServerEntity_WaveNPC_Zovadazman>(actor, skinIndex, animationIndex, animationMode, animationStart, twinGuid); break;
        case 2: npc = Make<KX_ServerEntity_WaveNPC_SunLegion>(actor, skinIndex, animationIndex, animationMode, animationStart, twinGuid); break;
        case 3: npc = Make<KX_ServerEntity_WaveNPC_DuzarerRiderDismounted>(actor, skinIndex, animationIndex, animationMode, animationStart, twinGuid); break;
        case 5: npc = Make<KX_ServerEntity_WaveNPC_FlakCannon>(actor, skinIndex, animationIndex, animationMode, animationStart, twinGuid); break;
        case 6: npc = Make<KX_ServerEntity_WaveNPC_HeavyArmouredRivu>(actor, skinIndex, animationIndex, animationMode, animationStart, twinGuid); break;
        case 7: npc = Make<KX_ServerEntity_WaveNPC_AttackVirud>(actor, skinIndex, animationIndex, animationMode, animationStart, twinGuid); break;
        case 8: npc = Make<KX_ServerEntity_WaveNPC_TraitorGeneralVirud>(actor, skinIndex, animationIndex, animationMode, animationStart, twinGuid); break;
        default: return nullptr;
    }
    if (npc == nullptr) {
        return nullptr;
    }
    // The attack dropships fly with the actor's craft parameter.
    if (actor != nullptr && (kind == 7 || kind == 8)) {
        npc->SetAttackCraftParameter(actor->m_fAttackCraftParameter);
    }
    KX_Connection::Log(kLogFlags, u"Wave NPC %d of kind %d is made", static_cast<int>(npc->GetGuid()),
                       static_cast<int>(kind));
    return npc;
}

KX_ServerEntity_WaveNPC::KX_ServerEntity_WaveNPC(uint32_t kind, KX_ServerCutscene_Actor_WaveNPC* actor,
                                                 int32_t skinIndex, int32_t animationIndex, uint32_t animationMode,
                                                 float animationStart, uint32_t twinGuid)
    : Tavik_ServerEntity_ServerCutsceneActorHierarchy(actor, skinIndex, animationIndex, animationMode, animationStart,
                                                      twinGuid),
      m_pxWaveActor(actor),
      m_uKind(kind) {
    if (actor != nullptr) {
        if ((actor->m_uWaveFlags & KX_ServerCutscene_Actor_WaveNPC::FLAG_INVULNERABLE) != 0) {
            m_uEntityFlags |= FLAG_INVULNERABLE;
        }
        if ((actor->m_uWaveFlags & KX_ServerCutscene_Actor_WaveNPC::FLAG_INVULNERABLE_SCRIPTED) != 0) {
            m_uEntityFlags |= FLAG_INVULNERABLE_SCRIPTED;
        }
    }
}

KX_ServerEntity_WaveNPC::~KX_ServerEntity_WaveNPC() {
    // Told while this is still a wave NPC: the engine's part tells the actor again, which then finds
    // nothing to forget.
    if (m_pxWaveActor != nullptr) {
        m_pxWaveActor->ReleaseEntity();
    }
}

void KX_ServerEntity_WaveNPC::SetAsDestroyed() {
    if (!m_bReportedDestroyed) {
        m_bReportedDestroyed = true;
        KX_Connection::Log(kLogFlags, u"Wave NPC %d is destroyed", static_cast<int>(GetGuid()));
    }
    Tavik_ServerEntity_ServerCutsceneActorHierarchy::SetAsDestroyed();
}

void KX_ServerEntity_WaveNPC::NotifyActorDestroyed(KX_ServerCutscene_Actor_WaveNPC* actor) {
    if (actor == m_pxWaveActor) {
        m_pxWaveActor = nullptr;
    }
    Tavik_ServerEntity_ServerCutsceneActorHierarchy::NotifyActorDestroyed(actor);
}
