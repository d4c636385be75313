#include "game/entities/KX_ClientEntity_Ephemeron.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/sound/Tavik_Sound_System.h"

Tavik_Vector_3 KX_ClientEntity_Ephemeron::s_xLastCreatePosition{0.0f, 0.0f, 0.0f};
float KX_ClientEntity_Ephemeron::s_fLastGroundHeight = 0.0f;
bool KX_ClientEntity_Ephemeron::s_bHaveLastGroundHeight = false;

namespace {

// Ground rays cast by ephemerons, for the benchmark and tests.
int32_t g_iNumLOSTestsDone = 0;

// Render flags every piece takes on top of its shape instance's own: too small to cast a shadow worth
// drawing, and lit where it was made rather than relit every frame.
constexpr uint32_t kExtraShapeFlags =
    Tavik_Shape_Instance::FLAG_NO_SHADOW | Tavik_Shape_Instance::FLAG_KEEP_LIGHTING_PLACE;
// The lowered start of the ledge test, and the drop beyond which a lower floor is taken.
constexpr float kLedgeTestLift = 0.1f;
constexpr float kLedgeDrop = 0.2f;
// Turn rate per unit of speed.
constexpr float kTurnPerSpeed = 0.8f;
// cos 45 degrees: an obstacle whose normal is nearer to straight up than this is a floor.
constexpr float kFloorLikeDot = 0.7071f;
constexpr float kMaxImpactSpeed = 6.0f;
constexpr float kMaxImpactVolume = 0.5f;
constexpr float kPitchSpread = 0.25f;
constexpr float kKickPerSpeed = 0.25f;

// y points down, so straight up is -y.
const Tavik_Vector_3 kUp{0.0f, -1.0f, 0.0f};

float Uniform() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

// x, then y, then z, each in [-limit, limit).
Tavik_Vector_3 RandomRates(float fLimit) {
    Tavik_Vector_3 xRates;
    xRates.x = -fLimit + 2.0f * fLimit * Uniform();
    xRates.y = -fLimit + 2.0f * fLimit * Uniform();
    xRates.z = -fLimit + 2.0f * fLimit * Uniform();
    return xRates;
}

// Casts straight down from the point against the level only, as far as the floor search reaches. The
// distance is the hit's, or the full search length on a miss.
bool CastDown(const Tavik_Vector_3& xFrom, float& fDistance) {
    Tavik_LOS_InputData xInput;
    xInput.m_xOrigin = xFrom;
    xInput.m_xDirection = Tavik_Vector_3(0.0f, 1.0f, 0.0f);
    xInput.m_uIgnoreGUID = KX_ClientEntity_Ephemeron::kIgnoreNoEntity;
    xInput.m_fMaxDistance = KX_ClientEntity_Ephemeron::kFloorSearchLength;
    ++g_iNumLOSTestsDone;
    const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEnvironment(xInput);
    fDistance = pxOutput->m_bHitEnvironment ? pxOutput->m_fDistance : KX_ClientEntity_Ephemeron::kFloorSearchLength;
    return pxOutput->m_bHitEnvironment;
}

}  // namespace

int32_t KX_ClientEntity_Ephemeron::GetNumLOSTestsDone() { return g_iNumLOSTestsDone; }
void KX_ClientEntity_Ephemeron::ResetNumLOSTestsDone() { g_iNumLOSTestsDone = 0; }

KX_ClientEntity_Ephemeron* KX_ClientEntity_Ephemeron::Create(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation,
                                                             const Tavik_Vector_3& xPosition,
                                                             const Tavik_Vector_3& xVelocity, bool bFloorMode,
                                                             float fLifetime, float fSpin, float fBounce) {
    KX_ClientEntity_Ephemeron* const pxPiece = new (std::nothrow)
        KX_ClientEntity_Ephemeron(uHash, xOrientation, xPosition, xVelocity, bFloorMode, fLifetime, fSpin);
    if (pxPiece != nullptr) {
        pxPiece->SetBounce(fBounce);
    }
    return pxPiece;
}

KX_ClientEntity_Ephemeron::KX_ClientEntity_Ephemeron(uint32_t uHash, const Tavik_Matrix_3x3& xOrientation,
                                                     const Tavik_Vector_3& xPosition, const Tavik_Vector_3& xVelocity,
                                                     bool bFloorMode, float fLifetime, float fSpin)
    : Tavik_Entity_Ephemeron(uHash, xPosition, xOrientation, xVelocity, fSpin, fLifetime),
      m_ucFlags(static_cast<uint8_t>((bFloorMode ? FLAG_FLOOR_MODE : 0) | FLAG_FIRST_UPDATE)),
      // A negative spin would turn the clamp of the turn rates upside down.
      m_fSpinLimit(std::fabs(fSpin)) {
    // A hash that names no loaded shape is a skin (a dropped weapon's model) held in its rest pose.
    if (Tavik_Shape_System::s_xHandler.GetDataByHash(uHash) == nullptr) {
        static const uint32_t s_uRestAnim = Tavik_GetHashID("standard_rest_anim");
        m_xShapeInstance.SetSkinAndAnimID(uHash, s_uRestAnim, TAVIK_ANIM_LOOPED, 0.0f);
    }
    m_xShapeInstance.AddFlags(kExtraShapeFlags);
    if (bFloorMode) {
        FindGroundHeight(xPosition);
    }
}

KX_ClientEntity_Ephemeron::~KX_ClientEntity_Ephemeron() = default;

void KX_ClientEntity_Ephemeron::FindGroundHeight(const Tavik_Vector_3& xPosition) {
    // Nothing found within reach: the floor is taken to be as far down as the search looks.
    m_fGroundHeight = xPosition.y + kFloorSearchLength;
    if (s_bHaveLastGroundHeight &&
        (xPosition - s_xLastCreatePosition).LengthSquared() < kSharedFloorDistanceSqd) {
        // A burst of casings shares one ray.
        m_fGroundHeight = s_fLastGroundHeight;
        return;
    }
    float fDistance = 0.0f;
    if (CastDown(xPosition, fDistance)) {
        m_fGroundHeight = xPosition.y + fDistance;
        s_xLastCreatePosition = xPosition;
        s_fLastGroundHeight = m_fGroundHeight;
        s_bHaveLastGroundHeight = true;
    }
}

void KX_ClientEntity_Ephemeron::ForgetLastGroundHeight() {
    s_xLastCreatePosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    s_fLastGroundHeight = 0.0f;
    s_bHaveLastGroundHeight = false;
}

// The engine piece's step is not run: this one replaces its motion, rest, ageing and fade whole.
void KX_ClientEntity_Ephemeron::Update() {
    const float fStep = Tavik_Timers::s_fGameTime;
    if (m_bMoving) {
        const Tavik_Vector_3 xStartVelocity = m_xVelocity;
        m_fSpeed = m_xVelocity.Length();
        Tavik_Vector_3 xPosition = GetCurrentPosition();
        bool bImpact = false;
        Tavik_Vector_3 xObstacleNormal{0.0f, 0.0f, 0.0f};

        m_xVelocity.y += kGravity * fStep;
        if ((m_ucFlags & FLAG_FLOOR_MODE) != 0) {
            xPosition += m_xVelocity * fStep;
            if (xPosition.y > m_fGroundHeight) {
                float fDrop = 0.0f;
                CastDown(Tavik_Vector_3(xPosition.x, m_fGroundHeight - kLedgeTestLift, xPosition.z), fDrop);
                if (fDrop > kLedgeDrop) {
                    // Past a ledge: the floor here is lower, so keep falling towards it. The ray started
                    // above the old floor, so the lift comes off the drop (else the piece would settle
                    // inside the lower floor).
                    m_fGroundHeight += fDrop - kLedgeTestLift;
                } else {
                    xPosition.y = m_fGroundHeight;
                    m_xVelocity.y = -m_xVelocity.y * m_fBounce;
                    bImpact = true;
                    // The floor is level by construction. The particle mover's last normal belongs to
                    // whatever it moved last, so reading it here would keep floor-mode pieces from ever
                    // resting.
                    xObstacleNormal = kUp;
                }
            }
        } else {
            bImpact = Tavik_Dynamics_System::MoveParticle(xPosition, m_xVelocity, m_fBounce);
            xObstacleNormal = Tavik_Dynamics_System::s_xParticlesLastObstacleNormal;
        }
        Tavik_Entity_Renderable::TeleportTo(xPosition, GetCurrentOrientation());

        const float fTurnScale = kTurnPerSpeed * m_xVelocity.Length();
        const Tavik_Vector_3 xTurn{std::clamp(m_xAngularRates.x * fTurnScale, -m_fSpinLimit, m_fSpinLimit),
                                   std::clamp(m_xAngularRates.y * fTurnScale, -m_fSpinLimit, m_fSpinLimit),
                                   std::clamp(m_xAngularRates.z * fTurnScale, -m_fSpinLimit, m_fSpinLimit)};

        if (bImpact) {
            const bool bFloorLike = xObstacleNormal.Dot(kUp) > kFloorLikeDot;
            if (bFloorLike && (std::fabs(m_xVelocity.y) < kRestingSpeed || m_fBounce == 0.0f)) {
                ResolveToFloor();
            } else if ((m_xVelocity - xStartVelocity).LengthSquared() >= kImpactThresholdSqd) {
                m_xAngularRates = RandomRates(m_fSpinLimit);
                DealWithImpact();
            }
        }

        if (m_xAngularRates.x == 0.0f && m_xAngularRates.y == 0.0f && m_xAngularRates.z == 0.0f) {
            if (std::fabs(m_xVelocity.y) > kKnockLooseSpeed) {
                m_ucFlags &= static_cast<uint8_t>(~FLAG_RESTING);
                m_xAngularRates = RandomRates(kTumbleSpin);
            }
        } else {
            SetAngles(m_xAngles + xTurn * fStep);
        }

        if ((m_ucFlags & FLAG_RESTING) != 0) {
            m_xVelocity -= m_xVelocity * fStep * kRestingDragPerSecond;
        }
        m_xShapeInstance.SetNewPosAndOri(GetCurrentPosition(), GetCurrentOrientation());
    }

    UpdateSFX();

    m_fLife -= fStep;
    m_xShapeInstance.SetAlpha(std::clamp(m_fLife / kFadeTime, 0.0f, 1.0f));
    if (m_fLife <= 0.0f) {
        SetAsDestroyed();
    }
    m_ucFlags &= static_cast<uint8_t>(~FLAG_FIRST_UPDATE);
}

void KX_ClientEntity_Ephemeron::MakeImpactSound() {
    const float fVolume = std::clamp(m_fSpeed, 0.0f, kMaxImpactSpeed) / kMaxImpactSpeed * kMaxImpactVolume;
    const Tavik_Vector_3 xPosition = GetCurrentPosition();
    int32_t iHandle = Tavik_Sound_System::Create3dSound(m_uImpactSound, &xPosition, -1.0f, -1.0f);
    if (iHandle == -1) {
        return;
    }
    Tavik_Sound_System::SetSoundVolume(iHandle, fVolume);
    Tavik_Sound_System::SetSoundPitch(iHandle, 1.0f - kPitchSpread * Uniform());
    Tavik_Sound_System::PlaySound(iHandle, false);
    Tavik_Sound_System::FinishedWithSoundHandle(iHandle);
}

void KX_ClientEntity_Ephemeron::DealWithImpact() {
    MakeImpactSound();
    m_xAngularRates = RandomRates(kTumbleSpin);
    if ((m_ucFlags & FLAG_RESTING) != 0) {
        return;
    }
    // A random sideways kick, in proportion to the speed the piece hit with.
    Tavik_Vector_3 xKick;
    float fLengthSqd = 0.0f;
    do {
        xKick.x = -1.0f + 2.0f * Uniform();
        xKick.y = -1.0f + 2.0f * Uniform();
        xKick.z = -1.0f + 2.0f * Uniform();
        fLengthSqd = xKick.LengthSquared();
    } while (fLengthSqd < 0.01f || fLengthSqd > 1.0f);
    xKick = xKick * (1.0f / std::sqrt(fLengthSqd));
    xKick.y = 0.0f;
    m_xVelocity += xKick * (kKickPerSpeed * m_fSpeed);
}

void KX_ClientEntity_Ephemeron::UpdateSFX() {}

void KX_ClientEntity_Ephemeron::ResolveToFloor() { ComeToRest(); }

void KX_ClientEntity_Ephemeron::ComeToRest() {
    m_xAngularRates = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    m_ucFlags |= FLAG_RESTING;
    m_bMoving = false;
}

void KX_ClientEntity_Ephemeron::SetAngles(const Tavik_Vector_3& xAngles) {
    m_xAngles = xAngles;
    Tavik_Entity_Renderable::TeleportTo(GetCurrentPosition(), OrientationFromAngles(m_xAngles));
}
