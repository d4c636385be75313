/*
 * Turns vehicle updates into three-axis poses and keeps the vehicle registered as a lock-on target
 * for as long as it exists. HandleMessage reads the update, ProcessPose converts its angles to a
 * quaternion for the position and orientation data, and UpdateAnimation copies the current
 * orientation to the model. The remaining methods are helpers for derived vehicles: camera shake,
 * engine pitch and predefined boxes.
 */
#include "game/vehicles/KX_ClientActor_Vehicle.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/vehicles/KX_Msg_Vehicle_ClientUpdate.h"
#include "game/weapons/KX_Weapon_HellCannon.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

namespace {
// The renderable state bit that has the actor's pose skip the module visibility test: a vehicle is
// often seen from a module it is not in.
constexpr uint8_t kStateSkipModuleTest = 0x80;
}  // namespace

KX_ClientActor_Vehicle::KX_ClientActor_Vehicle() : KX_ClientActor_Vehicle(kClassification) {}

KX_ClientActor_Vehicle::KX_ClientActor_Vehicle(uint16_t classification) : KX_ClientEntity_Actor(classification) {
    KX_Weapon_VizazLauncher::AddToVizazTargetList(this);
    KX_Weapon_HellCannon::s_xHellCannonTargetList.AddToList(this);
    SetStateFlag(kStateSkipModuleTest, true);
}

KX_ClientActor_Vehicle::~KX_ClientActor_Vehicle() {
    // The target lists hold plain pointers to this object, so both entries have to go before it is
    // destroyed.
    KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(this);
    KX_Weapon_HellCannon::s_xHellCannonTargetList.Remove(this);
}

// The half-angle products multiply out yaw * pitch * roll, so roll acts first and yaw last. A yaw
// of 90 degrees alone gives w = y = 0.707 and x = z = 0. Angles are in radians.
Tavik_Quat KX_ClientActor_Vehicle::QuaternionFromEuler(float pitch, float yaw, float roll) {
    const float cx = std::cos(pitch * 0.5f);
    const float sx = std::sin(pitch * 0.5f);
    const float cy = std::cos(yaw * 0.5f);
    const float sy = std::sin(yaw * 0.5f);
    const float cz = std::cos(roll * 0.5f);
    const float sz = std::sin(roll * 0.5f);
    Tavik_Quat quaternion;
    quaternion.w = cz * cx * cy + sz * sx * sy;
    quaternion.x = cz * sx * cy + sz * cx * sy;
    quaternion.y = cz * cx * sy - sz * sx * cy;
    quaternion.z = sz * cx * cy - cz * sx * sy;
    return quaternion;
}

void KX_ClientActor_Vehicle::ProcessPose(const Tavik_Vector_3& position, float pitch, float yaw, float roll,
                                         float time) {
    ProcessNewPositionAndOrientationData(position, QuaternionFromEuler(pitch, yaw, roll), time);
}

bool KX_ClientActor_Vehicle::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID != KX_Msg_Vehicle_ClientUpdate::kMessageID) {
        return KX_ClientEntity_Actor::HandleMessage(message);
    }
    KX_Msg_Vehicle_ClientUpdate update;
    const bool whole = Tavik_MessageData::Read(*message, update);
    const KX_Message_Actor_ClientUpdate& actor = update.m_xActor;
    // The three-axis pose goes in before the actor handles the message, because an interpolator
    // keeps the first sample of a time stamp. An update that does not read whole adds no pose here
    // but is still passed on.
    if (whole) {
        ProcessPose(actor.m_xPosition, actor.m_fPitch, actor.m_fYaw, update.m_fRoll, message->m_fTime);
    }
    const bool handled = KX_ClientEntity_Actor::HandleMessage(message);
    // The actor's own pose (yaw and pitch only) carries the same time stamp, which an interpolator drops;
    // a vehicle that keeps its own pose takes the three-axis one again.
    if (whole && GetInterpolator() == nullptr) {
        ProcessPose(actor.m_xPosition, actor.m_fPitch, actor.m_fYaw, update.m_fRoll, message->m_fTime);
    }
    return handled;
}

void KX_ClientActor_Vehicle::AllocateAnimation() {
    m_pxAnimation = new (std::nothrow) KX_Animation_Posable(m_uSkinInUse);
}

void KX_ClientActor_Vehicle::UpdateAnimation() {
    KX_ClientEntity_Actor::UpdateAnimation();
    // Written after the actor's own update, so that this orientation is the one left standing.
    m_xBodyOrientation = GetCurrentOrientation();
}

void KX_ClientActor_Vehicle::ShakeCameras(bool start) {
    for (Tavik_Hashed_List_ConstIt<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList); !it.Done(); it.Next()) {
        KX_GameCamera* const camera = it.GetCurrent()->GetCamera();
        if (camera == nullptr) {
            continue;
        }
        if (start) {
            // The vehicle's GUID identifies the shake, and StopShake is given the same one to end
            // it.
            camera->StartShake(0.01f, 100.0f, 0.0f, GetGuid(), 30.0f);
        } else {
            camera->StopShake(GetGuid());
        }
    }
}

float KX_ClientActor_Vehicle::DopplerPitch(float v) {
    if (v < -150.0f) {
        return 0.5f;
    }
    if (v > 150.0f) {
        return 2.0f;
    }
    // A v of 0 gives 1.0 and 100 gives 1.5. At 150 the formula reaches 2.0 by itself, and the
    // limit keeps v well away from 300, where the divisor would be zero.
    return 300.0f / (300.0f - v);
}

void KX_ClientActor_Vehicle::GetPredefinedBB(uint32_t index, Tavik_Bounding_Box& box, bool world, float below) const {
    const Tavik_Collision_Object* const extents = KX_BoundingBox_System::GetDynamicBoundingBox(index, 0, 999);
    if (extents == nullptr) {
        return;
    }
    box = extents->GetBoundingBox();
    box.maxY += below;
    if (world) {
        // The box is moved but not turned, so it stays aligned to the world axes however the
        // vehicle is banked.
        box.Translate(GetCurrentPosition());
    }
}
