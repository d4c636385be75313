/*
 * Draws and sounds the attack dropship from the state the server sends. Create builds the object
 * with its gun model and effects; HandleMessage passes on each pose and reacts when the dropship
 * is hidden or shown again; Update then keeps the sounds in step and, through UpdateEffects,
 * places the effects and renews the camera shake. Effects are held by ID and looked up at each
 * use, so one that has ended is passed over. An effect ID of 0 and a sound handle of -1 both mean
 * none.
 */
#include "game/vehicles/KX_AttachedModel.h"
#include "game/vehicles/KX_ClientVehicle_AttackVirud.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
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
#include "game/hud/KX_HUD_Radar.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/vehicles/KX_Msg_AttackVirud.h"
#include "game/vehicles/KX_ServerVehicle_AttackVirud.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr uint16_t kAttackVirudEffectFlags = 0x32F;
constexpr uint16_t kAttackVirudSmokeFlags = 0x0F;
constexpr uint16_t kAttackVirudDeathMessage = 0x804F;
constexpr uint32_t kAttackVirudCannon = 11;
constexpr uint32_t kAttackVirudRestAnimation = 0x581FF49Au;

// Gives null for ID 0 and for an effect that has ended, so the stop, start and end helpers below
// can be called with an ID in any state.
Tavik_PFX_Entity_Effect* AttackVirudEffect(uint32_t id) {
    return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr;
}

// The effect is made at the origin; UpdateEffects later moves it to its marker.
uint32_t MakeAttackVirudEffect(uint32_t templateHash) {
    return Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Matrix_3x3(), templateHash, nullptr,
                                           kAttackVirudEffectFlags);
}

void StopAttackVirudEffect(uint32_t id) {
    if (Tavik_PFX_Entity_Effect* const effect = AttackVirudEffect(id)) {
        effect->Stop(false);
    }
}

void StartAttackVirudEffect(uint32_t id) {
    if (Tavik_PFX_Entity_Effect* const effect = AttackVirudEffect(id)) {
        effect->Start();
    }
}

// Marks the effect dead instead of stopping it: a stopped effect keeps its ID and is started again
// later, a dead one is given up.
void EndAttackVirudEffect(uint32_t id) {
    if (Tavik_PFX_Entity_Effect* const effect = AttackVirudEffect(id)) {
        effect->m_uState = Tavik_PFX_Effect::STATE_DEAD;
    }
}

}  // namespace

Tavik_Hashed_List<KX_ClientVehicle_AttackVirud> KX_ClientVehicle_AttackVirud::s_xList(4);

KX_ClientVehicle_AttackVirud::KX_ClientVehicle_AttackVirud() : KX_ClientVehicle_AttackVirud(kClassification) {}

KX_ClientVehicle_AttackVirud::KX_ClientVehicle_AttackVirud(uint16_t classification)
    : KX_ClientActor_Vehicle(classification) {
    // The destructor undoes both registrations; an entry left in either list would point at a
    // deleted dropship.
    s_xList.AddToList(this);
    KX_HUD_Radar::s_xFlakCannonRadarList.AddToList(this);
}

KX_ClientVehicle_AttackVirud::~KX_ClientVehicle_AttackVirud() {
    // The smoke's ID may well be 0 here, since smoke is made only once the dropship is damaged and
    // MakeDead clears the ID; the helper passes over it.
    for (uint32_t id : {m_auJetEffects[0], m_auJetEffects[1], m_auFanEffects[0], m_auFanEffects[1], m_uSmokeEffect}) {
        EndAttackVirudEffect(id);
    }
    s_xList.Remove(this);
    KX_HUD_Radar::RemoveFromFlakCannonRadarList(this);
    Tavik_Sound_System::DestroySound(m_aiEngineSounds[0]);
    Tavik_Sound_System::DestroySound(m_aiEngineSounds[1]);
    Tavik_Sound_System::DestroySound(m_iDamageSound);
}

KX_ClientVehicle_AttackVirud* KX_ClientVehicle_AttackVirud::Create(const Tavik_Vector_3& position, float yaw,
                                                                   float health, uint32_t skin,
                                                                   int32_t textureIndex) {
    auto* const dropship = new (std::nothrow) KX_ClientVehicle_AttackVirud();
    if (dropship == nullptr) {
        return nullptr;
    }
    // The hull takes the server class's skin constant; the skin given by the caller goes only to
    // Initialise.
    dropship->SetSkin(KX_ServerVehicle_AttackVirud::kSkin);
    dropship->Initialise(position, yaw, health, skin);
    dropship->SetSkinTexture(textureIndex);
    dropship->SetPrimaryAnim(kAttackVirudRestAnimation, true, 0.0f, 0.0f, false, false, true);
    dropship->SetCurrentWeapon(kAttackVirudCannon);
    // The gun is a model of its own, hung at the same marker that UpdateWeaponPosAndOri reads to
    // place the cannon.
    KX_AttachedModel::MakeAndHang(dropship->m_pxAnimation, kGunSkin, kAttackVirudRestAnimation, true, kGunMarker, 0);
    dropship->m_auJetEffects[0] = MakeAttackVirudEffect(kJetTemplate);
    dropship->m_auJetEffects[1] = MakeAttackVirudEffect(kJetTemplate);
    dropship->m_auFanEffects[0] = MakeAttackVirudEffect(kFanTemplate);
    dropship->m_auFanEffects[1] = MakeAttackVirudEffect(kFanTemplate);
    // The hull casts no projected shadow.
    if (Tavik_Animation* const model = dropship->m_pxAnimation) {
        model->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
    }
    return dropship;
}

// ---- Queries ----------------------------------------------------------------------------------------

void KX_ClientVehicle_AttackVirud::GetBB(Tavik_Bounding_Box& box, bool world) const {
    GetPredefinedBB(15, box, world);
}

void KX_ClientVehicle_AttackVirud::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    out = GetCurrentPosition();
}

void KX_ClientVehicle_AttackVirud::UpdateWeaponPosAndOri() {
    KX_Weapon* const cannon = GetWeapon();
    if (cannon == nullptr) {
        return;
    }
    // Both values start as the body's own, so the cannon stays with the hull should the marker
    // lookup write nothing.
    Tavik_Vector_3 position = GetCurrentPosition();
    Tavik_Matrix_3x3 orientation = m_xBodyOrientation;
    GetMarkerPositionAndOrientation(kGunMarker, &position, &orientation, 0);
    cannon->SetPositionAndOrientation(position, orientation);
}

Tavik_Vector_3 KX_ClientVehicle_AttackVirud::GetVelocity() const {
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    return velocity;
}


// ---- Effects and sounds -----------------------------------------------------------------------------

void KX_ClientVehicle_AttackVirud::StopSoundsAndEffects() {
    for (int32_t& handle : m_aiEngineSounds) {
        Tavik_Sound_System::DestroySound(handle);
        // Back to -1 so that Update opens the sound afresh once the dropship is visible; with the
        // old handle kept, it would go on adjusting a sound already destroyed.
        handle = -1;
    }
    Tavik_Sound_System::DestroySound(m_iDamageSound);
    m_iDamageSound = -1;
    StopAttackVirudEffect(m_auJetEffects[0]);
    StopAttackVirudEffect(m_auJetEffects[1]);
    // Has to go with the two stops above: UpdateEffects starts the jets only while this is false,
    // so leaving it true would keep them out on a fast dropship.
    m_bJetsOn = false;
    StopAttackVirudEffect(m_auFanEffects[0]);
    StopAttackVirudEffect(m_auFanEffects[1]);
    // The smoke keeps its ID here, so that HandleMessage can start it again when the dropship
    // reappears.
    StopAttackVirudEffect(m_uSmokeEffect);
}

void KX_ClientVehicle_AttackVirud::UpdateEffects() {
    const float dt = Tavik_Timers::GetGameTimeSlice();
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 model = m_xBodyOrientation;
    // A time slice of 0 leaves jets and fans as they are; the placing further down still runs.
    if (dt > 0.0f) {
        const Tavik_Vector_3 velocity = GetVelocity();
        const float speedSquared = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
        // Squared speed is compared with the squared limit, which saves a root: velocity (9, 0,
        // 12) gives 81 + 144 = 225 and lights the jets, (9, 0, 11) gives 202 and puts them out.
        // The flag makes the change once at each crossing instead of on every frame.
        if (speedSquared < kJetSpeedSquared && m_bJetsOn) {
            StopAttackVirudEffect(m_auJetEffects[0]);
            StopAttackVirudEffect(m_auJetEffects[1]);
            m_bJetsOn = false;
        } else if (speedSquared >= kJetSpeedSquared && !m_bJetsOn) {
            StartAttackVirudEffect(m_auJetEffects[0]);
            StartAttackVirudEffect(m_auJetEffects[1]);
            m_bJetsOn = true;
        }
        // No flag guards the fans: they are told to start on each frame in which time passes.
        StartAttackVirudEffect(m_auFanEffects[0]);
        StartAttackVirudEffect(m_auFanEffects[1]);
    }
    const Tavik_Animation* const animation = m_pxAnimation;
    // Pairs each effect with its marker so that one loop can place jets and fans alike.
    const struct {
        uint32_t id;
        uint32_t marker;
    } placed[] = {{m_auJetEffects[0], kJetMarkers[0]},
                  {m_auJetEffects[1], kJetMarkers[1]},
                  {m_auFanEffects[0], kFanMarkers[0]},
                  {m_auFanEffects[1], kFanMarkers[1]}};
    for (const auto& entry : placed) {
        Tavik_PFX_Entity_Effect* const effect = AttackVirudEffect(entry.id);
        if (effect == nullptr) {
            continue;
        }
        Tavik_Vector_3 local;
        Tavik_Matrix_3x3 localOrientation;
        if (animation != nullptr && animation->GetMarkerLocationFromHash(entry.marker, &local, &localOrientation, false)) {
            // The marker's location is relative to the model, so it is turned by the body and then
            // moved by the dropship's position. With an unturned hull at (100, 20, 50), a marker
            // at (0, 0, 2) puts the effect at (100, 20, 52).
            effect->SetPosition(model * local + position, model * localOrientation, false);
        } else {
            // Without a model or the marker, the effect sits on the dropship's own position.
            effect->SetPosition(position, model, false);
        }
    }
    if (m_fShakeTimer > 0.0f) {
        m_fShakeTimer -= dt;
    }
    // The timer starts at 0, and HandleMessage sets it back to 0 on reappearing, so in both cases
    // the shake begins at once and not after a full interval. A dead dropship lets the timer run
    // down and does not renew the shake.
    if (m_fShakeTimer <= 0.0f && !IsDead()) {
        m_fShakeTimer = kShakeInterval;
        ShakeCameras(true);
    }
    // These values stand when the smoke marker cannot be found.
    Tavik_Vector_3 smokePosition = position;
    Tavik_Matrix_3x3 smokeOrientation = GetCurrentOrientation();
    Tavik_Vector_3 local;
    if (animation != nullptr && animation->GetMarkerLocationFromHash(kSmokeMarker, &local, nullptr, false)) {
        smokePosition = model * local + position;
        // It trails behind: along the negated forward axis.
        Tavik_Maths::OrientationFromDirection(smokeOrientation, Tavik_Vector_3(-model.m[0][2], -model.m[1][2], -model.m[2][2]));
    }
    // Below the limit there are three cases: with no ID the smoke is made, a live effect is moved,
    // and an ID whose effect has ended is cleared, so that its replacement comes one call later.
    if (GetHealth() < kDamagedHealth) {
        if (m_uSmokeEffect != 0) {
            if (Tavik_PFX_Entity_Effect* const smoke = AttackVirudEffect(m_uSmokeEffect)) {
                smoke->SetPosition(smokePosition, smokeOrientation, false);
            } else {
                m_uSmokeEffect = 0;  // gone: a new one is made next time
            }
        } else {
            m_uSmokeEffect = Tavik_PFX_Entity_Effect::Create(smokePosition, smokeOrientation, kSmokeTemplate, nullptr,
                                                             kAttackVirudSmokeFlags);
        }
    }
}

// ---- Frame and messages -----------------------------------------------------------------------------

void KX_ClientVehicle_AttackVirud::Update() {
    // Calls the actor's Update directly, so work placed in an Update of KX_ClientActor_Vehicle
    // itself would not run for this dropship.
    KX_ClientEntity_Actor::Update();
    // HandleMessage stops the sounds and effects when an update hides the dropship; going on from
    // here would open them again.
    if (IsHidden()) {
        return;
    }
    const float dt = Tavik_Timers::GetGameTimeSlice();
    // Fades the engines in over one second: at 0.05 a frame, full volume takes 20 frames.
    // HandleMessage sets the volume to 0 on reappearing, so the fade then repeats.
    m_fEngineVolume = std::fmin(m_fEngineVolume + dt, 1.0f);
    const Tavik_Vector_3 position = GetCurrentPosition();
    for (uint32_t which = 0; which < 2; ++which) {
        int32_t& handle = m_aiEngineSounds[which];
        // A sound that could not be opened leaves -1 behind, so the next frame tries again.
        if (handle == -1) {
            handle = Tavik_Sound_System::Create3dSound(kEngineSounds[which], &position, -1.0f, -1.0f);
            if (handle != -1) {
                // Set before playing, so that a new sound comes in at the faded level.
                Tavik_Sound_System::SetSoundVolume(handle, m_fEngineVolume);
                Tavik_Sound_System::PlaySound(handle, true);
            }
        } else {
            Tavik_Sound_System::SetSoundVolume(handle, m_fEngineVolume);
            Tavik_Sound_System::SetSoundPosition(handle, position, Tavik_Sound_System::s_b3dSoundEQDefault);
        }
    }
    if (GetHealth() < kDamagedHealth) {
        if (m_iDamageSound == -1) {
            m_iDamageSound = Tavik_Sound_System::PlayLoopingSound(kDamageSound, &position, -1.0f, -1.0f);
        } else {
            Tavik_Sound_System::SetSoundPosition(m_iDamageSound, position, Tavik_Sound_System::s_b3dSoundEQDefault);
        }
    }
    // The engines rise and fall as the dropship comes and goes, heard by the only local player.
    if (KX_Settings::s_uNumberOfLocalPlayers == 1) {
        if (const KX_ClientActor_Player* const listener = KX_ClientActor_Player::GetListEntry(0)) {
            const Tavik_Vector_3 offset = listener->GetCurrentPosition() - position;
            const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
            const Tavik_Vector_3 velocity = GetVelocity();
            // Twice the speed towards the listener, found by projecting the velocity on the line
            // to the player. Flying at 30 straight towards a player 60 away gives 2 * (30 * 60) /
            // 60 = 60, and flying straight away gives -60. At distance 0 there is no direction to
            // project on, and 0 avoids the division.
            const float c = distance > 0.0f
                                ? 2.0f * (velocity.x * offset.x + velocity.y * offset.y + velocity.z * offset.z) / distance
                                : 0.0f;
            m_fEnginePitch = DopplerPitch(c);
            Tavik_Sound_System::SetSoundPitch(m_aiEngineSounds[0], m_fEnginePitch);
            Tavik_Sound_System::SetSoundPitch(m_aiEngineSounds[1], m_fEnginePitch);
        }
    }
    UpdateEffects();
}

void KX_ClientVehicle_AttackVirud::MakeDead() {
    KX_ClientEntity_Actor::MakeDead();
    StopSoundsAndEffects();
    // The call above only stopped the smoke. Ending it and clearing the ID lets go of the effect,
    // while jets and fans keep their IDs until the destructor.
    EndAttackVirudEffect(m_uSmokeEffect);
    m_uSmokeEffect = 0;
}

bool KX_ClientVehicle_AttackVirud::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID == kAttackVirudDeathMessage) {
        // UpdateEffects merely stops renewing the shake once the dropship is dead, so a shake
        // under way has to be ended here.
        ShakeCameras(false);
        KX_ClientActor_Vehicle::HandleMessage(message);
        return true;
    }
    if (message->m_usID != KX_Msg_AttackVirud_ClientUpdate::kMessageID) {
        return KX_ClientActor_Vehicle::HandleMessage(message);
    }
    KX_Msg_AttackVirud_ClientUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        return true;  // a short update counts as none
    }
    // Taken before the base class applies the update, as the change of visibility is found by
    // comparing the two states.
    const bool wasHidden = IsHidden();
    const KX_Message_Actor_ClientUpdate& actor = update.m_xVehicle.m_xActor;
    // The dropship's own position; the vehicle's sample from the zero actor position that follows
    // carries the same time and is dropped by the interpolator.
    ProcessPose(update.m_xPosition, actor.m_fPitch, actor.m_fYaw, update.m_xVehicle.m_fRoll, message->m_fTime);
    KX_ClientActor_Vehicle::HandleMessage(message);
    // Without an interpolator nothing drops that second sample, so the real pose is set again
    // after the base class has run.
    if (GetInterpolator() == nullptr) {
        ProcessPose(update.m_xPosition, actor.m_fPitch, actor.m_fYaw, update.m_xVehicle.m_fRoll, message->m_fTime);
    }
    const bool hidden = IsHidden();
    if (!wasHidden && hidden) {
        StopSoundsAndEffects();
        ShakeCameras(false);
    } else if (wasHidden && !hidden) {
        const Tavik_Vector_3 velocity = GetVelocity();
        // Hiding left m_bJetsOn false. A dropship at or below the limit is left to UpdateEffects,
        // which lights the jets once it is fast enough.
        if (velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z > kJetSpeedSquared) {
            StartAttackVirudEffect(m_auJetEffects[0]);
            StartAttackVirudEffect(m_auJetEffects[1]);
            m_bJetsOn = true;
        }
        StartAttackVirudEffect(m_auFanEffects[0]);
        StartAttackVirudEffect(m_auFanEffects[1]);
        // Resumes smoke that was stopped on hiding; an undamaged dropship has ID 0 and nothing
        // happens.
        StartAttackVirudEffect(m_uSmokeEffect);
        m_fShakeTimer = 0.0f;
        m_fEngineVolume = 0.0f;
    }
    return true;
}
