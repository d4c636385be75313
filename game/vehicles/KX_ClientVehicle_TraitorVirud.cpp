/*
 * Runs the client side of the traitor dropship around one switch, hidden or shown. Create builds
 * the model, its parts and two fans, and Update does no sound, fan or turret work while the
 * dropship is hidden. Messages bring the pose and the gun target, and Update turns them into sound
 * positions, engine pitch, fan placement and turret yaw. NoteVisibility is called from Update and
 * after a message has been handled, and compares the flags with m_bHidden so that each change is
 * acted on once. Fans are held as ids and looked up at every use.
 */
#include "game/vehicles/KX_ClientVehicle_TraitorVirud.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/vehicles/KX_AttachedModel.h"
#include "game/vehicles/KX_Msg_Virud.h"

namespace {

constexpr uint16_t kTraitorEffectFlags = 0x32F;
constexpr uint32_t kTraitorCannon = 11;
constexpr uint32_t kTraitorRestAnimation = 0x581FF49Au;
constexpr float kTraitorPi = 3.14159265f;

// The attached models: skin and the marker that is also the attachment id.
constexpr struct {
    uint32_t skin;
    // The third marker has the same value as kGunMarker. As the marker is also the attachment id,
    // this is how UpdateTurret finds the gun among the hull's attachments.
    uint32_t marker;
} kTraitorAttachments[3] = {{0xCE9E6FE4u, 0x9E64BDC8u}, {0x117DA4BCu, 0x63BAAAF3u}, {0x4EADE170u, 0x00019140u}};

// Gives null for id 0 and for an effect the system no longer finds, so each caller tests the
// result before using it.
Tavik_PFX_Entity_Effect* TraitorEffect(uint32_t id) { return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr; }

}  // namespace

KX_ClientVehicle_TraitorVirud::KX_ClientVehicle_TraitorVirud() : KX_ClientVehicle_TraitorVirud(kClassification) {}

KX_ClientVehicle_TraitorVirud::KX_ClientVehicle_TraitorVirud(uint16_t classification)
    : KX_ClientActor_Vehicle(classification) {}

// The fans are ended too: left alone they would burn on at the last place of a dropship that is gone.
KX_ClientVehicle_TraitorVirud::~KX_ClientVehicle_TraitorVirud() {
    Tavik_Sound_System::DestroySound(m_aiEngineSounds[0]);
    Tavik_Sound_System::DestroySound(m_aiEngineSounds[1]);
    for (uint32_t id : m_auFanEffects) {
        if (Tavik_PFX_Entity_Effect* const fan = TraitorEffect(id)) {
            fan->m_uState = Tavik_PFX_Effect::STATE_DEAD;
        }
    }
}

KX_ClientVehicle_TraitorVirud* KX_ClientVehicle_TraitorVirud::Create(const Tavik_Vector_3& position, float yaw,
                                                                     float health, uint32_t skin,
                                                                     int32_t textureIndex) {
    auto* const dropship = new (std::nothrow) KX_ClientVehicle_TraitorVirud();
    if (dropship == nullptr) {
        return nullptr;
    }
    // The hull gets kSkin whatever the create message names; the skin argument goes to Initialise
    // alone.
    dropship->SetSkin(kSkin);
    dropship->Initialise(position, yaw, health, skin);
    dropship->SetSkinTexture(textureIndex);
    dropship->SetPrimaryAnim(kHoverAnimation, true, 0.0f, 0.0f, false, false, true);
    if (Tavik_Animation* const model = dropship->m_pxAnimation) {
        // Neither the hull nor its parts cast a projected shadow.
        model->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
        for (const auto& attachment : kTraitorAttachments) {
            Tavik_Animation* const part = KX_AttachedModel::Make(attachment.skin, kTraitorRestAnimation, true);
            if (part != nullptr) {
                part->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
            }
            KX_AttachedModel::Hang(model, part, attachment.marker, attachment.marker);
        }
    }
    for (uint32_t& fan : dropship->m_auFanEffects) {
        // The fans are made at the world origin. UpdateEffects moves them to their markers in the
        // first update in which the dropship is shown.
        fan = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Matrix_3x3(), kFanTemplate, nullptr,
                                              kTraitorEffectFlags);
    }
    dropship->SetCurrentWeapon(kTraitorCannon);
    return dropship;
}

void KX_ClientVehicle_TraitorVirud::GetBB(Tavik_Bounding_Box& box, bool world) const {
    // The same predefined box, type 7, that KX_ClientVehicle_Virud uses, but without its extra 20.
    GetPredefinedBB(7, box, world);
}


float KX_ClientVehicle_TraitorVirud::TurnTurret(float current, float wanted, float step) {
    const float difference = wanted - current;
    const float apart = std::fabs(difference);
    // Up to half a turn apart, the yaw steps straight at the goal. Within 0.1 it rests, which
    // keeps it from jittering about the goal with steps that are not cut to fit.
    if (apart > 0.1f && apart < kTraitorPi) {
        current += difference > 0.0f ? step : -step;
    } else if (apart > kTraitorPi && apart < 2.0f * kTraitorPi - 0.1f) {
        // More than half a turn apart, the way across the wrap is shorter, so the step goes away
        // from the goal's number. From 3.0 to -3.0 with a step of 0.1 the gap is 6.0: the yaw goes
        // to 3.1, then 3.2, which wraps to about -3.08 and is then near enough to rest.
        current += current - wanted > 0.0f ? step : -step;
    }
    if (current > kTraitorPi) {
        current -= 2.0f * kTraitorPi;
    } else if (current < -kTraitorPi) {
        current += 2.0f * kTraitorPi;
    }
    return current;
}

void KX_ClientVehicle_TraitorVirud::UpdateEffects() {
    const float dt = Tavik_Timers::GetGameTimeSlice();
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 model = m_xBodyOrientation;
    for (uint32_t which = 0; which < 2; ++which) {
        Tavik_PFX_Entity_Effect* const fan = TraitorEffect(m_auFanEffects[which]);
        if (fan == nullptr) {
            continue;
        }
        Tavik_Vector_3 local;
        Tavik_Matrix_3x3 localOrientation;
        if (m_pxAnimation != nullptr &&
            m_pxAnimation->GetMarkerLocationFromHash(kFanMarkers[which], &local, &localOrientation, false)) {
            // The marker is asked for in model space here, so the body orientation and position
            // are applied by hand. Without the marker the fan sits at the hull's own origin.
            fan->SetPosition(model * local + position, model * localOrientation, false);
        } else {
            fan->SetPosition(position, model, false);
        }
    }
    if (m_fShakeTimer > 0.0f) {
        m_fShakeTimer -= dt;
    }
    // A dropship without health lets the timer run out and starts no new shake. NoteVisibility
    // sets the timer to 0, so the first update after a showing shakes at once.
    if (m_fShakeTimer <= 0.0f && GetHealth() > 0.0f) {
        m_fShakeTimer = kShakeInterval;
        ShakeCameras(true);
    }
    m_fFanBlendTime = std::fmin(m_fFanBlendTime + dt, 1.5f);
    Tavik_PFX_Entity_Effect* const first = TraitorEffect(m_auFanEffects[0]);
    Tavik_PFX_Entity_Effect* const second = TraitorEffect(m_auFanEffects[1]);
    if (first != nullptr && second != nullptr) {
        // The share k is taken of what is left between the scale and its target, so at 1 the
        // target is reached exactly. The blend time starts full at 1.5, which makes k 1 from the
        // first update. Both fans take the first one's values and so stay alike.
        const float k = m_fFanBlendTime / 1.5f;
        const float speed = first->m_fVelocityScale + (m_fFanSpeedTarget - first->m_fVelocityScale) * k;
        const float size = first->m_fSizeScale + (m_fFanSizeTarget - first->m_fSizeScale) * k;
        first->m_fVelocityScale = second->m_fVelocityScale = speed;
        first->m_fSizeScale = second->m_fSizeScale = size;
    }
}

void KX_ClientVehicle_TraitorVirud::UpdateTurret() {
    if (m_pxAnimation == nullptr) {
        return;
    }
    Tavik_AnimationAttachment* const gun = m_pxAnimation->GetAttachmentByID(static_cast<int>(kGunMarker));
    if (gun == nullptr) {
        return;
    }
    if (m_uGunTarget == 999) {
        Tavik_Euler_3 angles;
        angles.FromMatrix(GetCurrentOrientation());
        // With 999, the value the gun target starts with, the turret goes back in line with the
        // hull's yaw.
        m_fWantedTurretYaw = angles.y;
    } else if (const KX_ClientEntity_Actor* const target = KX_ClientEntity_Actor::s_xList.FindObject(m_uGunTarget)) {
        Tavik_Vector_3 at;
        if (gun->GetWorldRelativePosition(&at, nullptr)) {
            const Tavik_Vector_3 d = target->GetCurrentPosition() - at;
            // Yaw 0 points along +z and grows towards +x: a target at d = (5, 0, 0) gives about
            // 1.57, one at (0, 0, 5) gives 0. A target that is not in the actor list leaves the
            // last wanted yaw standing.
            m_fWantedTurretYaw = std::atan2(d.x, d.z);
        }
    }
    m_fTurretYaw = TurnTurret(m_fTurretYaw, m_fWantedTurretYaw, kTurretTurnRate * Tavik_Timers::GetGameTimeSlice());
    Tavik_Matrix_3x3 marker;
    if (m_pxAnimation->GetMarkerLocationFromHash(kGunMarker, nullptr, &marker, false)) {
        Tavik_Euler_3 angles;
        angles.FromMatrix(GetCurrentOrientation() * marker);
        // Pitch and roll come from the gun's marker on the hull, so the turret tilts with the
        // dropship while its yaw is kept in world terms.
        angles.y = m_fTurretYaw;
        Tavik_Matrix_3x3 turned;
        turned.FromEuler(angles);
        gun->SetWorldRelativeOrientation(turned);
    }
}

// Hiding stops the sounds, the fans and the camera shake; showing again restarts the fans and the shake
// and sets the turret in line with the hull. The change is taken against what was seen last time, not
// only across one update message: a hide that comes by its own message (the level's, or a cutscene's)
// leaves the flags as they are for the next update, and a parked dropship may send none.
void KX_ClientVehicle_TraitorVirud::NoteVisibility() {
    const bool hidden = IsHidden();
    if (hidden == m_bHidden) {
        return;
    }
    m_bHidden = hidden;
    if (hidden) {
        for (int32_t& handle : m_aiEngineSounds) {
            Tavik_Sound_System::DestroySound(handle);
            // The -1 is what makes Update create the sound again after the next showing.
            handle = -1;
        }
        for (uint32_t id : m_auFanEffects) {
            if (Tavik_PFX_Entity_Effect* const fan = TraitorEffect(id)) {
                // The fans are stopped and not marked dead, because the same ids are started again
                // when the dropship is shown.
                fan->Stop(false);
            }
        }
        ShakeCameras(false);
        return;
    }
    for (uint32_t id : m_auFanEffects) {
        if (Tavik_PFX_Entity_Effect* const fan = TraitorEffect(id)) {
            fan->Start();
        }
    }
    m_fShakeTimer = 0.0f;
    // The turret starts in line with the hull rather than swinging round from world yaw 0.
    Tavik_Euler_3 angles;
    angles.FromMatrix(GetCurrentOrientation());
    m_fTurretYaw = angles.y;
}

void KX_ClientVehicle_TraitorVirud::Update() {
    // The actor's update is called directly, past the vehicle class, so a step added to the
    // vehicle's Update would not run here.
    KX_ClientEntity_Actor::Update();
    // This has to come before the test below, or a hide would return early with the sounds and
    // fans still running.
    NoteVisibility();
    if (IsHidden()) {
        return;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    for (uint32_t which = 0; which < 2; ++which) {
        int32_t& handle = m_aiEngineSounds[which];
        // A sound that could not be created leaves the handle at -1 and is tried again in the next
        // update.
        if (handle == -1) {
            handle = Tavik_Sound_System::Create3dSound(kEngineSounds[which], &position, -1.0f, -1.0f);
            if (handle != -1) {
                Tavik_Sound_System::PlaySound(handle, true);
            }
        } else {
            Tavik_Sound_System::SetSoundPosition(handle, position, Tavik_Sound_System::s_b3dSoundEQDefault);
        }
    }
    if (KX_Settings::s_uNumberOfLocalPlayers == 1) {
        if (const KX_ClientActor_Player* const listener = KX_ClientActor_Player::GetListEntry(0)) {
            const Tavik_Vector_3 offset = listener->GetCurrentPosition() - position;
            const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
            Tavik_Vector_3 velocity;
            GetCurrentVelocity(velocity);
            // Twice the speed towards the listener, positive on approach. With the listener at
            // offset (0, 0, 50) and a velocity of (0, 0, 20) this is 2 * 1000 / 50 = 40. At
            // distance 0 there is no direction, and 0 avoids the division.
            const float c = distance > 0.0f
                                ? 2.0f * (velocity.x * offset.x + velocity.y * offset.y + velocity.z * offset.z) / distance
                                : 0.0f;
            m_fEnginePitch = DopplerPitch(c);
            Tavik_Sound_System::SetSoundPitch(m_aiEngineSounds[0], m_fEnginePitch);
            Tavik_Sound_System::SetSoundPitch(m_aiEngineSounds[1], m_fEnginePitch);
        }
    }
    UpdateEffects();
    UpdateTurret();
}

bool KX_ClientVehicle_TraitorVirud::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID != KX_Msg_Virud_ClientUpdate::kMessageID) {
        // The level's hide and show messages and a cutscene's come this way.
        const bool handled = KX_ClientActor_Vehicle::HandleMessage(message);
        NoteVisibility();
        return handled;
    }
    KX_Msg_Virud_ClientUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        return true;  // a short update counts as none
    }
    m_uGunTarget = update.m_uGunTarget;
    const KX_Message_Actor_ClientUpdate& actor = update.m_xVehicle.m_xActor;
    // The pose goes in with the message's time before the vehicle handles the same message.
    ProcessPose(update.m_xPosition, actor.m_fPitch, actor.m_fYaw, update.m_xVehicle.m_fRoll, message->m_fTime);
    KX_ClientActor_Vehicle::HandleMessage(message);
    // Without an interpolator the handler's own pose would stand, so the position from this
    // message is applied once more on top.
    if (GetInterpolator() == nullptr) {
        ProcessPose(update.m_xPosition, actor.m_fPitch, actor.m_fYaw, update.m_xVehicle.m_fRoll, message->m_fTime);
    }
    NoteVisibility();
    return true;
}
