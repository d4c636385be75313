/*
 * Shows a sniper's aim as two beams and chooses its standing anims. An aim message creates the
 * beams, Update fits their length to the world each frame, and a death message or the destructor
 * releases them. Beams are held by id, with 0 meaning none, and looked up afresh each frame, so a
 * beam that the beam system no longer knows is simply forgotten and the next aim message can make
 * another.
 */
#include "game/actors/KX_ClientActor_RivuSniper.h"

#include <initializer_list>
#include <new>

#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Random.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds_RivuSniper.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/fx/KX_BeamTemplates.h"

namespace {

// A radius factor is the low value plus a random share of the range: a draw of 0 gives 0.9 and a
// draw of 0.5 gives 1.0.
constexpr float kFlickerLow = 0.9f;
constexpr float kFlickerRange = 0.2f;

}  // namespace

KX_ClientActor_RivuSniper::KX_ClientActor_RivuSniper() : KX_ClientActor_RivuSniper(kClassification) {}

KX_ClientActor_RivuSniper::KX_ClientActor_RivuSniper(uint16_t classification) : KX_ClientActor_Rivu(classification) {
    // It chooses its standing anims itself.
    SetHumanFlag(kHumanFlagAddsStaticAnims, false);
}

KX_ClientActor_RivuSniper::~KX_ClientActor_RivuSniper() { FreeBeams(); }

KX_ClientActor_RivuSniper* KX_ClientActor_RivuSniper::Create(const Tavik_Vector_3& position, float yaw, float health,
                                                             uint32_t skin, int32_t textureIndex) {
    return CreateRivu<KX_ClientActor_RivuSniper>(position, yaw, health, skin, textureIndex);
}

void KX_ClientActor_RivuSniper::SetupSound() {
    if (GetSounds() == nullptr) {
        SetSounds(new (std::nothrow) KX_ClientActor_Sounds_RivuSniper(1));
    }
}

const Tavik_Beam_Template* KX_ClientActor_RivuSniper::GetThickAimBeamTemplate() const {
    return &KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::RIVU_SNIPER_THICK];
}

const Tavik_Beam_Template* KX_ClientActor_RivuSniper::GetThinAimBeamTemplate() const {
    return &KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::RIVU_SNIPER_THIN];
}

void KX_ClientActor_RivuSniper::FreeBeams() {
    Tavik_Beam_System::DeallocateBeam(m_uThickBeam);
    Tavik_Beam_System::DeallocateBeam(m_uThinBeam);
    // Clearing the ids keeps the destructor from releasing the same beams again after a death, and
    // lets HandleMessage make new ones.
    m_uThickBeam = 0;
    m_uThinBeam = 0;
}

bool KX_ClientActor_RivuSniper::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID == KX_Msg_Sniper_AimBeams::kMessageID) {
        KX_Msg_Sniper_AimBeams aim;
        if (!Tavik_MessageData::Read(*message, aim)) {
            return true;
        }
        Tavik_Vector_3 sight;
        Tavik_Matrix_3x3 sightOrientation;
        // Without an animation or the marker there is no start point, so no beam is made. The
        // message still counts as handled, and a later one tries again.
        if (m_pxAnimation == nullptr ||
            !m_pxAnimation->GetMarkerLocationFromHash(kLaserSightMarker, &sight, &sightOrientation, false)) {
            return true;
        }
        // The marker is relative to the body, so it is turned by the body's orientation before the
        // actor's position is added.
        const Tavik_Vector_3 start = GetCurrentPosition() + GetBodyOrientation() * sight;
        // A beam that already exists is left as it is; a repeated message only fills in whichever
        // of the two is missing.
        if (m_uThickBeam == 0) {
            const Tavik_Beam* const beam = Tavik_Beam_System::CreateBeam(start, aim.m_xTarget, GetThickAimBeamTemplate());
            m_uThickBeam = beam != nullptr ? beam->m_uID : 0;
        }
        if (m_uThinBeam == 0) {
            const Tavik_Beam* const beam = Tavik_Beam_System::CreateBeam(start, aim.m_xTarget, GetThinAimBeamTemplate());
            m_uThinBeam = beam != nullptr ? beam->m_uID : 0;
        }
        return true;
    }
    if (message != nullptr && message->m_usID == KX_Msg_Actor_Death::kMessageID) {
        // There is no return here: the death must still reach the base class.
        FreeBeams();
    }
    return KX_ClientActor_Rivu::HandleMessage(message);
}

void KX_ClientActor_RivuSniper::Update() {
    for (uint32_t* const id : {&m_uThickBeam, &m_uThinBeam}) {
        Tavik_Beam* const beam = *id != 0 ? Tavik_Beam_System::GetBeamByID(*id) : nullptr;
        // Either no beam was made or its id is no longer found; clearing the id allows a new one.
        if (beam == nullptr) {
            *id = 0;
            continue;
        }
        // The beam reaches whatever is in its way now.
        const Tavik_LOS_InputData input(beam->m_xStart, beam->m_xDirection, 999, kBeamRange, false);
        // A hit at distance 42 makes the beam 42 long; no hit gives the full 300.
        const Tavik_LOS_OutputData* const hit = Tavik_LOS::TestAgainstEverything(input);
        beam->m_fLength = hit != nullptr ? hit->m_fDistance : kBeamRange;
        // Only the thick beam flickers, and its two ends draw separately, so they vary
        // independently.
        if (id == &m_uThickBeam) {
            beam->m_fNearRadiusFactor = kFlickerLow + kFlickerRange * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
            beam->m_fFarRadiusFactor = kFlickerLow + kFlickerRange * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
        }
    }
    KX_ClientActor_Rivu::Update();
}

void KX_ClientActor_RivuSniper::UpdateAnimation() {
    KX_ClientActor_Human::UpdateAnimation();
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    // Vertical speed is left out, so rising or falling alone still counts as standing.
    if (!IsStationary(Tavik_Vector_3(velocity.x, 0.0f, velocity.z))) {
        return;
    }
    if (m_xAnimFlags.CheckFlag(kFlagAimHigh) || m_xAnimFlags.CheckFlag(kFlagAimLow)) {
        // Anim 23 is set only on entry, otherwise it would be requested again every frame the flag
        // stays up.
        if (m_uPrimaryAnim != kAnimAim) {
            SetPrimaryAnim(kAnimAim, true, true, 0.0f);
        }
    } else {
        // The constructor turned off the humanoid's own adding of these, so they have to be
        // requested here.
        AddStaticAnims();
    }
}
