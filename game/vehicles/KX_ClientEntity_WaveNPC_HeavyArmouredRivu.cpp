/*
 * Keeps a wave NPC's two arm guns in step with its armour pose and repeats its shots while it is
 * firing. StateDefault finds which row of the armour table the body is playing and leaves the
 * number in m_uArmourAnimIndex. UpdateWeaponAnims picks each arm's clip by that number, turns the
 * guns, counts the fire timer down and then calls UpdateFiring, which works the flash and the
 * sound. Both are held as handles between frames, 0 standing for no flash and -1 for no sound.
 */
#include "game/vehicles/KX_ClientEntity_WaveNPC_HeavyArmouredRivu.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_ClientActor_ArmouredSupport.h"
#include "game/vehicles/KX_AttachedModel.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

namespace {

using Support = KX_ClientActor_ArmouredSupport;

constexpr float kHalfPi = 1.57079633f;

// Entry i of the armour table is the clip of its i-th row; rows the table does not hold read as its
// outside value, as a missing table's do.
uint32_t HeavyArmourEntry(const Tavik_AnimTable* table, uint32_t index) {
    return table != nullptr ? table->GetEntry(0, index, 0) : Tavik_AnimTable::OUTSIDE_ENTRY;
}

// A model without a primary clip has nothing left to play: it counts as finished.
bool HeavyClipFinished(const Tavik_Animation* model) {
    const Tavik_AnimationStatus* const primary = model->GetPrimaryStatus();
    return primary == nullptr || primary->HasFinished();
}

Tavik_Matrix_3x3 HeavyGunFrame(float pitch, float yaw, float roll) {
    Tavik_Matrix_3x3 frame;
    frame.FromEuler(Tavik_Euler_3(pitch, yaw, roll));
    return frame;
}

}  // namespace

KX_ClientEntity_WaveNPC_HeavyArmouredRivu::KX_ClientEntity_WaveNPC_HeavyArmouredRivu(
    const KX_Msg_WaveNPC_ClientUpdateStandard& update)
    : KX_ClientEntity_WaveNPC(update) {
    // Paired with the removal in the destructor, so the entry lasts exactly as long as the object.
    KX_Weapon_VizazLauncher::AddToVizazTargetList(this);
}

KX_ClientEntity_WaveNPC_HeavyArmouredRivu::~KX_ClientEntity_WaveNPC_HeavyArmouredRivu() {
    KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(this);
    if (m_iFireSound != -1) {
        Tavik_Sound_System::DestroySound(m_iFireSound);
    }
}

uint32_t KX_ClientEntity_WaveNPC_HeavyArmouredRivu::GetHitEffectHashID(KX_WEAPON_ID /*weapon*/,
                                                                       int32_t /*hitLocation*/) const {
    return kHitEffect;
}

Tavik_Animation* KX_ClientEntity_WaveNPC_HeavyArmouredRivu::GetLeftGun() const {
    return KX_AttachedModel::FindModel(GetAnimation(), kLeftGunAttachment);
}

Tavik_Animation* KX_ClientEntity_WaveNPC_HeavyArmouredRivu::GetRightGun() const {
    return KX_AttachedModel::FindModel(GetAnimation(), kRightGunAttachment);
}

void KX_ClientEntity_WaveNPC_HeavyArmouredRivu::GetMuzzlePositionAndOrientation(Tavik_Vector_3& position,
                                                                                Tavik_Matrix_3x3& orientation) const {
    const Tavik_Animation* const model = GetAnimation();
    Tavik_Vector_3 markerPosition;
    Tavik_Matrix_3x3 markerOrientation;
    const Tavik_Matrix_3x3 body = GetCurrentOrientation();
    if (model != nullptr &&
        model->GetMarkerLocationFromHash(kMuzzleMarker, &markerPosition, &markerOrientation, false)) {
        // The marker is given in the model's own space, so it is turned by the body before the
        // NPC's position is added; the orientation is composed in the same order.
        position = body * markerPosition + GetCurrentPosition();
        orientation = body * markerOrientation;
        return;
    }
    position = GetCurrentPosition();
    orientation = body;
}

// Works the pose out afresh from the clip the body is playing instead of remembering it. The first
// matching row wins, and a missing table, a missing model or an unknown clip gives row 0.
void KX_ClientEntity_WaveNPC_HeavyArmouredRivu::StateDefault() {
    Tavik_Animation* const model = GetAnimation();
    const Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.GetDataByHash(kArmourAnimTable);
    uint32_t index = 0;
    if (table != nullptr && model != nullptr) {
        const uint32_t playing = model->GetPrimaryAnimHashID();
        for (uint32_t entry = 0; entry < kArmourAnimCount; ++entry) {
            if (HeavyArmourEntry(table, entry) == playing) {
                index = entry;
                break;
            }
        }
    }
    m_uArmourAnimIndex = index;
    // Only row 3 is replaced when it ends. The stored index goes to 0 together with the clip, so
    // the arms change pose with the body.
    if (index == kArmourOneOffIndex && model != nullptr && HeavyClipFinished(model)) {
        m_uArmourAnimIndex = 0;
        if (table != nullptr) {
            model->StartAnim(HeavyArmourEntry(table, 0), true, 0.0f, false, 0.0f);
        }
    }
    KX_ClientEntity_WaveNPC::StateDefault();
}

// Turns an existing gun and keeps its clip going, or builds the gun if nothing hangs under the ID.
// An attachment that holds no model is left alone. On the building path the frame goes unused: the
// next call that finds the attachment applies it.
void KX_ClientEntity_WaveNPC_HeavyArmouredRivu::UpdateGun(uint32_t attachmentID, const Tavik_Matrix_3x3& frame,
                                                          uint32_t clip, uint32_t skin, uint32_t marker) {
    Tavik_Animation* const model = GetAnimation();
    if (model == nullptr) {
        return;
    }
    if (Tavik_AnimationAttachment* const attachment = KX_AttachedModel::Find(model, attachmentID)) {
        Tavik_Animation* const gun = attachment->GetAttachedAnimation();
        if (gun == nullptr) {
            return;
        }
        attachment->SetWorldRelativeOrientation(frame);
        // The clip is started without looping, so the finished test is what makes it repeat.
        // Without the comparison of hashes a new pose would wait for the old clip to end.
        if (gun->GetPrimaryAnimHashID() != clip || HeavyClipFinished(gun)) {
            gun->StartAnim(clip, false, 0.0f, false, 0.0f);
        }
        return;
    }
    // A gun made late (its first link failed, or it was never made) joins the body's clip where it is.
    Tavik_Animation* const gun = new (std::nothrow) Tavik_Animation(skin);
    if (gun == nullptr) {
        return;
    }
    gun->StartAnim(clip, false, 0.0f, false, 0.0f);
    const Tavik_AnimationStatus* const body = model->GetPrimaryStatus();
    // Starting at the body's time keeps the arm in phase with a pose already under way; with no
    // body clip it starts at 0.
    gun->SetTimer(body != nullptr ? body->GetTime() : 0.0f, 0);
    KX_AttachedModel::Hang(model, gun, marker, attachmentID);
}

void KX_ClientEntity_WaveNPC_HeavyArmouredRivu::UpdateWeaponAnims() {
    KX_ClientEntity_WaveNPC::UpdateWeaponAnims();

    // The server's aim as angles: pitch from the quaternion's sine term held at the poles, and yaw.
    const Tavik_Quat& aim = m_xWeaponOrientation;
    // Rounding can carry this term just past 1 in size, where asin gives NaN, hence the limits
    // below. For example, w = 0.924 and x = 0.383 with y and z at 0 give about 0.707, a pitch of
    // 45 degrees.
    const float sinePitch = 2.0f * (aim.w * aim.x - aim.y * aim.z);
    const float aimPitch = sinePitch <= -1.0f ? -kHalfPi : sinePitch >= 1.0f ? kHalfPi : std::asin(sinePitch);
    const float aimYaw =
        std::atan2(2.0f * (aim.x * aim.z + aim.w * aim.y), 1.0f - 2.0f * (aim.x * aim.x + aim.y * aim.y));
    Tavik_Euler_3 body;
    body.FromMatrix(GetCurrentOrientation());

    const uint32_t index = m_uArmourAnimIndex < kArmourAnimCount ? m_uArmourAnimIndex : 0;
    // The left gun takes all its angles from the body, the pitch offset added. The right one takes
    // pitch and yaw from the aim but roll from the body, and its firing clip overrides the pose's.
    UpdateGun(kLeftGunAttachment, HeavyGunFrame(body.x + kLeftGunPitch, body.y, body.z),
              Support::s_auLeftGunAnimHashTable[index], Support::s_uLeftGunSkinHash,
              Support::s_uLeftGunMarkerPointHash);
    UpdateGun(kRightGunAttachment, HeavyGunFrame(aimPitch, aimYaw, body.z),
              m_bFiring ? Support::kRightGunFireAnim : Support::s_auRightGunAnimHashTable[index],
              Support::s_uRightGunSkinHash, Support::s_uRightGunMarkerPointHash);

    // Counts on while the gun is quiet too, and stops once at or below 0. It must run before
    // UpdateFiring, which tests this frame's value.
    if (m_fFireTimer > 0.0f) {
        m_fFireTimer -= Tavik_Timers::s_fGameTime;
    }
    UpdateFiring();
}

// When firing stops, the flash is stopped but its handle kept for the next burst, while the last
// shot's sound plays out before it is destroyed.
void KX_ClientEntity_WaveNPC_HeavyArmouredRivu::UpdateFiring() {
    if (!m_bFiring) {
        if (Tavik_PFX_Entity_Effect* const flash = Tavik_PFX_System::s_xHandler.GetEffect(m_uMuzzleEffect)) {
            flash->Stop(true);
        }
        if (m_iFireSound != -1 && !Tavik_Sound_System::SoundIsPlaying(m_iFireSound)) {
            Tavik_Sound_System::DestroySound(m_iFireSound);
            m_iFireSound = -1;
        }
        return;
    }
    if (m_uMuzzleEffect == 0) {
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        GetMuzzlePositionAndOrientation(position, orientation);
        m_uMuzzleEffect =
            Tavik_PFX_Entity_Effect::Create(position, orientation, kFlashEffect, nullptr, kFlashEffectParameter);
    }
    // This test has to come before the sound block, which sets the timer back to 0.2; after it,
    // the timer would never be seen as run out and the flash would not start.
    if (m_fFireTimer <= 0.0f) {
        // A flash the effect system has let go is made again on the next firing frame.
        if (Tavik_PFX_Entity_Effect* const flash = Tavik_PFX_System::s_xHandler.GetEffect(m_uMuzzleEffect)) {
            flash->Start();
        } else {
            m_uMuzzleEffect = 0;
        }
    }
    // The shot repeats whenever the timer has run out, at exactly 0 too: a timer that lands on 0 would
    // otherwise stay there and the shots fall silent while the flash kept flickering.
    if (m_iFireSound == -1 || m_fFireTimer <= 0.0f) {
        // Set afresh, not added to, so any overshoot is dropped: at 0.03 seconds a frame the next
        // shot comes on the seventh frame, after 0.21 seconds.
        m_fFireTimer = kShotInterval;
        if (m_iFireSound != -1) {
            Tavik_Sound_System::DestroySound(m_iFireSound);
        }
        const Tavik_Vector_3 position = GetCurrentPosition();
        m_iFireSound = Tavik_Sound_System::Create3dSound(kShotSound, &position, -1.0f, -1.0f);
        // A sound that could not be made leaves -1, which makes the next firing frame try again.
        if (m_iFireSound != -1) {
            // Varies the pitch a little from shot to shot: a draw of 0.5 gives 0.975.
            Tavik_Sound_System::SetSoundPitch(m_iFireSound,
                                              0.95f + 0.05f * Tavik_Random::s_xSharedGenerator.GetUniformFloat());
            Tavik_Sound_System::PlaySound(m_iFireSound, false);
        }
    }
}
