/*
 * Adds engine smoke and a single burst to a bomber's death. HandleMessage creates the smoke when
 * the death message arrives, before the base acts on it, and StateDead then moves it with the
 * engine and sets off the burst near the end. The smoke is held by handle and looked up at each
 * use, so an effect that has gone is simply skipped.
 */
#include "game/vehicles/KX_ClientEntity_WaveNPC_SunLegion.h"

#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/vehicles/KX_Msg_WaveNPC_Dead.h"

Tavik_Hashed_List<KX_ClientEntity_WaveNPC_SunLegion> KX_ClientEntity_WaveNPC_SunLegion::s_xList(4);

KX_ClientEntity_WaveNPC_SunLegion::KX_ClientEntity_WaveNPC_SunLegion(const KX_Msg_WaveNPC_ClientUpdateStandard& update)
    : KX_ClientEntity_WaveNPC(update) {
    s_xList.AddToList(this);
    KX_HUD_Radar::s_xFlakCannonRadarList.AddToList(this);
}

KX_ClientEntity_WaveNPC_SunLegion::~KX_ClientEntity_WaveNPC_SunLegion() {
    if (m_uSmokeEffect != 0) {
        if (Tavik_PFX_Entity_Effect* const smoke = Tavik_PFX_System::s_xHandler.GetEffect(m_uSmokeEffect)) {
            smoke->Stop(false);
        }
    }
    s_xList.Remove(this);
    KX_HUD_Radar::RemoveFromFlakCannonRadarList(this);
}

void KX_ClientEntity_WaveNPC_SunLegion::PlaceSmokeAtEngine() {
    Tavik_PFX_Entity_Effect* const smoke =
        m_uSmokeEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uSmokeEffect) : nullptr;
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    // Without the marker the smoke stays where it was last put.
    if (smoke != nullptr && GetMarkerPosAndOri(kEngineMarker, &position, &orientation)) {
        smoke->SetPosition(position, orientation, false);
    }
}

bool KX_ClientEntity_WaveNPC_SunLegion::HandleMessage(const Tavik_Message* message) {
    // Only a whole death message kills the bomber (the base ignores a cut one), so only that one smokes.
    if (message != nullptr && message->m_usID == kMessageDead && message->HasData(KX_Msg_WaveNPC_Dead::kDataSize)) {
        // Created at the origin and moved to the engine by the next call.
        m_uSmokeEffect = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Matrix_3x3(),
                                                         kSmokeEffect, nullptr, kEffectFlags);
        PlaceSmokeAtEngine();
    }
    return KX_ClientEntity_WaveNPC::HandleMessage(message);
}

void KX_ClientEntity_WaveNPC_SunLegion::StateDead() {
    KX_ClientEntity_WaveNPC::StateDead();
    PlaceSmokeAtEngine();
    // The timer counts down, so this holds for the last quarter second. The flag is set even if
    // the marker is missing, so the burst is tried only once.
    if (m_fStateTimer < kBurstLead && !m_bExploded) {
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        if (GetMarkerPosAndOri(kEngineMarker, &position, &orientation)) {
            Tavik_PFX_Entity_Effect::Create(position, orientation, kBurstEffect, nullptr, kEffectFlags);
        }
        m_bExploded = true;
    }
}
