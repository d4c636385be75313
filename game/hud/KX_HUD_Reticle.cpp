// The HUD's reticles: what the reticle says about the target under it (auto-aim colours, head, air-tank,
// explosive and blocked-line markers), the standard reticles by weapon, the Virud gun's hexagon, the
// triangles that close on an auto-aim target, the sniper's target brackets and the pointer trail.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_MessageBox.h"
#include "game/hud/KX_HUD_System.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/machines/KX_ClientEntity_ZovadazEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

// Decides each update what the reticle says about the thing under the aim, then draws it with the
// pointer trail. UpdateReticle casts lines from the camera and the muzzle and leaves its result in
// the reticle's colour, marker and alpha members, which RenderReticle reads when it picks a sight
// for the manned gun or the held weapon. UpdateReticle therefore has to run before the frame is
// drawn, or the sight shows the last answer. The trail is a ring of pixel positions that
// UpdatePointerTrail fills and RenderTrail draws, tied together by a frame stamp.
const Tavik_RGBA KX_HUD::g_xHitFlashColour(230.0f / 255.0f, 62.0f / 255.0f, 62.0f / 255.0f, 1.0f);
const Tavik_RGBA KX_HUD::g_xHostileReticleColour(1.0f, 0.25f, 0.25f, 1.0f);
const Tavik_RGBA KX_HUD::g_xFriendlyReticleColour(0.25f, 1.0f, 0.25f, 1.0f);

namespace {

Tavik_RGBA WithAlpha(const Tavik_RGBA& colour, float alpha) { return Tavik_RGBA(colour.r, colour.g, colour.b, alpha); }

// The weapon's inaccuracy as a fraction of its maximum; a weapon without a maximum reports that maximum.
float InaccuracyFraction(const KX_Weapon& weapon) {
    const float maximum = weapon.GetMaxInaccuracy();
    // The check keeps the division off a zero maximum: inaccuracy 2 of 8 gives 0.25, and a maximum
    // of 0 gives 0, which reads as a steady aim.
    return maximum > 0.0f ? weapon.GetInaccuracy() / maximum : maximum;
}

// The weapon's recoil scaled by its recoil range; 0 without one.
float RecoilSpread(const KX_Weapon& weapon, float scale) {
    const float maximum = weapon.GetMaxRecoil();
    const float range = maximum - weapon.GetMinRecoil();
    // Both checks keep the divisor above 0. With a minimum of 0, a maximum of 4 and a recoil of 2,
    // a scale of 7.5 gives a spread of 3.75 HUD units.
    return maximum > 0.0f && range > 0.0f ? scale * weapon.GetRecoil() / range : 0.0f;
}

// These numbers are compared with what KX_Weapon::GetType() returns, and GetStandardReticle
// switches on the same set, so they must stay equal to the types the weapons report.
constexpr uint32_t kRifleType = 3;
constexpr uint32_t kSniperModeType = 4;
constexpr uint32_t kVizazType = 5;
constexpr uint32_t kShotgunType = 6;
constexpr uint32_t kBeamRifleType = 7;
constexpr uint32_t kPistolType = 8;
constexpr uint32_t kGrenadeLauncherType = 9;
constexpr uint32_t kVirudCannonType = 21;
// The upgradeable-object type of the rifle's underslung grenade launcher; its feature 0 is the level whose
// second step fires five bomblets instead of three.
constexpr uint32_t kUnderslungLauncherUpgradeType = 5;
constexpr uint32_t kFiveBombletLevel = 2;

// The underslung launcher's level: its own when it keeps one, else the level the upgrade list holds for
// its owner (every live launcher takes its levels from there).
uint32_t UnderslungLauncherLevel(const KX_Weapon* launcher, uint32_t ownerGuid) {
    // No launcher counts as level 0, which is below kFiveBombletLevel, so the caller falls back to
    // the three-bomblet mark.
    if (launcher == nullptr) {
        return 0;
    }
    if (const auto* const upgradeable = dynamic_cast<const KX_Upgradeable_Object*>(launcher)) {
        return upgradeable->GetUpgradeLevel(0);
    }
    return KX_Upgradeable_Object::GetUpgradeLevelFromStaticData(kUnderslungLauncherUpgradeType, 0, ownerGuid);
}

// The standard reticles' pieces beyond the plain ring: the shotgun's and the launcher's rings with their
// centres, the beam rifle's ring, and the launcher's spread mark of three or five bomblets under the aim.
constexpr KX_HUD_TILE kShotgunRingTile = 42;
constexpr KX_HUD_TILE kShotgunCentreTile = 43;
constexpr KX_HUD_TILE kBeamRingTile = 44;
constexpr KX_HUD_TILE kLauncherRingTile = 45;
constexpr KX_HUD_TILE kLauncherCentreTile = 46;
constexpr KX_HUD_TILE kThreeBombletMarkTile = 47;
constexpr KX_HUD_TILE kFiveBombletMarkTile = 48;
constexpr float kSpreadMarkDrop = 24.0f;
// The centre crosses stand this far from the aim point on each axis, pushed out along their diagonal by
// the recoil up to its widest spread.
constexpr float kCrossOffset = 2.0f;
constexpr float kCrossSpread = 7.5f;

constexpr uint32_t kFlagReticleHidden = 0x10000;
// Line-of-sight answers with a part at or above this hit an attachment, not the body.
constexpr int32_t kFirstAttachmentPart = 0x80;
// The sub-part an air tank answers with.
constexpr uint32_t kAirTankHash = 0xC4E5F934u;
constexpr uint32_t kHeadWeakPoint = 0x0030CDE0u;
// The GUID that stands for no object. Target GUIDs can also be 0 for none, so FindTarget turns
// both away; the take-focus object is compared with this value alone.
constexpr uint32_t kNoGuid = 999;

// GUID 0 means the line met no entity. The part is signed, so a negative part number passes as the
// body, while 0x80 and up is refused.
bool HitsEntity(const Tavik_LOS_OutputData& answer) {
    return answer.m_uEntityGUID != 0 && answer.m_iPart < kFirstAttachmentPart;
}

// The cast matters for reading the value: the hash is above 0x7FFFFFFF, so the signed sub-part
// holds it as a negative number.
bool HitsAirTank(const Tavik_LOS_OutputData& answer) {
    return static_cast<uint32_t>(answer.m_iSubPart) == kAirTankHash;
}

// Searches only the auto-aim list. An entity that exists but is not on that list comes back as
// null, and callers then leave the reticle's colour as it was.
KX_ClientEntity_HittableObject* FindTarget(uint32_t guid) {
    return guid == 0 || guid == kNoGuid ? nullptr : KX_Weapon::s_xAutoAimTargetList.FindObject(guid);
}

// A projected world point in HUD units from the centre of the current camera's view; false when it lies
// behind the camera or there is no camera.
bool ProjectToHUD(Tavik_Vector_3 point, Tavik_Vector_2& projected, Tavik_Vector_3* screen = nullptr) {
    Tavik_CameraData* const camera = Tavik_Camera::s_pxCurrentCamera;
    if (camera == nullptr) {
        return false;
    }
    // The call overwrites point, which is why it is taken by value: afterwards x and y are
    // fractions across and down the view and z tells whether it lies in front.
    const bool inside = Tavik_Camera::ProjectWorldCoordsToScreenSpace(point, false);
    if (!inside || point.z <= 0.0f) {
        return false;
    }
    // In a full-size view, a point at x 0.75 and y 0.5 lands at (160, 0); in a view half as wide
    // it lands at (80, 0). This is the scale GetReticleAimPoint uses, so either point can place
    // the reticle.
    projected.Set((point.x - 0.5f) * 640.0f * camera->m_xViewingArea.m_fWidth,
                  (point.y - 0.5f) * 480.0f * camera->m_xViewingArea.m_fHeight);
    if (screen != nullptr) {
        *screen = point;
    }
    return true;
}

}  // namespace

// ---- Queries -------------------------------------------------------------------------------------------

KX_ClientEntity_GunEmplacement* KX_HUD::GetMannedEmplacement() const {
    // The focus object need not be a gun: the cast below gives null for another kind of object,
    // and for one no longer in the list, so callers must check the result even when the player has
    // a focus object.
    if (m_pxOwner == nullptr || m_pxOwner->GetTakeFocusObject() == kNoGuid) {
        return nullptr;
    }
    return dynamic_cast<KX_ClientEntity_GunEmplacement*>(
        KX_ClientEntity_HittableObject::s_xList.FindObject(m_pxOwner->GetTakeFocusObject()));
}

// True means only that the query produced a record, not that it met an entity, so callers still
// check the GUID. On false the answer is left as the caller passed it.
bool KX_HUD::TestLineOfSight(const Tavik_Vector_3& origin, const Tavik_Vector_3& direction, float range,
                             Tavik_LOS_OutputData& answer) const {
    if (m_pxOwner == nullptr) {
        return false;
    }
    Tavik_LOS_InputData input;
    input.Initialise(origin, direction, m_pxOwner->GetGUID(), range);
    const Tavik_LOS_OutputData* const output = m_pxOwner->LOSTestAgainstEverything(&input);
    if (output == nullptr) {
        return false;
    }
    // The cache may hand the same record to the next query: keep a copy.
    answer = *output;
    return true;
}

// Prefers the owner's own camera, then the one being rendered, then a default vector, so the line
// tests in UpdateReticle have an origin even before a camera is set.
Tavik_Vector_3 KX_HUD::GetCameraPosition() const {
    if (m_pxOwner != nullptr && m_pxOwner->GetCamera() != nullptr) {
        return m_pxOwner->GetCamera()->GetPosition();
    }
    return Tavik_Camera::s_pxCurrentCamera != nullptr ? Tavik_Camera::s_pxCurrentCamera->m_xPosition
                                                      : Tavik_Vector_3();
}

// ---- Update --------------------------------------------------------------------------------------------

void KX_HUD::AdvanceHexagonSpin(float& angle, float& speed, bool firing, float gameStep) {
    // Speeds are in radians per second. Firing holds the spin at 3 pi; on release it loses 2 pi
    // each second, so it takes 1.25 seconds to fall to the creep speed of pi / 2, after which the
    // hexagon creeps on to its next rest angle and stops.
    constexpr float kFullSpeed = 3.0f * Tavik_Maths::PI;
    constexpr float kCreepSpeed = Tavik_Maths::PI / 2.0f;
    constexpr float kTurn = 2.0f * Tavik_Maths::PI;
    if (firing) {
        speed = kFullSpeed;
    } else if (angle > 0.0f) {
        speed -= kTurn * gameStep;
    }
    if (speed >= kCreepSpeed) {
        angle += speed * gameStep;
        // One subtraction is enough for steps up to two thirds of a second, since 3 pi times that
        // is one whole turn.
        if (angle > kTurn) {
            angle -= kTurn;
        }
        return;
    }
    const float last = std::floor(angle / kHexagonRestStep) * kHexagonRestStep;
    // The tolerance catches an angle that rounding left a hair past a rest position; without it
    // the hexagon would creep on through another whole step. The speed may have dropped below 0 by
    // now, which does no harm because the creep uses its own constant.
    if (angle - last > 0.01f) {
        angle += kCreepSpeed * gameStep;
        const float next = last + kHexagonRestStep;
        // Stops exactly on the rest angle, so a long frame cannot carry the hexagon past it.
        if (angle >= next) {
            speed = 0.0f;
            angle = next;
        }
    } else {
        speed = 0.0f;
        angle = last;
    }
}

// Works through three cases, each of which ends the method: a manned object, a rifle locked on a
// target with the KX_BIOCHIP_DODEZA chip, and free aim with a pistol or rifle. Without a weapon it
// returns early and the members keep their last values, including the hit confirmation timer.
void KX_HUD::UpdateReticle() {
    KX_Weapon* const weapon = m_pxOwner != nullptr ? m_pxOwner->GetWeapon() : nullptr;
    if (weapon == nullptr) {
        return;
    }
    // For the rifle the alpha below runs from 0.9 with a steady aim, through 0.55 at half
    // inaccuracy, to 0.2 at the maximum, so the reticle does not vanish entirely.
    const float inaccuracy = InaccuracyFraction(*weapon);
    // The rifle's reticle fades as its aim widens.
    m_fReticleAlpha = weapon->GetType() == kRifleType ? 0.2f + 0.7f * (1.0f - inaccuracy) : 1.0f;
    if (m_fHitConfirmation > 0.0f) {
        m_fHitConfirmation = std::clamp(m_fHitConfirmation - Tavik_Timers::s_fGameTime, 0.0f, 1.0e30f);
    }
    // The results are reset before the cases below, because many of their paths return without
    // setting a marker or colour, and last frame's would otherwise stay on the screen.
    m_bAutoAimOverride = false;
    m_iReticleMarker = -1;
    m_xReticleColour = WithAlpha(m_xForegroundColour, m_fReticleAlpha);

    const uint32_t targetGuid = weapon->GetAutoAimTarget();
    KX_ClientEntity_HittableObject* const target = FindTarget(targetGuid);
    const uint32_t ownerGuid = m_pxOwner->GetGUID();
    auto colourBy = [this, ownerGuid](const KX_ClientEntity_HittableObject& entity) {
        m_xReticleColour = WithAlpha(entity.IsHostile(ownerGuid) ? g_xHostileReticleColour : g_xFriendlyReticleColour,
                                     m_fReticleAlpha);
    };
    Tavik_Vector_3 aimDirection;
    m_pxOwner->GetAimDirection(aimDirection);
    const Tavik_Vector_3 cameraPosition = GetCameraPosition();
    Tavik_LOS_OutputData answer;

    if (m_pxOwner->GetTakeFocusObject() != kNoGuid) {
        // The line uses the range of the player's own weapon, not the gun's, and sets only the
        // colour; no marker is shown while a focus object is held.
        if (TestLineOfSight(cameraPosition, aimDirection, weapon->GetRange(), answer) && HitsEntity(answer)) {
            if (const KX_ClientEntity_HittableObject* const hit = FindTarget(answer.m_uEntityGUID)) {
                colourBy(*hit);
            }
        }
        const KX_ClientEntity_GunEmplacement* const emplacement = GetMannedEmplacement();
        const KX_Weapon* const gun = emplacement != nullptr ? emplacement->GetWeapon() : nullptr;
        if (gun != nullptr && gun->GetType() == kVirudCannonType) {
            AdvanceHexagonSpin(m_fHexagonAngle, m_fHexagonSpeed, gun->IsFiring(), Tavik_Timers::s_fGameTime);
        }
        return;
    }

    if (target != nullptr && weapon->GetType() == kRifleType && m_pxOwner->HasChipBeenInstalled(KX_BIOCHIP_DODEZA)) {
        colourBy(*target);
        Tavik_Vector_3 targetPoint;
        target->GetAutoTargetPosition(targetPoint, weapon->GetAutoAimIndex());
        Tavik_Vector_3 towardTarget = targetPoint - weapon->GetMuzzlePosition();
        towardTarget.Normalise();
        // Tested from the muzzle, not the camera, because the eye can see a target past an
        // obstacle that the barrel still points into. Only another entity counts as blocking; an
        // answer with GUID 0 does not. This comes before the weak-point markers, so a blocked line
        // hides them.
        if (TestLineOfSight(weapon->GetMuzzlePosition(), towardTarget, weapon->GetRange(), answer) &&
            answer.m_uEntityGUID != 0 && answer.m_uEntityGUID != targetGuid) {
            m_iReticleMarker = kMarkerBlocked;
            m_xReticleColour = m_xOutlineColour;
            return;
        }
        // A weak point the player has picked decides the marker by itself, without a look at what
        // the aim line meets. If the weapon cannot score that kind of shot, the marker stays at
        // -1.
        const uint32_t weakPoint = m_pxOwner->m_uWeakPointIndex;
        if (weakPoint == kHeadWeakPoint) {
            m_iReticleMarker = weapon->CanGetHeadshot() ? kMarkerHeadShot : -1;
            return;
        }
        if (weakPoint == kAirTankHash) {
            m_iReticleMarker = weapon->CanGetTankshot() ? kMarkerTankShot : -1;
            return;
        }
        // Only provisional: the line test below may replace it with the tank or head marker.
        if (target->IsExplosive()) {
            m_iReticleMarker = kMarkerExplosive;
        }
        // HitsEntity is not asked here, because it would refuse attachments, and the air tank
        // check below has to see the sub-part whatever the part number is.
        if (TestLineOfSight(cameraPosition, aimDirection, weapon->GetRange(), answer) &&
            answer.m_uEntityGUID == targetGuid) {
            if (HitsAirTank(answer) && weapon->CanGetTankshot()) {
                m_iReticleMarker = kMarkerTankShot;
            } else if (weapon->CanGetHeadshot()) {
                const KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(targetGuid);
                if (actor != nullptr &&
                    KX_ServerEntity_Actor::ConvertBoneIDToHitLocation(actor->GetSkinInUse(), answer.m_iPart) == 0) {
                    m_iReticleMarker = kMarkerHeadShot;
                    m_bAutoAimOverride = weapon->UseOverridableAutoAim();
                }
            }
        }
        return;
    }

    const uint32_t type = weapon->GetType();
    if ((type == kPistolType || type == kRifleType) && weapon->UseOverridableAutoAim()) {
        if (!TestLineOfSight(cameraPosition, aimDirection, weapon->GetRange(), answer) || !HitsEntity(answer)) {
            return;
        }
        // Kept aside because the muzzle test below reuses answer and overwrites the GUID and
        // distance of this first hit.
        const uint32_t hitGuid = answer.m_uEntityGUID;
        if (const KX_ClientEntity_HittableObject* const hit = FindTarget(hitGuid)) {
            colourBy(*hit);
        }
        const KX_ClientEntity_HittableObject* const hittable = KX_ClientEntity_HittableObject::s_xList.FindObject(hitGuid);
        if (hittable != nullptr && hittable->IsExplosive()) {
            m_iReticleMarker = kMarkerExplosive;
        }
        const Tavik_Vector_3 hitPoint = cameraPosition + aimDirection * answer.m_fDistance;
        Tavik_Vector_3 towardHit = hitPoint - weapon->GetMuzzlePosition();
        towardHit.Normalise();
        // Blocked here needs the nearer entity to be on the auto-aim list as well, so scenery
        // entities outside it leave the marker alone, unlike in the locked case above.
        if (TestLineOfSight(weapon->GetMuzzlePosition(), towardHit, weapon->GetRange(), answer) &&
            answer.m_uEntityGUID != 0 && answer.m_uEntityGUID != hitGuid && FindTarget(answer.m_uEntityGUID) != nullptr) {
            m_iReticleMarker = kMarkerBlocked;
            m_xReticleColour = m_xOutlineColour;
        }
    }
}

// ---- Pointer trail ---------------------------------------------------------------------------------------

void KX_HUD::RestartTrail() {
    Tavik_Vector_2 aim(0.5f, 0.5f);
    if (m_pxOwner != nullptr) {
        m_pxOwner->GetAimPosition(aim, false);
    }
    const Tavik_Vector_2 pixels(aim.x * static_cast<float>(Tavik_Viewport::Width),
                                aim.y * static_cast<float>(Tavik_Viewport::Height));
    // With every point in the same place each segment has no length, so the trail is invisible
    // until the pointer moves. Without an owner the points go to the middle of the screen.
    std::fill(std::begin(m_axTrail), std::end(m_axTrail), pixels);
    m_uTrailIndex = 0;
}

void KX_HUD::UpdatePointerTrail() {
    if (m_pxOwner == nullptr) {
        return;
    }
    // Has to come before the two queries below, which take no player argument and so depend on the
    // cursor selected here.
    Tavik_Cursor::SetCursorIndex(m_pxOwner->GetLocalPlayerIndex());
    // Off the screen, or back on it this very sample before the pointer's new place arrived: no streak
    // from where it left.
    if (Tavik_Cursor::IsCursorOffscreen() || Tavik_Cursor::HasReturnedOnScreen()) {
        RestartTrail();
        // Only frame 1 follows a stamp of 0, so in any later frame RenderTrail sees a gap and
        // restarts the trail from the pointer.
        m_uTrailStamp = 0;
        return;
    }
    Tavik_Vector_2 aim;
    m_pxOwner->GetAimPosition(aim, false);
    m_axTrail[m_uTrailIndex] = Tavik_Vector_2(aim.x * static_cast<float>(Tavik_Viewport::Width),
                                              aim.y * static_cast<float>(Tavik_Viewport::Height));
    // After the step the index names the oldest point, the next to be overwritten, and RenderTrail
    // starts drawing from there.
    m_uTrailIndex = (m_uTrailIndex + 1) % kNumTrailPoints;
}

void KX_HUD::RenderTrail() {
    const KX_PlayerProfile* const profile = GetProfile();
    if (profile != nullptr && !profile->m_bTrailShown) {
        return;
    }
    // A trail not drawn last frame starts again from the pointer, so no streak joins an old position.
    if (m_uTrailStamp + 1 != Tavik_Timers::s_uFrameNumber) {
        RestartTrail();
    }
    m_uTrailStamp = Tavik_Timers::s_uFrameNumber;
    for (uint32_t segment = 0; segment + 1 < kNumTrailPoints; ++segment) {
        // Segment 0 is the oldest and fully clear; segment 5 has an alpha of 0.25 and a segment 15
        // would have 0.75, so the streak brightens towards the pointer.
        const float alpha = 0.75f * static_cast<float>(segment) / 15.0f;
        const uint32_t colour = KX_HUD_System::PackColour(WithAlpha(g_xTextColour, alpha));
        Tavik_Render::Render2DLine(m_axTrail[(m_uTrailIndex + segment) % kNumTrailPoints],
                                   m_axTrail[(m_uTrailIndex + segment + 1) % kNumTrailPoints], colour);
    }
}

// ---- Render --------------------------------------------------------------------------------------------

Tavik_Vector_2 KX_HUD::GetReticleAimPoint() const {
    Tavik_Vector_2 aim(0.5f, 0.5f);
    if (m_pxOwner != nullptr) {
        m_pxOwner->GetAimPosition(aim, true);
    }
    float width = 1.0f;
    float height = 1.0f;
    if (Tavik_Camera::s_pxCurrentCamera != nullptr) {
        width = Tavik_Camera::s_pxCurrentCamera->m_xViewingArea.m_fWidth;
        height = Tavik_Camera::s_pxCurrentCamera->m_xViewingArea.m_fHeight;
    }
    return Tavik_Vector_2((aim.x * 640.0f - 320.0f) * width, (aim.y * 480.0f - 240.0f) * height);
}

// Both RenderReticle and GetReticleReachBelow take their pieces from here, so a tile changed here
// also changes the space reckoned below the reticle. Kinds not listed, including 0 for no weapon,
// get the plain circle.
KX_HUD::StandardReticle KX_HUD::GetStandardReticle(uint32_t kind) {
    switch (kind) {
        case kBeamRifleType:
            return {kBeamRingTile, KX_HUD_System::kNoTile, false};
        case kGrenadeLauncherType:
            return {kLauncherRingTile, kLauncherCentreTile, true};
        case kShotgunType:
            return {kShotgunRingTile, kShotgunCentreTile, false};
        default:
            return {kReticleCircleTile, KX_HUD_System::kNoTile, false};
    }
}

// A fitted underslung weapon decides the reticle unless the main barrel is selected; without one
// the held weapon does, whatever the flag says.
uint32_t KX_HUD::GetReticleKind() const {
    const KX_Weapon* const weapon = m_pxOwner != nullptr ? m_pxOwner->GetWeapon() : nullptr;
    if (weapon == nullptr) {
        return 0;
    }
    const KX_Weapon* const underslung = m_pxOwner->GetUnderslungWeapon();
    const bool mainBarrel = m_pxOwner->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected);
    return !mainBarrel && underslung != nullptr ? underslung->GetType() : weapon->GetType();
}

float KX_HUD::GetReticleReachBelow(uint32_t kind) {
    auto halfHeight = [](KX_HUD_TILE tile) {
        float width = 0.0f;
        float height = 0.0f;
        return GetUsableTileSize(tile, width, height, false) ? 0.5f * height : 0.0f;
    };
    const StandardReticle pieces = GetStandardReticle(kind);
    float reach = halfHeight(pieces.m_iRing);
    if (pieces.m_bSpreadMark) {
        // Both marks are measured because the launcher's level is not known here, so the reach
        // holds after an upgrade. A mark 16 units high would reach 24 + 8 = 32 below the aim.
        for (const KX_HUD_TILE mark : {kThreeBombletMarkTile, kFiveBombletMarkTile}) {
            const float markHalf = halfHeight(mark);
            if (markHalf > 0.0f) {
                reach = std::max(reach, kSpreadMarkDrop + markHalf);
            }
        }
    }
    // Without a centre piece the crosses stand at the centre; a lower one at its widest spread, turned by
    // an eighth of a turn, has its lowest corner (width + height) / (2 sqrt 2) below its own centre.
    float crossWidth = 0.0f;
    float crossHeight = 0.0f;
    if (pieces.m_iCentre == KX_HUD_System::kNoTile &&
        GetUsableTileSize(kReticleCrossTile, crossWidth, crossHeight, false)) {
        const float diagonalStep = std::sqrt(0.5f);
        // For a cross of 8 by 8 units this gives 2 + 5.3 + 5.66, about 13 units.
        reach = std::max(reach, kCrossOffset + kCrossSpread * diagonalStep +
                                    0.5f * (crossWidth + crossHeight) * diagonalStep);
    }
    return reach;
}

void KX_HUD::RenderCentreReticle(float spread) const {
    const Tavik_Vector_2 centre = GetReticleAimPoint();
    // The signs must stay in the order of the angles below: y grows downwards, so 45 degrees goes
    // with right and up, 135 with right and down. A mismatch would make the recoil pull a cross
    // through the centre instead of outwards.
    static constexpr float kSigns[4][2] = {{1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}};
    for (uint32_t corner = 0; corner < 4; ++corner) {
        const float angle = Tavik_Maths::PI / 4.0f + static_cast<float>(corner) * (Tavik_Maths::PI / 2.0f);
        // At a spread of 7.5 the first cross stands at about (7.3, -7.3) from the aim: 2 units of
        // fixed offset plus 5.3 of recoil on each axis. The 2.0 here is the distance kCrossOffset
        // gives to GetReticleReachBelow, so the two must change together.
        const Tavik_Vector_2 position(centre.x + kSigns[corner][0] * 2.0f + spread * std::sin(angle),
                                      centre.y + kSigns[corner][1] * 2.0f - spread * std::cos(angle));
        KX_HUD_System::RenderRotatedHUDTile(position, kReticleCrossTile, kReticleFlags, angle, m_xOutlineColour,
                                            1.0f);
    }
}

// The offset is the target's distance from the middle of the view, -0.5 to 0.5 within it, and
// turns the ring by up to a quarter turn either way: 0.25 gives 45 degrees. A spread of 1 gives a
// radius of 21, and 3.5 gives 93.5.
void KX_HUD::RenderReticleTriangles(float offsetX, float spread, const Tavik_Vector_2& point) const {
    const float base = (Tavik_Maths::PI / 2.0f) * offsetX / 0.5f;
    const float radius = 21.0f + 29.0f * (spread - 1.0f);
    Tavik_RGBA colour = m_xTextColour;
    if (m_fHitConfirmation > 0.0f) {
        // A confirmed hit flashes the triangles red, fading back to the text colour.
        const float blend = std::clamp(m_fHitConfirmation / 0.5f, 0.0f, 1.0f);
        // With 0.25 seconds of confirmation left the blend is 0.5, halfway between the text colour
        // and the flash; anything from 0.5 seconds up shows the full flash.
        colour.r += (g_xHitFlashColour.r - colour.r) * blend;
        colour.g += (g_xHitFlashColour.g - colour.g) * blend;
        colour.b += (g_xHitFlashColour.b - colour.b) * blend;
        colour.a += (g_xHitFlashColour.a - colour.a) * blend;
    }
    const float scaleX = KX_HUD_System::GetScreenXScaleFactor();
    for (uint32_t corner = 0; corner < 4; ++corner) {
        const float angle = base + static_cast<float>(corner) * (Tavik_Maths::PI / 2.0f);
        const Tavik_Vector_2 at(point.x + radius * std::sin(angle) * scaleX, point.y - radius * std::cos(angle));
        KX_HUD_System::RenderRotatedHUDTile(at, kReticleTriangleTile, kReticleFlags, angle, colour, 1.0f);
    }
}

void KX_HUD::RenderReticle() {
    if (m_pxOwner == nullptr || IsBiochipMenuActive() ||
        (m_pxHintBox != nullptr && m_pxHintBox->HasAnyMessage()) || m_pxOwner->TestPlayerFlag(kFlagReticleHidden)) {
        return;
    }
    const KX_Weapon* const weapon = m_pxOwner->GetWeapon();
    const Tavik_Vector_2 aimPoint = GetReticleAimPoint();
    if (m_pxOwner->GetTakeFocusObject() != kNoGuid) {
        const KX_ClientEntity_GunEmplacement* const emplacement = GetMannedEmplacement();
        const KX_Weapon* const gun = emplacement != nullptr ? emplacement->GetWeapon() : nullptr;
        const uint16_t kindOfGun = emplacement != nullptr ? emplacement->GetClassification() : 0;
        if (kindOfGun == kHellCannonClass) {
            RenderHellCannonReticle();
            return;
        }
        if (kindOfGun == kZovadazClass) {
            const auto* const zovadaz = dynamic_cast<const KX_ClientEntity_ZovadazEmplacement*>(emplacement);
            // Nothing is drawn until the gun is ready to fire, and the return below also skips the
            // trail.
            if (zovadaz != nullptr && gun != nullptr && gun->IsReadyToFire()) {
                RenderZovadazReticle(zovadaz->GetLockedTargetGUID(), zovadaz->GetLockedPointIndex(),
                                     zovadaz->GetLockOnPercent());
            }
            return;
        }
        if (kindOfGun == kFlakCannonClass) {
            RenderFlakCannonReticle(gun);
            return;
        }
        if (kindOfGun == kVirudSideGunClass) {
            KX_HUD_System::RenderRotatedHUDTile(aimPoint, kVirudHexagonTile, kReticleFlags, m_fHexagonAngle,
                                                m_xReticleColour, 1.0f);
            KX_HUD_System::RenderHUDTile(aimPoint, kVirudCentreTile, kReticleFlags, m_xOutlineColour);
        } else {
            // The gun's recoil moves the crosses; the held weapon stands in when the focus object
            // has no gun, and with neither the crosses stay at rest.
            const KX_Weapon* const spreadFrom = gun != nullptr ? gun : weapon;
            RenderCentreReticle(spreadFrom != nullptr ? RecoilSpread(*spreadFrom, 2.0f) : 0.0f);
            KX_HUD_System::RenderHUDTile(aimPoint, kReticleCircleTile, kReticleFlags, m_xReticleColour);
        }
        RenderTrail();
        return;
    }
    // Comes before the weapon check because this reticle needs no weapon.
    if (m_pxOwner->GetPlayerState() == KX_PLAYER_STATE_HOLO_DECOY) {
        RenderCentreReticle(0.0f);
        RenderTrail();
        return;
    }
    // Everything below dereferences the weapon; the cases above cope without one.
    if (weapon == nullptr) {
        return;
    }
    const uint32_t targetGuid = weapon->GetAutoAimTarget();
    if (weapon->GetType() == kSniperModeType) {
        // The scope shows the aim; only a target's brackets are drawn over it, turned by its place across
        // the view.
        const KX_ClientEntity_HittableObject* const target =
            targetGuid == kNoGuid ? nullptr : KX_ClientEntity_HittableObject::s_xList.FindObject(targetGuid);
        Tavik_Vector_2 projected;
        Tavik_Vector_3 screen;
        if (target != nullptr && ProjectToHUD(target->GetCurrentPosition(), projected, &screen)) {
            KX_HUD_System::RenderRotatedHUDTile(projected, kSniperBracketsTile, kReticleFlags,
                                                (Tavik_Maths::PI / 2.0f) * (screen.x - 0.5f) / 0.5f,
                                                m_xOutlineColour, 1.0f);
        }
        return;
    }
    const bool mainBarrel = m_pxOwner->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected);
    const KX_Weapon* const underslung = m_pxOwner->GetUnderslungWeapon();
    const uint32_t kind = GetReticleKind();
    if (weapon->GetType() == kRifleType && underslung != nullptr && underslung->GetType() == kVizazType &&
        !mainBarrel) {
        // The rifle keeps the launcher's lock; a full lock shows as 1 whatever the percentage says.
        float lock = 0.0f;
        if (const auto* const rifle = dynamic_cast<const KX_Weapon_Dodeza*>(weapon)) {
            lock = rifle->IsVizazLockedOn() ? 1.0f : rifle->GetVizazLockOnPercent();
        }
        RenderVizazReticle(targetGuid, weapon->GetAutoAimIndex(), lock);
        return;
    }

    if (m_bEMPActive) {
        // The broken frame takes the place of the reticle; the centre crosses and the trail stay.
        RenderDistortedElement(aimPoint, kReticleFlags, 34, 35, 36);
        RenderCentreReticle(RecoilSpread(*weapon, kCrossSpread));
        RenderTrail();
        return;
    }
    Tavik_Vector_2 reticlePoint = aimPoint;
    const float maximumInaccuracy = weapon->GetMaxInaccuracy();
    // Runs from 1 with a steady aim to 3.5 at the greatest inaccuracy, which
    // RenderReticleTriangles turns into its radius.
    const float spread = maximumInaccuracy > 0.0f ? 1.0f + 2.5f * InaccuracyFraction(*weapon) : 1.0f;
    KX_ClientEntity_HittableObject* const target = FindTarget(targetGuid);
    if (target != nullptr && weapon->GetType() == kRifleType && m_pxOwner->HasChipBeenInstalled(KX_BIOCHIP_DODEZA)) {
        Tavik_Vector_3 targetPoint;
        bool pointed = true;
        // A picked weak point takes precedence over the general auto-aim position, so the reticle
        // sits on the part the shot is meant for.
        if (m_pxOwner->m_uWeakPointIndex != 0) {
            m_pxOwner->GetWeakpointTargetPosition(targetPoint);
        } else {
            pointed = weapon->GetAutoAimTargetPosition(targetPoint);
        }
        Tavik_Vector_2 projected;
        Tavik_Vector_3 screen;
        if (pointed && ProjectToHUD(targetPoint, projected, &screen)) {
            // The triangles belong to the rifle's own barrel. With the underslung weapon selected
            // they are left out, but the reticle still moves onto the target.
            if (kind == kRifleType) {
                RenderReticleTriangles(screen.x - 0.5f, spread, projected);
            }
            reticlePoint = projected;
        }
    }
    if (m_iReticleMarker != -1) {
        KX_HUD_System::RenderHUDTile(reticlePoint + g_xReticleInfoOffset, m_iReticleMarker, kReticleFlags,
                                     m_xOutlineColour);
    }
    const StandardReticle pieces = GetStandardReticle(kind);
    Tavik_RGBA mainColour = m_xReticleColour;
    if (kind == kBeamRifleType) {
        // The beam rifle has its own colours: brighter with a target, half as opaque without one.
        const bool targeting = targetGuid != kNoGuid && targetGuid != 0;
        mainColour = targeting ? g_xBeamRifleReticleColourTargeting : g_xBeamRifleReticleColour;
        // With an outline alpha of 0.8 and no target, the colour's own alpha is multiplied by 0.4.
        mainColour.a *= m_xOutlineColour.a * (targeting ? 1.0f : 0.5f);
    }
    if (pieces.m_bSpreadMark) {
        // The spread mark: five bomblets from the launcher's second level on, three before.
        const KX_HUD_TILE spreadMark =
            UnderslungLauncherLevel(underslung, m_pxOwner->GetGUID()) >= kFiveBombletLevel ? kFiveBombletMarkTile
                                                                                          : kThreeBombletMarkTile;
        KX_HUD_System::RenderHUDTile(reticlePoint + Tavik_Vector_2(0.0f, kSpreadMarkDrop), spreadMark, kReticleFlags,
                                     m_xOutlineColour);
    }
    // The ring goes to the target's place when one was projected above, while the crosses or
    // centre piece below stay at the player's aim, so the two separate when auto-aim holds a
    // target off the pointer.
    KX_HUD_System::RenderHUDTile(reticlePoint, pieces.m_iRing, kReticleFlags, mainColour);
    if (pieces.m_iCentre == KX_HUD_System::kNoTile) {
        RenderCentreReticle(RecoilSpread(*weapon, kCrossSpread));
    } else {
        KX_HUD_System::RenderHUDTile(aimPoint, pieces.m_iCentre, kReticleFlags, m_xOutlineColour);
    }
    RenderTrail();
}
