#include "game/vehicles/KX_ClientEntity_WaveNPC.h"

#include <new>

#include "engine/entity/Tavik_Entity_Client.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"

namespace {

// Kind 4 has no entity of its own; kinds 0 to 8 are the others.
constexpr int32_t kKindWithoutEntity = 4;
constexpr int32_t kLastKind = 8;
constexpr uint32_t kMuzzleMarker = 0xc0aa4661u;  // "muzzle"

}  // namespace

// The skin and animation are named by index in the cutscene's name tables; a wave NPC has no texture.
KX_ClientEntity_WaveNPC::KX_ClientEntity_WaveNPC(const KX_Msg_WaveNPC_ClientUpdateStandard& update)
    : Tavik_ClientEntity_ServerCutsceneActorHierarchy(update.m_uCutsceneHash, update.m_sSkinIndex,
                                                      update.m_sAnimationIndex, update.m_iAnimationMode,
                                                      update.m_fAnimationStart, update.m_uFlags, 0, false),
      m_iKind(update.m_iKind) {}

KX_ClientEntity_WaveNPC* KX_ClientEntity_WaveNPC::Create(const KX_Msg_WaveNPC_ClientUpdateStandard* update) {
    if (update == nullptr || update->m_iKind < 0 || update->m_iKind > kLastKind ||
        update->m_iKind == kKindWithoutEntity) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_WaveNPC(*update);
}

KX_ClientEntity_WaveNPC* KX_ClientEntity_WaveNPC::FindEntity(uint32_t guid) {
    return dynamic_cast<KX_ClientEntity_WaveNPC*>(Tavik_Entity_Client::s_xList.FindObject(guid));
}

void KX_ClientEntity_WaveNPC::GetMuzzlePositionAndOrientation(Tavik_Vector_3& position,
                                                              Tavik_Matrix_3x3& orientation) const {
    if (GetMarkerPosAndOri(kMuzzleMarker, &position, &orientation)) {
        return;
    }
    position = GetCurrentPosition();
    orientation = GetCurrentOrientation();
}
