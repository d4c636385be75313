/*
 * Runs a mounted gun that gathers heat in m_fHeat and adds an overheating state to the base state
 * machine. FireRound raises the heat; UpdateCurrentState lowers it, chooses when to overheat and
 * when to go idle again. The state methods handle state 7 themselves and pass every other state to
 * the base. UpdateSFX and UpdateSound turn the state and heat into an effect and a sound, whose
 * handles are kept until ReleaseHeatEffects gives them up. Muzzle and casing positions are fetched
 * from the owner's emplacement each time.
 */
#include "game/weapons/KX_Weapon_SentryGun_Cannon.h"

#include <cmath>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/entities/KX_ClientEntity_Ephemeron.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_SentryGun_Cannon::s_xStatistics = {
    KX_Weapon_Tabled::kEndlessClip, 80.0f, 0.0f, 1.0f / 6.0f, 0.025f, 0.01f, 0.04f, 8, 1.0f, 17.0f, 25.0f, 10, 30,
    1.5f, 0, 0, 0, 0xb5b45a3du};
const KX_DamageBlock KX_Weapon_SentryGun_Cannon::s_xDamage(0.0f, 0.0f, 0.0f, 0.0f, 25.0f);
// The state tables here have eight entries so that STATE_OVERHEATING (7) is a valid index; a
// further state needs a further entry in each.
const KX_Weapon::StateSoundData KX_Weapon_SentryGun_Cannon::s_axSounds[NUM_CANNON_STATES] = {
    {0, false, 1.0f, 0.0f, 0}, {1334, false, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},     {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0}};
const uint32_t KX_Weapon_SentryGun_Cannon::s_auOwnerAnims[NUM_CANNON_STATES] = {};
const uint32_t KX_Weapon_SentryGun_Cannon::s_auWeaponAnims[NUM_CANNON_STATES] = {
    kStandardRestAnim, kStandardRestAnim, kStandardRestAnim, kStandardRestAnim,
    kStandardRestAnim, kStandardRestAnim, kStandardRestAnim, kStandardRestAnim};

namespace {

float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

}  // namespace

KX_Weapon_SentryGun_Cannon::KX_Weapon_SentryGun_Cannon(uint32_t ownerGuid)
    : KX_Weapon_SentryGun_Cannon(ownerGuid, KX_WEAPON_SENTRY_GUN_CANNON, s_xStatistics, s_xDamage) {}

KX_Weapon_SentryGun_Cannon::KX_Weapon_SentryGun_Cannon(uint32_t ownerGuid, uint32_t type,
                                                       const KX_WeaponStatistics& statistics,
                                                       const KX_DamageBlock& damage)
    : KX_Weapon_Tabled(ownerGuid, type, statistics, damage, s_axSounds) {
    m_puOwnerAnims = s_auOwnerAnims;
    m_puWeaponAnims = s_auWeaponAnims;
}

// The effect and the sound are held by handle, so destroying the weapon would not end them by
// itself.
KX_Weapon_SentryGun_Cannon::~KX_Weapon_SentryGun_Cannon() { ReleaseHeatEffects(); }

void KX_Weapon_SentryGun_Cannon::ReleaseHeatEffects() {
    if (m_uOverheatEffect != 0) {
        // The effect may already be gone, so the handle is looked up before use. Clearing both
        // handles afterwards makes a second call do nothing, as when Reset is followed by the
        // destructor.
        if (Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(m_uOverheatEffect)) {
            effect->m_uState = Tavik_PFX_Effect::STATE_DEAD;
        }
        m_uOverheatEffect = 0;
    }
    if (m_iHeatSoundHandle != -1) {
        Tavik_Sound_System::DestroySound(m_iHeatSoundHandle);
        m_iHeatSoundHandle = -1;
    }
}

float KX_Weapon_SentryGun_Cannon::GetOverheatingLevel() const {
    return GetState() == STATE_OVERHEATING ? 1.0f : m_fHeat;
}

float KX_Weapon_SentryGun_Cannon::GetHeatSoundVolume() const {
    // In normal use a heat of 0.5 gives -0.5, clamped to 0, while 0.8 gives 0.4. Once overheated,
    // the volume follows the heat down to zero instead.
    return GetState() == STATE_OVERHEATING ? m_fHeat : Clamp01(3.0f * m_fHeat - 2.0f);
}

void KX_Weapon_SentryGun_Cannon::GetRecoilCameraParams(float& amplitude, float& frequency, float& duration,
                                                       bool /*reduced*/) const {
    amplitude = 0.1f;
    frequency = 2.0f;
    duration = GetRateOfFire();
}

void KX_Weapon_SentryGun_Cannon::Reset() {
    KX_Weapon_Tabled::Reset();
    ReleaseHeatEffects();
}

bool KX_Weapon_SentryGun_Cannon::EnterState(uint32_t state) {
    return state == STATE_OVERHEATING ? EnterState_Overheating() : KX_Weapon_Tabled::EnterState(state);
}

void KX_Weapon_SentryGun_Cannon::ExitCurrentState() {
    if (m_uState == STATE_OVERHEATING) {
        // The base is not called for this state, so whatever leaving it requires must be done in
        // ExitState_Overheating.
        ExitState_Overheating();
        return;
    }
    KX_Weapon_Tabled::ExitCurrentState();
}

bool KX_Weapon_SentryGun_Cannon::EnterState_Overheating() {
    if (IsPlayer()) {
        Tavik_Sound_System::PlayOneShotSound(kSoundOverheat, &m_xPosition, -1.0f, -1.0f, 1.0f, 1.0f);
    }
    // The heat is left as it is: it is what UpdateState_Overheating waits on, so clearing it here
    // would end the state at the next update.
    m_uState = STATE_OVERHEATING;
    return true;
}

uint32_t KX_Weapon_SentryGun_Cannon::UpdateState_Overheating() {
    // The test for zero can be met because UpdateCurrentState clamps the heat at 0 before calling
    // this.
    return m_fHeat > 0.0f ? STATE_OVERHEATING : static_cast<uint32_t>(STATE_IDLE);
}

// Clears what is left if the state is ended before the gun has cooled, so the next state starts
// cold.
void KX_Weapon_SentryGun_Cannon::ExitState_Overheating() { m_fHeat = 0.0f; }

uint32_t KX_Weapon_SentryGun_Cannon::UpdateCurrentState() {
    if (IsPlayer()) {
        if (m_uState != STATE_FIRING) {
            // From a heat of 1.0, cooling takes about 3 seconds when overheated and 1.5 seconds
            // otherwise. Firing is left out so that a burst builds heat without loss.
            const float rate = m_uState == STATE_OVERHEATING ? kOverheatedCooling : kCooling;
            m_fHeat -= rate * Tavik_Timers::s_fGameTime;
            if (m_fHeat < 0.0f) {
                m_fHeat = 0.0f;
            }
        }
        // Returns before the base update, so the base does not get to choose the next state while
        // the gun is overheated.
        if (m_uState == STATE_OVERHEATING) {
            return UpdateState_Overheating();
        }
        // Checked ahead of the base update so that a hot gun stops firing. With no cooling between
        // rounds, 30 rounds at 0.033 reach 0.99 and the 31st reaches 1.023, which trips this.
        if (m_fHeat >= 1.0f) {
            return STATE_OVERHEATING;
        }
    }
    return KX_Weapon_Tabled::UpdateCurrentState();
}

bool KX_Weapon_SentryGun_Cannon::FireRound() {
    const bool fired = KX_Weapon_Tabled::FireRound();
    // Heat is added only for a round the base reports as fired. The amount comes from a virtual
    // method, so a derived gun can heat at its own pace.
    if (fired && IsPlayer()) {
        m_fHeat += GetCannonHeatIncreasePerRound();
    }
    return fired;
}

void KX_Weapon_SentryGun_Cannon::GetRoundTrajectory(Tavik_Vector_3& direction) {
    // The target stays null when there is no auto-aim target, when the crosshair is already on it,
    // or when its GUID is no longer in the list. Each case falls back to the base trajectory.
    const KX_ClientEntity_HittableObject* const target =
        m_uAutoAimTarget != kGuidNone && !IsOnTarget()
            ? KX_ClientEntity_HittableObject::s_xList.FindObject(m_uAutoAimTarget)
            : nullptr;
    if (target == nullptr) {
        KX_Weapon_Tabled::GetRoundTrajectory(direction);
        return;
    }
    Tavik_Vector_3 point;
    target->GetAutoTargetPosition(point, static_cast<int32_t>(m_uAutoAimIndex));
    Tavik_Vector_3 aim = point - m_xPosition;
    const float length = aim.Length();
    // A target point at the gun's own position gives no direction, and dividing by its length
    // would fail.
    if (length <= 1e-15f) {
        KX_Weapon_Tabled::GetRoundTrajectory(direction);
        return;
    }
    aim = aim * (1.0f / length);
    // The same spread as any round, without the AI's accuracy: the gun aims itself.
    Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
    Tavik_Vector_3 offset;
    float lengthSquared = 0.0f;
    // Draws points in a cube and keeps those between 0.1 and 1 from the centre. Dropping the
    // corners keeps the directions even, and dropping the middle avoids dividing by a length near
    // zero.
    do {
        offset.x = random.GetFloatInRange(-1.0f, 1.0f);
        offset.y = random.GetFloatInRange(-1.0f, 1.0f);
        offset.z = random.GetFloatInRange(-1.0f, 1.0f);
        lengthSquared = offset.LengthSquared();
    } while (lengthSquared < 0.01f || lengthSquared > 1.0f);
    offset = offset * (1.0f / std::sqrt(lengthSquared));
    // Both vectors have length 1, so the recoil plus inaccuracy is the length of the sideways
    // push: a sum of 0.04 turns the round by at most about 2.3 degrees.
    direction = aim + offset * (m_fRecoil + GetInaccuracy());
    const float spreadLength = direction.Length();
    if (spreadLength > 1e-15f) {
        direction = direction * (1.0f / spreadLength);
    }
}

// Looked up through the owner on every call and not stored, so callers must allow for null when
// the owner is missing or mans no emplacement.
KX_ClientEntity_GunEmplacement* KX_Weapon_SentryGun_Cannon::GetEmplacement() const {
    const KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    return owner != nullptr ? KX_ClientEntity_GunEmplacement::FindEntity(owner->GetTakeFocusObject()) : nullptr;
}

void KX_Weapon_SentryGun_Cannon::UpdateMuzzleFlashPosition() {
    if (const KX_ClientEntity_GunEmplacement* const gun = GetEmplacement()) {
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        gun->GetMuzzleFlashPosition(position, 0, &orientation);
        PlaceMuzzleEffects(position, orientation);
    }
}

void KX_Weapon_SentryGun_Cannon::CreateShellCasing() {
    const KX_ClientEntity_GunEmplacement* const gun = GetEmplacement();
    if (gun == nullptr) {
        return;
    }
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    Tavik_Vector_3 direction;
    gun->GetShellCasingPosAndOri(position, orientation, direction);
    const float length = direction.Length();
    // Scales the direction to a length of 2 whatever length the emplacement returned, without
    // dividing by one close to zero.
    const Tavik_Vector_3 velocity = length > 1e-15f ? direction * (2.0f / length) : Tavik_Vector_3();
    KX_ClientEntity_Ephemeron::Create(kCasingShape, orientation, position, velocity, false, 5.0f, 2.0f, 0.25f);
}

void KX_Weapon_SentryGun_Cannon::UpdateSFX() {
    if (IsPlayer()) {
        Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(m_uOverheatEffect);
        // The handle can outlast its effect; forgetting it here lets a new effect be created
        // below.
        if (effect == nullptr) {
            m_uOverheatEffect = 0;
        }
        if (m_uState == STATE_OVERHEATING) {
            if (effect == nullptr) {
                m_uOverheatEffect = Tavik_PFX_Entity_Effect::Create(m_xMuzzlePosition, m_xOrientation, kOverheatEffect,
                                                                    nullptr, kOverheatEffectFlags);
            } else {
                effect->SetPosition(m_xMuzzlePosition, m_xOrientation, false);
                if (effect->m_uState != Tavik_PFX_Effect::STATE_RUNNING) {
                    effect->Start();
                }
            }
        } else if (effect != nullptr) {
            // The effect keeps following the muzzle after the gun has cooled, and is kept so that
            // the next overheating can restart it.
            effect->SetPosition(m_xMuzzlePosition, m_xOrientation, false);
            if (effect->m_uState == Tavik_PFX_Effect::STATE_RUNNING) {
                effect->Stop(false);
            }
        }
    }
    KX_Weapon_Tabled::UpdateSFX();
}

void KX_Weapon_SentryGun_Cannon::UpdateSound() {
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) == 0) {
        // Creation is tried again on each update until it gives a handle. After that the sound is
        // kept and only its position and volume change, so a cool gun's sound is silent, not
        // stopped.
        if (m_iHeatSoundHandle == -1) {
            m_iHeatSoundHandle = Tavik_Sound_System::Create3dSound(kSoundHeat, &m_xPosition, -1.0f, -1.0f);
            if (m_iHeatSoundHandle != -1) {
                Tavik_Sound_System::PlaySound(m_iHeatSoundHandle, true);
            }
        }
        if (m_iHeatSoundHandle != -1) {
            Tavik_Sound_System::SetSoundPosition(m_iHeatSoundHandle, m_xPosition, true);
            Tavik_Sound_System::SetSoundVolume(m_iHeatSoundHandle, GetHeatSoundVolume());
        }
    }
    KX_Weapon_Tabled::UpdateSound();
}
