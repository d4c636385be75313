/*
 * Presents a patrol boat with a driver attached to its model, a looping engine sound and wake
 * effects at markers. Whether the driver is hidden is the state the parts share: the death message
 * hides him, and the engine's level, its volume and the making of new wakes depend on it. Update
 * runs the vehicle's own frame first, then the engine sound, then the wakes. Wakes are held by ID,
 * with 0 for none.
 */
#include "game/vehicles/KX_ClientVehicle_PatrolBoat.h"

#include <algorithm>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/actors/KX_Msg_ActorEvents.h"

namespace {
namespace KX_ClientVehicle_PatrolBoat_scope {

constexpr uint32_t kStandardRestAnim = 0x581FF49Au;  // "standard_rest_anim"
constexpr uint16_t kMessageDeath = 0x804F;
constexpr uint16_t kWakeEffectFlags = 0x2F;
constexpr uint32_t kDeathPoseFlags = 0x02000000u;

struct Wake {
    uint32_t marker;
    uint32_t effectTemplate;
};

// The two water jets, then the driver.
constexpr Wake kWakes[KX_ClientVehicle_PatrolBoat::kNumWakes] = {
    {0x55BD3404u, 0x5FF342CFu},
    {0x623FADBFu, 0x5FF342CFu},
    {0x065BA6B8u, 0x7A2D81EAu},
};

// Null stands both for ID 0 and for an effect that has ended, so callers need only one test.
Tavik_PFX_Entity_Effect* Effect(uint32_t id) { return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr; }

float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

}  // namespace KX_ClientVehicle_PatrolBoat_scope
}  // namespace

using namespace KX_ClientVehicle_PatrolBoat_scope;

KX_ClientVehicle_PatrolBoat::KX_ClientVehicle_PatrolBoat() : KX_ClientVehicle_PatrolBoat(kClassification) {}

KX_ClientVehicle_PatrolBoat::KX_ClientVehicle_PatrolBoat(uint16_t classification)
    : KX_ClientActor_Vehicle(classification) {
    SetSkin(kSkin);
    Tavik_Animation* const model = m_pxAnimation;
    if (m_pxAttachments != nullptr && model != nullptr) {
        auto* const driver = new (std::nothrow) Tavik_Animation(kDriverSkin);
        if (driver != nullptr) {
            driver->StartAnim(kDriverAnimation, true, false, false);
            // A driver that is refused still belongs to this code and has to be deleted; an
            // accepted one is left to the attachment system. The held model follows the same rule
            // with the driver, and is made only once he is in place because it hangs from his
            // marker.
            if (!m_pxAttachments->AddAttachment(model, kDriverAttachment, kDriverAttachment, driver)) {
                delete driver;
            } else if (auto* const held = new (std::nothrow) Tavik_Animation(kHeldSkin)) {
                held->StartAnim(kStandardRestAnim, true, false, false);
                if (!driver->LinkAnimation(held, kHeldMarker, true, 0)) {
                    delete held;
                }
            }
        }
    }
    SetPrimaryAnim(kStandardRestAnim, true, 0.0f, 0.0f, false, false, true);
    const Tavik_Vector_3 position = GetCurrentPosition();
    m_iEngineSound = Tavik_Sound_System::PlayLoopingSound(kEngineSound, &position, -1.0f, -1.0f);
    // Volume and radius start at what Update works out for a crewed boat at level 0. If the loop
    // could not be opened the boat stays without engine sound, as Update does not try again.
    if (m_iEngineSound != -1) {
        Tavik_Sound_System::SetSoundVolume(m_iEngineSound, kIdleVolume);
        Tavik_Sound_System::SetSoundRadius(m_iEngineSound, kInnerRadius, kIdleOuterRadius);
    }
    // The boat casts no projected shadow: the water would not take it.
    if (model != nullptr) {
        model->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
    }
}

KX_ClientVehicle_PatrolBoat::~KX_ClientVehicle_PatrolBoat() {
    Tavik_Sound_System::DestroySound(m_iEngineSound);
    for (uint32_t& wake : m_auWakes) {
        // Nothing will move or restart the wakes once the boat is gone, so they are marked dead
        // and not just stopped.
        if (Tavik_PFX_Entity_Effect* const effect = Effect(wake)) {
            effect->m_uState = Tavik_PFX_Effect::STATE_DEAD;
        }
        wake = 0;
    }
}

KX_ClientVehicle_PatrolBoat* KX_ClientVehicle_PatrolBoat::Create(const Tavik_Vector_3& position, float yaw,
                                                                 float health, uint32_t skin, int32_t textureIndex) {
    return CreateFromFields<KX_ClientVehicle_PatrolBoat>(position, yaw, health, skin, textureIndex);
}

bool KX_ClientVehicle_PatrolBoat::IsDriverHidden() const {
    // Without an attachment system the driver counts as not hidden, and so the boat as crewed.
    return m_pxAttachments != nullptr && m_pxAttachments->IsAttachmentHidden(kDriverAttachment);
}

// A boat that is not active does not run, even with its driver aboard; Update still keeps its
// engine audible at idle.
bool KX_ClientVehicle_PatrolBoat::EngineRuns() const { return IsActive() && GetHealth() > 0.0f && !IsDriverHidden(); }

// ---- Frame ----------------------------------------------------------------------------------------------

void KX_ClientVehicle_PatrolBoat::Update() {
    KX_ClientActor_Vehicle::Update();
    if (m_iEngineSound != -1) {
        const float step = Tavik_Timers::GetGameTimeSlice();
        if (EngineRuns()) {
            // The level climbs or falls by 1 a second, so going from idle to full takes one
            // second, and so does the way back.
            m_fEngineLevel = std::min(m_fEngineLevel + step, 1.0f);
            m_fPitchTimer -= step;
            if (m_fPitchTimer <= 0.0f) {
                // A new pitch between 0.9 and 1.1 is picked after each wait of 1 to 4 seconds. A
                // draw of 0.5 gives a wait of 2.5 seconds, or a pitch of 1.0.
                m_fPitchTimer = 1.0f + 3.0f * Draw();
                m_fWantedPitch = 0.9f + 0.2f * Draw();
            }
            // Closes part of the gap each frame, so the pitch glides and never jumps: from 0.9
            // towards 1.1 with a slice of 0.05, it moves 0.2 * 0.05 = 0.01, to 0.91.
            m_fEnginePitch += (m_fWantedPitch - m_fEnginePitch) * step;
            Tavik_Sound_System::SetSoundPitch(m_iEngineSound, m_fEnginePitch);
        } else {
            m_fEngineLevel = std::max(m_fEngineLevel - step, 0.0f);
        }
        // Crewed and alive, it idles at half volume even while it waits; otherwise it dies away.
        const bool crewed = GetHealth() > 0.0f && !IsDriverHidden();
        // With idle at half volume both formulas give 1 at level 1, so losing the driver at full
        // power causes no jump; from there the volume falls with the level to silence.
        Tavik_Sound_System::SetSoundVolume(m_iEngineSound, crewed ? kIdleVolume + kIdleVolume * m_fEngineLevel
                                                                  : m_fEngineLevel);
        const float fullRadius = Tavik_Sound_System::GetDefaultOuterRadius(kEngineSound);
        // The outer radius grows with the level from the idle radius to the sound's default; level
        // 0.5 lies halfway between them.
        Tavik_Sound_System::SetSoundRadius(m_iEngineSound, kInnerRadius,
                                           kIdleOuterRadius + (fullRadius - kIdleOuterRadius) * m_fEngineLevel);
        Tavik_Sound_System::SetSoundPosition(m_iEngineSound, GetCurrentPosition(),
                                             Tavik_Sound_System::s_b3dSoundEQDefault);
    }
    // Stands outside the sound's test so that a boat without an engine sound still has its wakes.
    UpdateWakeEffects();
}

void KX_ClientVehicle_PatrolBoat::StopLiveWakes() {
    for (uint32_t wake : m_auWakes) {
        Tavik_PFX_Entity_Effect* const effect = Effect(wake);
        // Only running effects are stopped, and their IDs are kept, so calling this on every frame
        // of a dead or inactive boat is harmless.
        if (effect != nullptr && effect->m_uState == Tavik_PFX_Effect::STATE_RUNNING) {
            effect->Stop(false);
        }
    }
}

void KX_ClientVehicle_PatrolBoat::UpdateWakeEffects() {
    if (GetHealth() <= 0.0f || !IsActive()) {
        StopLiveWakes();
        return;
    }
    // A missing marker leaves the wake where the one before it is (the boat itself for the first).
    Tavik_Vector_3 position = GetCurrentPosition();
    Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
    const bool crewed = !IsDriverHidden();
    // Position and orientation are declared outside the loop on purpose: they carry over from one
    // wake to the next when a marker is missing.
    for (uint32_t index = 0; index < kNumWakes; ++index) {
        if (m_pxAnimation != nullptr) {
            m_pxAnimation->GetMarkerLocationFromHash(kWakes[index].marker, &position, &orientation, true);
        }
        uint32_t& wake = m_auWakes[index];
        if (wake == 0) {
            // The driver matters only for making a wake; one that exists is still moved along
            // after he is hidden.
            if (crewed) {
                wake = Tavik_PFX_Entity_Effect::Create(position, orientation, kWakes[index].effectTemplate, nullptr,
                                                       kWakeEffectFlags);
            }
        } else if (Tavik_PFX_Entity_Effect* const effect = Effect(wake)) {
            effect->SetPosition(position, orientation, false);
        } else {
            // The effect has ended; clearing the ID lets the next call make a new one if the boat
            // is still crewed.
            wake = 0;
        }
    }
}

// ---- Messages and queries -------------------------------------------------------------------------------

bool KX_ClientVehicle_PatrolBoat::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID == kMessageDeath) {
        if (m_pxAnimation != nullptr) {
            m_pxAnimation->Update(GetCurrentPosition(), GetCurrentOrientation(), -1.0f, kDeathPoseFlags);
        }
        // Hiding the driver is what makes the boat uncrewed: the engine then fades and no further
        // wakes are made. The tests keep a repeated message from hiding him twice.
        if (m_pxAttachments != nullptr && m_pxAttachments->AttachmentExists(kDriverAttachment) && !IsDriverHidden()) {
            m_pxAttachments->HideAttachment(kDriverAttachment, true);
        }
        StopLiveWakes();
    }
    // The death message goes on to the base class as well; the steps above only add the boat's own
    // part.
    return KX_ClientActor_Vehicle::HandleMessage(message);
}

void KX_ClientVehicle_PatrolBoat::GetBB(Tavik_Bounding_Box& box, bool world) const {
    GetPredefinedBB(kBoundingBox, box, world);
}

void KX_ClientVehicle_PatrolBoat::MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition,
                                                   const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                                   uint32_t value, bool flag) {
    // The sub-part number of a hit on the driver is his attachment ID.
    const bool onDriver = output.m_iSubPart == static_cast<int32_t>(kDriverAttachment);
    const bool excluded = static_cast<uint32_t>(weapon) == kWeaponsWithoutDriverHit[0] ||
                          static_cast<uint32_t>(weapon) == kWeaponsWithoutDriverHit[1];
    // A hit on the driver shows the human hit effect. The two listed weapons are excepted and fall
    // through to the ordinary impact, as a hit on the hull does.
    if (onDriver && !excluded) {
        MakeImpactEffectInternal(KX_ClientActor_Human::GetStandardHitPFXHashID(false), hitPosition, input.m_xDirection,
                                 output.m_xNormal, true);
        return;
    }
    KX_ClientEntity_PhysicalObject::MakeImpactEffect(weapon, hitPosition, input, output, value, flag);
}
