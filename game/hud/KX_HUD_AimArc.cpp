#include "game/hud/KX_HUD_AimArc.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"

namespace {

const char* const kTextureNames[KX_HUD_AimArc::TYPE_COUNT] = {"\\specialfx\\grenade_arc.bmp",
                                                               "\\specialfx\\micromine_arc.bmp"};
// The body's collision box by type: a grenade's and a micro mine's.
constexpr int32_t kTypeBoxes[KX_HUD_AimArc::TYPE_COUNT] = {4, 20};
constexpr uint16_t kBodyIgnoresObjects = Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS;
constexpr uint16_t kBodyInactive = Tavik_Dynamic_Object::FLAG_INACTIVE;
constexpr uint16_t kBodyFloorContact = Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT;
constexpr uint16_t kBodyCollided = Tavik_Dynamic_Object::FLAG_COLLIDED;
// A step shrunk to this or less ends the simulation where the move left the body.
constexpr float kSmallestStep = 0.001f;
// The texture runs outwards along the ribbon at this many units a second.
constexpr float kPhaseSpeed = 1.5f;
// The most moves one simulation makes: a minute of flight at 60 steps a second, with room for the
// shrunken steps of collisions. A throw's speed and the world's gravity come from the game's data, and
// a flight worked out from them may be far longer than a step can count (or a step too small to add).
constexpr uint32_t kMaxSimulationMoves = 4096;
// The most passes the ribbon's points take: a pass either lays a point or halves the span it tries,
// and about twenty halvings bring the first span down to the shortest one split.
constexpr uint32_t kMaxRibbonPasses = 32 * KX_HUD_AimArc::kMaxPoints;

}  // namespace

KX_HUD_AimArc::KX_HUD_AimArc(KX_HUD* hud) : m_pxHUD(hud) {
    for (int32_t type = 0; type < TYPE_COUNT; ++type) {
        m_aiTextures[type] = Tavik_Texture_Management::AddTextureWithResetGroup(
            kTextureNames[type], Tavik_Texture_Management::s_uCurResetGroup, nullptr);
    }
    CreateBody();
}

KX_HUD_AimArc::~KX_HUD_AimArc() { Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxBody); }

void KX_HUD_AimArc::CreateBody() {
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxBody, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    if (m_pxBody == nullptr) {
        return;
    }
    // Out of the world's own update, and passing through other objects: only the level stops it.
    m_pxBody->AddFlags(kBodyIgnoresObjects | kBodyInactive);
    m_pxBody->SetCollisionObject(KX_BoundingBox_System::GetPredefinedDynamicExtents(kBodyBox));
}

void KX_HUD_AimArc::SetActive(bool on) {
    if (on && !m_bActive) {
        m_bDirty = true;
        m_fShownTime = 0.0f;
        if (m_pxBody == nullptr) {
            CreateBody();
            SetType(m_eType);
        }
    }
    m_bActive = on;
}

void KX_HUD_AimArc::SetType(TYPE type) {
    m_eType = type < TYPE_COUNT && type >= 0 ? type : TYPE_GRENADE;
    if (m_pxBody != nullptr) {
        m_pxBody->SetCollisionObject(KX_BoundingBox_System::GetPredefinedDynamicExtents(kTypeBoxes[m_eType]));
    }
}

void KX_HUD_AimArc::SetLaunchParameters(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity) {
    if (!m_bDirty && (position - m_xLaunchPosition).LengthSquared() < kLaunchTolerance &&
        (velocity - m_xLaunchVelocity).LengthSquared() < kLaunchTolerance) {
        return;
    }
    m_xLaunchPosition = position;
    m_xLaunchVelocity = velocity;
    m_bDirty = true;
}

void KX_HUD_AimArc::Reset() {
    m_bActive = false;
    Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxBody);
}

float KX_HUD_AimArc::CalcHeightAtTime(float time) const {
    return m_xLaunchPosition.y + m_xLaunchVelocity.y * time +
           0.5f * Tavik_Dynamics_System::s_fGravity * time * time;
}

void KX_HUD_AimArc::CalcPosAtTime(float time, Tavik_Vector_3* out) const {
    out->x = m_xLaunchPosition.x + m_xLaunchVelocity.x * time;
    out->y = CalcHeightAtTime(time);
    out->z = m_xLaunchPosition.z + m_xLaunchVelocity.z * time;
}

const Tavik_RGBA& KX_HUD_AimArc::GetColour() const {
    static const Tavik_RGBA axColours[TYPE_COUNT] = {Tavik_RGBA(0.186f, 0.396f, 0.322f, 1.0f),
                                                     Tavik_RGBA(0.186f, 0.345f, 0.396f, 1.0f)};
    return axColours[m_eType];
}

float KX_HUD_AimArc::Platform_GetNominalFrameRate() const { return Tavik_Timers::s_fSmoothedFrameRate; }

void KX_HUD_AimArc::Simulate() {
    const float gravity = Tavik_Dynamics_System::s_fGravity;
    // Back to the starting height, and a second more.
    const float limit = gravity != 0.0f ? 1.0f + 2.0f * (-m_xLaunchVelocity.y / gravity) : 1.0f;
    const float frameRate = Platform_GetNominalFrameRate();
    float step = frameRate > 0.0f ? 1.0f / frameRate : 1.0f / 60.0f;
    const float shrink = step / 4.0f;
    float time = 0.0f;
    m_uSimulationMoves = 0;
    if (m_pxBody == nullptr) {
        m_fFlightTime = limit;
        m_bDirty = false;
        return;
    }
    m_pxBody->ClearFlags(kBodyInactive);
    m_pxBody->SetPosition(m_xLaunchPosition);
    m_pxBody->SetLinVelocity(Tavik_Vector_3());
    m_pxBody->ClearFlags(kBodyFloorContact);
    Tavik_Vector_3 velocity = m_xLaunchVelocity;
    // A throw whose limit is not above 0 still takes one step.
    do {
        const Tavik_Vector_3 from = m_pxBody->GetPosition();
        const float fromVertical = velocity.y;
        velocity.y += gravity * step;
        m_pxBody->SetLinImpulse(velocity);
        Tavik_Dynamics_System::MoveExternalObject(m_pxBody, velocity * step, false);
        ++m_uSimulationMoves;
        if (!m_pxBody->HasFlags(kBodyCollided)) {
            time += step;
            continue;
        }
        step -= shrink;
        if (step <= kSmallestStep) {
            time += step + shrink;  // the step just moved
            break;
        }
        m_pxBody->SetPosition(from);
        velocity.y = fromVertical;
    } while (time < limit && m_uSimulationMoves < kMaxSimulationMoves);
    m_pxBody->AddFlags(kBodyInactive);
    m_fFlightTime = std::min(time, limit);
    m_bDirty = false;
}

void KX_HUD_AimArc::Update() {
    if (!m_bActive) {
        return;
    }
    m_fPhase += kPhaseSpeed * Tavik_Timers::s_fGameTime;
    if (m_fPhase > 1.0f) {
        m_fPhase -= std::floor(m_fPhase);
    }
    if (m_bDirty) {
        Simulate();
    }
    if (m_fShownTime == 0.0f) {
        m_fShownTime = m_fFlightTime;
    } else if (m_fShownTime < m_fFlightTime) {
        // A longer arc grows at two seconds of flight a second; a shorter one snaps.
        m_fShownTime += std::min(m_fFlightTime - m_fShownTime, 2.0f * Tavik_Timers::s_fFrameTime);
    } else {
        m_fShownTime = m_fFlightTime;
    }
}

uint32_t KX_HUD_AimArc::BuildPoints(Point (&points)[kMaxPoints]) const {
    uint32_t count = 0;
    points[count++] = Point{m_xLaunchPosition, m_fPhase, 0};
    float start = 0.0f;
    float end = 0.0f;
    float length = 0.0f;
    // Bounded by passes as well as points: once the times are so large that halving a span no longer
    // shortens it, a span still judged too bent would be split for ever.
    for (uint32_t pass = 0; pass < kMaxRibbonPasses && start < m_fShownTime && count < kMaxPoints; ++pass) {
        if (start == end) {
            end = std::min(end + 0.25f, m_fShownTime);
        }
        const float middle = 0.5f * (start + end);
        const float bend = std::fabs(CalcHeightAtTime(start) + CalcHeightAtTime(end) - 2.0f * CalcHeightAtTime(middle));
        bool split = bend > 0.075f;
        if (!split && length < 1.0f) {
            Tavik_Vector_3 from;
            Tavik_Vector_3 to;
            CalcPosAtTime(start, &from);
            CalcPosAtTime(end, &to);
            split = (to - from).LengthSquared() > 0.04f;
        }
        if (split && end - start > 1.0e-6f) {
            end = middle;
            continue;
        }
        Point point;
        if (end == m_fShownTime && m_pxBody != nullptr) {
            point.m_xPosition = m_pxBody->GetPosition();
        } else {
            CalcPosAtTime(end, &point.m_xPosition);
        }
        const float distance = (point.m_xPosition - points[count - 1].m_xPosition).Length();
        length += distance;
        point.m_fV = points[count - 1].m_fV - distance;
        // The ribbon fades in over its first two units.
        // A length that is not a number (a body or a launch that is not) gives no comparison that holds:
        // the conversion that clamps and truncates leaves such a point transparent.
        const float fade = std::min(0.5f * length, 1.0f);
        point.m_ucAlpha = Tavik_UnitToByteTruncated(fade * fade);
        points[count++] = point;
        start = end;
    }
    return count;
}

Tavik_Vector_3 KX_HUD_AimArc::GetSideVector() const {
    Tavik_Vector_3 side = m_xLaunchVelocity.Cross(Tavik_Vector_3(0.0f, 1.0f, 0.0f));
    side.Normalise();
    return side * kHalfWidth;
}

void KX_HUD_AimArc::Render() {
    if (!m_bActive) {
        return;
    }
    static Point s_axPoints[kMaxPoints];
    const uint32_t count = BuildPoints(s_axPoints);
    Tavik_RGBA colour = GetColour();
    colour.a = 0.0f;
    Platform_Render(s_axPoints, count, GetSideVector(), KX_HUD_System::PackColour(colour) & 0x00FFFFFFu);
}
