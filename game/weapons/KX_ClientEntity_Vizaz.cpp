/*
 * Starts a trail and a flight sound once a shared delay has run out, then moves both with the
 * projectile on each update. The trail is held by ID and looked up each time, so an effect that
 * has ended is noticed.
 */
#include "game/weapons/KX_ClientEntity_Vizaz.h"

#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"

KX_ClientEntity_Vizaz::KX_ClientEntity_Vizaz(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_Vizaz::~KX_ClientEntity_Vizaz() {
    if (m_uTrailEffect != 0) {
        if (Tavik_PFX_Entity_Effect* const trail = Tavik_PFX_System::s_xHandler.GetEffect(m_uTrailEffect)) {
            trail->Stop(false);
        }
    }
    if (m_iFlightSound != -1) {
        Tavik_Sound_System::DestroySound(m_iFlightSound);
    }
}

KX_ClientEntity_Vizaz* KX_ClientEntity_Vizaz::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_Projectile_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_Vizaz* const vizaz = new (std::nothrow) KX_ClientEntity_Vizaz(*message);
    // StartFromMessage does nothing when it returns false; the message then goes through
    // HandleMessage instead.
    if (vizaz != nullptr && !vizaz->StartFromMessage(*message)) {
        vizaz->HandleMessage(message);
    }
    return vizaz;
}

void KX_ClientEntity_Vizaz::Update() {
    // The delay is never reset here, so once it reaches 0 it stays out of the way: 0.1 seconds
    // with slices of 0.04 goes to 0.06, 0.02 and -0.02, and the third update starts both.
    m_fTrailDelay -= Tavik_Timers::GetGameTimeSlice();
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 orientation = GetCurrentOrientation().Transposed();
    Tavik_PFX_Entity_Effect* const trail =
        m_uTrailEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uTrailEffect) : nullptr;
    if (trail != nullptr) {
        trail->SetPosition(position, orientation, false);
    } else if (m_fTrailDelay <= 0.0f) {
        // A trail that is no longer found is made again at once, without a new delay.
        m_uTrailEffect = Tavik_PFX_Entity_Effect::Create(position, orientation, kTrailEffect, nullptr, 15);
    }
    if (m_iFlightSound != -1) {
        Tavik_Sound_System::SetSoundPosition(m_iFlightSound, position, Tavik_Sound_System::s_b3dSoundEQDefault);
    } else if (m_fTrailDelay <= 0.0f) {
        m_iFlightSound = Tavik_Sound_System::PlayLoopingSound(kFlightSound, &position, -1.0f, -1.0f);
    }
}
