/*
 * Keeps a small fixed array of blips in step with one of two shared entity lists and draws them
 * around the radar's centre. The radar's Update must run before Render: it takes the centre and
 * view from the owner, grows the sweep, settles the mode, scans the list to add blips or renew
 * their seen flag, then lights, fades and drops them. Render only reads that state. Blips hold raw
 * entity pointers, so an entity has to leave through the two static remove functions, which reach
 * each live radar through a linked chain.
 */
#include "game/entities/KX_ClientEntity_MarkerPoint.h"
#include "game/hud/KX_HUD_Radar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/render/Tavik_Render.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/hud/KX_Digimap_Data.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"

namespace {

constexpr KX_HUD_TILE kTileBackground = 25;
constexpr KX_HUD_TILE kTileDot = 28;
constexpr KX_HUD_TILE kTileFacingArc = 29;
constexpr KX_HUD_TILE kTileArrow = 30;
constexpr KX_HUD_TILE kTileSweep = 31;
constexpr KX_HUD_TILE kTileNorthSouth = 32;
constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;
constexpr uint32_t kFeatureCount = 2;
constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kMinimumFeatureOneLevel = 3;
const Tavik_RGBA kMarkerColour(1.0f, 1.0f, 0.2f, 1.0f);

// Ignores height, so an entity far above or below counts as near. The result stays squared;
// compare it with a squared range or sweep.
float HorizontalSquaredDistance(const Tavik_Vector_3& from, const Tavik_Vector_3& to) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    return dx * dx + dz * dz;
}

// The angle from straight up (0, 1 in the disc's frame), growing clockwise.
float AngleFromUp(float x, float y) {
    const float length = std::sqrt(x * x + y * y);
    // A zero vector has no direction and would divide by zero below, so it counts as straight up.
    if (length <= 0.0f) {
        return 0.0f;
    }
    // Rounding can push the quotient just past 1, where acos gives NaN. acos alone covers only 0
    // to pi, so the left half is mirrored: (1, 0) gives pi/2 and (-1, 0) gives 3pi/2.
    float angle = std::acos(std::clamp(y / length, -1.0f, 1.0f));
    if (x < 0.0f) {
        angle = kTwoPi - angle;
    }
    return angle;
}

}  // namespace

// Both lists are shared by all radars; a radar reads just the one its mode selects.
Tavik_Hashed_List<Tavik_Entity_Renderable> KX_HUD_Radar::s_xRadarList(4);
Tavik_Hashed_List<Tavik_Entity_Renderable> KX_HUD_Radar::s_xFlakCannonRadarList(4);
KX_HUD_Radar* KX_HUD_Radar::s_pxFirstRadar = nullptr;
const Tavik_Vector_2 KX_HUD_Radar::g_xRadarPos(93.0f, 93.0f);
// The compass ring, the sweep and the blips are centred here, 5 units off the background tile's
// anchor in y.
const Tavik_Vector_2 KX_HUD_Radar::dbg_xRadarDisplayOrigin(93.0f, 88.0f);
const Tavik_RGBA KX_HUD_Radar::dbg_xDefaultColour(165.0f / 255.0f, 243.0f / 255.0f, 215.0f / 255.0f, 1.0f);
const Tavik_RGBA KX_HUD_Radar::dbg_xMachineGunColour(243.0f / 255.0f, 179.0f / 255.0f, 165.0f / 255.0f, 1.0f);
const Tavik_RGBA KX_HUD_Radar::dbg_xFlakCannonColour(165.0f / 255.0f, 191.0f / 255.0f, 243.0f / 255.0f, 1.0f);

// The base is built before the members, so its owner GUID has to come from the parameter and not
// from m_pxHUD. Without a HUD or an owner the radar registers under kEveryPlayer.
KX_HUD_Radar::KX_HUD_Radar(KX_HUD* hud)
    : KX_Upgradeable_Object(UPGRADEABLE_HUD_RADAR,
                            hud != nullptr && hud->GetOwner() != nullptr ? hud->GetOwner()->GetGUID() : kEveryPlayer,
                            kFeatureCount),
      m_pxHUD(hud) {
    // Raises feature 1 to level 3 but leaves a higher level alone.
    if (GetUpgradeLevel(1) < kMinimumFeatureOneLevel) {
        SetUpgradeLevel(UPGRADEABLE_HUD_RADAR, kMinimumFeatureOneLevel, 1, GetUpgradeOwner());
    }
    m_pxNextRadar = s_pxFirstRadar;
    s_pxFirstRadar = this;
}

KX_HUD_Radar::~KX_HUD_Radar() {
    // Walks the links rather than the radars, so unhooking the head needs no special case. A radar
    // left in the chain would be a dangling pointer for the next entity removal.
    for (KX_HUD_Radar** link = &s_pxFirstRadar; *link != nullptr; link = &(*link)->m_pxNextRadar) {
        if (*link == this) {
            *link = m_pxNextRadar;
            break;
        }
    }
}

// Keeps the current mode; otherwise it clears the same state as a mode change.
void KX_HUD_Radar::Reset() {
    m_uNumBlips = 0;
    m_fSweep = 0.0f;
    ResetUpgradeLevels();
    m_bFullScan = true;
}

KX_HUD_Radar::MODE KX_HUD_Radar::ModeForEmplacement(uint32_t emplacementGuid) {
    const KX_ClientEntity_GunEmplacement* const gun =
        emplacementGuid != kNoGuid ? KX_ClientEntity_GunEmplacement::FindEntity(emplacementGuid) : nullptr;
    if (gun == nullptr) {
        return MODE_NORMAL;
    }
    switch (gun->GetClassification()) {
        case KX_ClientEntity_GunEmplacement::kClassFlakCannon:
            return MODE_FLAK_CANNON;
        case KX_ClientEntity_GunEmplacement::kClassTrainMachineGun:
            return MODE_TRAIN_GUN;
        default:
            return MODE_MACHINE_GUN;
    }
}

void KX_HUD_Radar::SetMode(MODE mode) {
    // Update calls this each frame, so without the early return the blips and the sweep would be
    // wiped every time and nothing would show.
    if (mode == m_eMode) {
        return;
    }
    m_eMode = mode;
    m_uNumBlips = 0;
    m_fSweep = 0.0f;
    ResetUpgradeLevels();
    m_bFullScan = true;
}

const Tavik_RGBA& KX_HUD_Radar::GetColour() const {
    switch (m_eMode) {
        case MODE_MACHINE_GUN:
        case MODE_TRAIN_GUN:
            return dbg_xMachineGunColour;
        case MODE_FLAK_CANNON:
            return dbg_xFlakCannonColour;
        default:
            return dbg_xDefaultColour;
    }
}

bool KX_HUD_Radar::OwnerControlsDecoy() const {
    const KX_ClientActor_Player* const owner = m_pxHUD != nullptr ? m_pxHUD->GetOwner() : nullptr;
    return owner != nullptr && owner->IsHoloDecoy();
}

uint32_t KX_HUD_Radar::OwnerGuid() const {
    const KX_ClientActor_Player* const owner = m_pxHUD != nullptr ? m_pxHUD->GetOwner() : nullptr;
    return owner != nullptr ? owner->GetGUID() : kNoGuid;
}

float KX_HUD_Radar::GetRange() const {
    if (OwnerControlsDecoy()) {
        // The decoy's range overrides the mode's. The dereference is sound because
        // OwnerControlsDecoy is true only with a HUD and an owner.
        return m_pxHUD->GetOwner()->GetHoloDecoyMaxRange();
    }
    switch (m_eMode) {
        case MODE_MACHINE_GUN:
            return 60.0f;
        case MODE_TRAIN_GUN:
            return 100.0f;
        case MODE_FLAK_CANNON:
            return 150.0f;
        default:
            return 40.0f;
    }
}

const KX_HUD_Radar::Blip* KX_HUD_Radar::FindBlip(const Tavik_Entity_Renderable* entity) const {
    for (uint32_t index = 0; index < m_uNumBlips; ++index) {
        if (m_axBlips[index].m_pxEntity == entity) {
            return &m_axBlips[index];
        }
    }
    return nullptr;
}

// Fills the gap with the last blip, so order is not kept and pointers from GetBlip or FindBlip may
// now show another blip. The index must be below m_uNumBlips, and a caller that is looping must
// look at the same index again.
void KX_HUD_Radar::RemoveBlipAt(uint32_t index) {
    m_axBlips[index] = m_axBlips[m_uNumBlips - 1];
    --m_uNumBlips;
}

void KX_HUD_Radar::ForgetEntity(const Tavik_Entity_Renderable* entity) {
    for (uint32_t index = 0; index < m_uNumBlips;) {
        if (m_axBlips[index].m_pxEntity == entity) {
            RemoveBlipAt(index);
        } else {
            ++index;
        }
    }
}

bool KX_HUD_Radar::AddBlip(const Tavik_Entity_Renderable* entity, const KX_ClientEntity_HittableObject* hittable,
                           bool marker) {
    // With 32 blips the newcomer is turned away; a later scan tries it again once a slot is free.
    if (m_uNumBlips == kMaxBlips || entity == nullptr) {
        return false;
    }
    Blip& blip = m_axBlips[m_uNumBlips++];
    blip = Blip{};
    blip.m_xColour = Tavik_RGBA(1.0f, 1.0f, 1.0f, 1.0f);
    blip.m_uFlags = kFlagSeen | (marker ? kFlagMarker : 0u);
    blip.m_pxEntity = const_cast<Tavik_Entity_Renderable*>(entity);
    blip.m_pxHittable = const_cast<KX_ClientEntity_HittableObject*>(hittable);
    blip.m_pxRadar = this;
    if (hittable != nullptr) {
        // Records the status at entry, so an entity already at status 3 when it appears does not
        // blink; only a later change to 3 does.
        if (const KX_ClientEntity_PhysicalObject* const physical =
                KX_ClientEntity_PhysicalObject::s_xList.FindObject(entity->GetGuid())) {
            blip.m_uFlags |= kFlagHasStatus;
            blip.m_iStatus = physical->GetStatus();
        }
    }
    blip.Update();
    // Update has just faded a fresh blip from 0 and cleared its seen flag. Without full brightness
    // here, a blip the ring has not reached yet would be dropped on the next pass.
    blip.m_fBrightness = 1.0f;
    return true;
}

void KX_HUD_Radar::Update() {
    KX_ClientActor_Player* const owner = m_pxHUD != nullptr ? m_pxHUD->GetOwner() : nullptr;
    const bool decoy = OwnerControlsDecoy();
    if (owner != nullptr && owner->GetCamera() != nullptr) {
        // While the owner steers a decoy the disc is centred on the decoy's position, and he
        // becomes a blip on it himself.
        m_xCentre = decoy ? owner->GetDummyTolvoPosition() : owner->GetCurrentPosition();
        m_xView = owner->GetCamera()->GetOrientation();
    }
    const float range = GetRange();
    // The ring crosses the range in 2 s of game time.
    m_fSweep += 0.5f * range * Tavik_Timers::s_fGameTime;
    // On the wrap the swept flags are cleared, so the next pass of the ring can light each blip
    // once more.
    if (m_fSweep > range) {
        m_fSweep = 0.0f;
        for (uint32_t index = 0; index < m_uNumBlips; ++index) {
            m_axBlips[index].m_uFlags &= ~kFlagSwept;
        }
    }
    // The mode follows the gun emplacement the owner mans: the object he operates (none without an owner
    // to ask). The turret word the server tells him names his rifle's placement volume, never a gun.
    if (owner != nullptr) {
        // Must come before the list is chosen. A change of mode sets the sweep to 0, so in that
        // frame no entity passes the distance test and the full scan can add only markers.
        SetMode(ModeForEmplacement(owner->GetTakeFocusObject()));
    }

    Tavik_Hashed_List<Tavik_Entity_Renderable>& list =
        m_eMode == MODE_FLAK_CANNON ? s_xFlakCannonRadarList : s_xRadarList;
    {
        Tavik_Hashed_List_It<Tavik_Entity_Renderable> it(list, true);
        uint32_t skip = 0;
        if (m_bFullScan) {
            m_bFullScan = false;
        } else {
            // The scan of a long list is spread over four frames by its starting point.
            const uint32_t entries = static_cast<uint32_t>(std::max(list.GetEntryCount(), 0));
            // Rounds a quarter of the list up and skips that many times the frame's remainder.
            // With 10 entries the starts are 0, 3, 6 and 9. Each scan runs on to the end of the
            // list, so entries near the tail are visited more often than those at the head.
            skip = (entries + 3) / 4 * (Tavik_Timers::s_uFrameNumber % 4);
        }
        for (; !it.Done() && skip > 0; it.Next(true)) {
            --skip;
        }
        const float rangeSquared = range * range;
        const float sweepSquared = m_fSweep * m_fSweep;
        const uint32_t ownerGuid = OwnerGuid();
        for (; !it.Done(); it.Next(true)) {
            Tavik_Entity_Renderable* const entity = it.GetCurrent();
            // The owner is left out of his own radar, except while he steers a decoy.
            if (entity->GetGuid() == ownerGuid && !decoy) {
                continue;
            }
            KX_ClientEntity_HittableObject* const hittable =
                KX_ClientEntity_HittableObject::s_xList.FindObject(entity->GetGuid());
            if (hittable != nullptr && !hittable->ShouldRenderBlip()) {
                continue;
            }
            const bool marker = KX_ClientEntity_MarkerPoint::s_xList.FindObject(entity->GetGuid()) != nullptr;
            // Markers skip the distance test, so they are added at any range and without waiting
            // for the ring.
            if (!marker) {
                const float distance = HorizontalSquaredDistance(m_xCentre, entity->GetCurrentPosition());
                // An entity enters only once the ring has passed it. At range 40 the sweep is 20
                // after 1 s: an entity 15 away is added (225 < 400), one 25 away (625) waits.
                if (distance > rangeSquared || distance >= sweepSquared) {
                    continue;
                }
            }
            bool found = false;
            for (uint32_t index = 0; index < m_uNumBlips; ++index) {
                if (m_axBlips[index].m_pxEntity == entity) {
                    m_axBlips[index].m_uFlags |= kFlagSeen;
                    found = true;
                    break;
                }
            }
            if (!found) {
                AddBlip(entity, hittable, marker);
            }
        }

        const float sweepSquaredNow = m_fSweep * m_fSweep;
        for (uint32_t index = 0; index < m_uNumBlips;) {
            Blip& blip = m_axBlips[index];
            // Drops the owner's own blip once he stops steering the decoy.
            if (blip.m_pxEntity->GetGuid() == ownerGuid && !decoy) {
                RemoveBlipAt(index);
                continue;
            }
            if ((blip.m_uFlags & kFlagHasStatus) != 0) {
                if (const KX_ClientEntity_PhysicalObject* const physical =
                        KX_ClientEntity_PhysicalObject::s_xList.FindObject(blip.m_pxEntity->GetGuid())) {
                    const int32_t status = physical->GetStatus();
                    // Only the change to 3 starts the blink; staying at 3 does not restart it.
                    if (status == 3 && blip.m_iStatus != 3) {
                        blip.m_fFlash = kStatusBlinkTime;
                    }
                    blip.m_iStatus = status;
                }
            }
            // The swept flag limits this to one relight per pass. A blip takes 2.5 s to fade and
            // the ring comes round in about 2 s, so one that stays in range sinks to roughly 0.2
            // before it is lit again.
            if (sweepSquaredNow > HorizontalSquaredDistance(m_xCentre, blip.m_pxEntity->GetCurrentPosition()) &&
                (blip.m_uFlags & kFlagSwept) == 0) {
                blip.m_fBrightness = 1.0f;
                blip.m_uFlags |= kFlagSwept;
            }
            // Has to be tested before the blip's Update, which clears the seen flag the scan has
            // just set.
            if (blip.m_fBrightness <= 0.0f && (blip.m_uFlags & kFlagSeen) == 0) {
                RemoveBlipAt(index);
                continue;
            }
            blip.Update();
            // Advances only when the blip was kept; after a removal this index holds the former
            // last blip.
            ++index;
        }
    }  // the walk ends here: entries removed meanwhile are unlinked now
}

// Turns brightness, blink and HUD opacity into the colour that Render draws. The alpha is settled
// here, so Render shows the values of the last Update.
void KX_HUD_Radar::Blip::Update() {
    const float gameStep = Tavik_Timers::s_fGameTime;
    if ((m_uFlags & kFlagMarker) != 0) {
        // An objective marker stays lit until it is completed, in its own colour when it asks for that,
        // else in the radar's marker yellow.
        const KX_ClientEntity_MarkerPoint* const point =
            KX_ClientEntity_MarkerPoint::s_xList.FindObject(m_pxEntity->GetGuid());
        if (point != nullptr && (point->GetFlags() & KX_ClientEntity_MarkerPoint::FLAG_OWN_COLOUR) != 0) {
            const float(&colour)[4] = point->GetColour();
            m_xColour = Tavik_RGBA(colour[0], colour[1], colour[2], colour[3]);
        } else {
            m_xColour = kMarkerColour;
        }
        // A completed marker goes dark and loses its seen flag, which lets the radar drop it. A
        // marker whose point is no longer found stays lit.
        if (point != nullptr && point->GetState() == KX_ClientEntity_MarkerPoint::kStateCompleted) {
            m_uFlags &= ~kFlagSeen;
            m_fBrightness = 0.0f;
        } else {
            m_uFlags |= kFlagSeen;
            m_fBrightness = 1.0f;
        }
    } else {
        m_fBrightness = std::clamp(m_fBrightness - kFadePerSecond * gameStep, 0.0f, 1.0f);
        // The flag lasts one pass; the list scan has to set it again.
        m_uFlags &= ~kFlagSeen;
        if (m_pxHittable != nullptr) {
            // The packed colour holds alpha in the top byte, then red, green and blue: 0x80FF0000
            // is red at about half alpha.
            const uint32_t packed = m_pxHittable->GetBlipColour();
            m_xColour = Tavik_RGBA(static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
                                   static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
                                   static_cast<float>(packed & 0xFF) / 255.0f,
                                   static_cast<float>((packed >> 24) & 0xFF) / 255.0f);
            if (!m_pxHittable->ShouldRenderBlip()) {
                m_fBrightness = 0.0f;
            }
        }
    }
    m_fFlash -= gameStep;
    if (m_fFlash > 0.0f) {
        // Blinks every 0.25 s.
        m_xColour.a = static_cast<float>(static_cast<int32_t>(4.0f * m_fFlash) % 2);
    } else {
        m_xColour.a *= m_fBrightness;
    }
    if (m_pxRadar != nullptr && m_pxRadar->m_pxHUD != nullptr) {
        m_xColour.a *= m_pxRadar->m_pxHUD->GetOutlineColour().a;
    }
}

// Gives the view direction flattened to the ground and normalised, and its angle from +z. Facing
// -x gives pi/2, facing +x gives 3pi/2.
float KX_HUD_Radar::GetHeading(Tavik_Vector_3& forward) const {
    const Tavik_Vector_3 column = m_xView.GetColumn(2);
    forward = Tavik_Vector_3(column.x, 0.0f, column.z);
    const float length = forward.Length();
    // Looking straight up or down leaves no horizontal direction, so +z with heading 0 stands in.
    if (length <= 0.0f) {
        forward = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
        return 0.0f;
    }
    forward = forward * (1.0f / length);
    float heading = std::acos(std::clamp(forward.z, -1.0f, 1.0f));
    if (forward.x > 0.0f) {
        heading = kTwoPi - heading;
    }
    return heading;
}

void KX_HUD_Radar::Render() {
    Tavik_Vector_3 forward;
    const float heading = GetHeading(forward);
    Tavik_RGBA colour = GetColour();
    colour.a = m_pxHUD != nullptr ? m_pxHUD->GetOutlineColour().a : 1.0f;
    // During an EMP only the distorted background is drawn: no compass, blips or sweep.
    if (m_pxHUD != nullptr && m_pxHUD->IsEMPActive()) {
        m_pxHUD->RenderDistortedElement(g_xRadarPos, kPlacement, kTileBackground, 26, 27);
        return;
    }
    KX_HUD_System::RenderHUDTile(g_xRadarPos, kTileBackground, kPlacement, colour, 1.0f);
    KX_HUD_System::RenderRotatedHUDTile(dbg_xRadarDisplayOrigin, kTileNorthSouth, kPlacement,
                                        heading + KX_Digimap_Data::s_fNorthAngle, colour, 1.0f);
    const bool decoy = OwnerControlsDecoy();
    const uint32_t ownerGuid = OwnerGuid();
    for (uint32_t index = 0; index < m_uNumBlips; ++index) {
        // While a decoy is steered only the owner's blip is drawn, which shows where he stands
        // relative to the decoy.
        if (decoy && m_axBlips[index].m_pxEntity->GetGuid() != ownerGuid) {
            continue;
        }
        m_axBlips[index].Render();
    }
    const float range = GetRange();
    if (range > 0.0f) {
        Tavik_RGBA sweepColour = colour;
        // The ring fades over the last fifth of the range: at range 40 and sweep 36 the factor is
        // 4 / 8 = 0.5.
        sweepColour.a *= std::clamp((range - m_fSweep) / (0.2f * range), 0.0f, 1.0f);
        KX_HUD_System::RenderHUDTile(dbg_xRadarDisplayOrigin, kTileSweep, kPlacement, sweepColour, m_fSweep / range);
    }
}

void KX_HUD_Radar::Blip::Render() const {
    const KX_HUD_Radar& radar = *m_pxRadar;
    const float range = radar.GetRange();
    // The range divides below, and a decoy's range comes from the owner, so zero has to be caught.
    if (range <= 0.0f) {
        return;
    }
    Tavik_Vector_3 offset = m_pxEntity->GetCurrentPosition() - radar.m_xCentre;
    KX_HUD_TILE tile = kTileDot;
    float angle = 0.0f;
    // More than 3 units of height difference turns the dot into an arrow. The flak cannon's radar
    // ignores height.
    if (radar.m_eMode != MODE_FLAK_CANNON && std::fabs(offset.y) > 3.0f) {
        // The world's y axis points down: a positive difference is below the player.
        tile = kTileArrow;
        angle = offset.y > 0.0f ? kPi : 0.0f;
    }
    offset.y = 0.0f;
    Tavik_Vector_3 forward;
    radar.GetHeading(forward);
    Tavik_Matrix_3x3 yaw;
    // Uses the flattened heading rather than the full view, so looking up or down does not squash
    // the positions on the disc.
    Tavik_Maths::OrientationFromDirection(yaw, forward);
    const Tavik_Vector_3 local = yaw.TransposeTransform(offset);
    const bool marker = (m_uFlags & kFlagMarker) != 0;
    // The extra 5 is in squared units, a sliver of slack at the edge: at range 40 the limit is
    // about 40.06.
    if (!marker && local.x * local.x + local.z * local.z > range * range + 5.0f) {
        return;
    }
    const float mirror = Tavik_Render::s_bRenderMirrored ? -1.0f : 1.0f;
    // Scales world units to the disc: 20 units straight ahead at range 40 lands at (0, 25). A
    // mirrored picture flips x.
    Tavik_Vector_2 point(kDiscRadius * local.x / range * mirror, kDiscRadius * local.z / range);
    // Pins a marker beyond the rim to it and points the arrow outward, overriding any height
    // arrow. At range 40 a local offset of (30, 40) gives (37.5, 50), length 62.5, and is pulled
    // in to (30, 40).
    if (marker && point.Dot(point) > kDiscRadius * kDiscRadius) {
        tile = kTileArrow;
        const float length = std::sqrt(point.Dot(point));
        point = Tavik_Vector_2(point.x * kDiscRadius / length, point.y * kDiscRadius / length);
        angle = AngleFromUp(point.x, point.y);
    }
    // Added only now, because the rim test and the angle need the point relative to the disc's
    // centre.
    point = point + dbg_xRadarDisplayOrigin;
    // Icons shrink as the range grows, at half the rate of the map: 1 at range 20, 0.75 at 40, 0.6
    // at 100.
    const float scale = 1.0f + 0.5f * (20.0f / range - 1.0f);
    const uint16_t classification = m_pxEntity->GetClassification();
    // Of the modes' own ranges only the normal 40 passes the limit of 45; a decoy's range may pass
    // too.
    if (!marker && range <= 45.0f && (classification == 0x8001 || classification == 0x802A)) {
        const Tavik_Matrix_3x3 relative = radar.m_xView.Transposed() * m_pxEntity->GetCurrentOrientation();
        const Tavik_Vector_3 facing = relative.GetColumn(2);
        KX_HUD_System::RenderRotatedHUDTile(point, kTileFacingArc, kPlacement, AngleFromUp(facing.x, facing.z),
                                            Tavik_RGBA(1.0f, 1.0f, 1.0f, m_xColour.a), scale);
    }
    KX_HUD_System::RenderRotatedHUDTile(point, tile, kPlacement, angle, m_xColour, scale);
}

// Clearing the blips is as necessary as leaving the list: they keep the entity's pointer, and
// Update and Render follow it without a check.
void KX_HUD_Radar::RemoveFromRadarList(Tavik_Entity_Renderable* entity) {
    s_xRadarList.Remove(entity);
    for (KX_HUD_Radar* radar = s_pxFirstRadar; radar != nullptr; radar = radar->m_pxNextRadar) {
        radar->ForgetEntity(entity);
    }
}

void KX_HUD_Radar::RemoveFromFlakCannonRadarList(Tavik_Entity_Renderable* entity) {
    s_xFlakCannonRadarList.Remove(entity);
    // Clears the blip from each radar whatever its mode. If the entity is still on the other list,
    // a radar reading that list adds it again on a later scan.
    for (KX_HUD_Radar* radar = s_pxFirstRadar; radar != nullptr; radar = radar->m_pxNextRadar) {
        radar->ForgetEntity(entity);
    }
}
