/*
 * Shows a submarine on the client and scatters explosions over its hull while it sinks. The entity
 * puts itself on the radar, hell cannon target and update lists for as long as it lives. A message
 * that switches to the sinking clip starts a countdown in m_fSinkEffectsTimer; Update runs it down
 * and, as it passes each tenth of a second, may call CreateExplosion for a small blast, a large
 * one or both.
 */
#include "game/machines/KX_ClientEntity_Submarine.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_ServerEntity_Submarine.h"
#include "game/weapons/KX_Weapon_HellCannon.h"

namespace {
namespace submarine_client {

constexpr float kTwoPi = 6.28318530718f;

float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

// Yaw about y, then pitch about x, then roll about z.
Tavik_Matrix_3x3 FromEuler(float pitch, float yaw, float roll) {
    const float cx = std::cos(pitch);
    const float sx = std::sin(pitch);
    const float cy = std::cos(yaw);
    const float sy = std::sin(yaw);
    const float cz = std::cos(roll);
    const float sz = std::sin(roll);
    // With pitch and roll 0 the nine values come down to cy, 0, sy, 0, 1, 0, -sy, 0, cy: a plain
    // turn about y.
    return Tavik_Matrix_3x3(cy * cz + sx * sy * sz, -cy * sz + sx * sy * cz, cx * sy, cx * sz, cx * cz, -sx,
                            -sy * cz + sx * cy * sz, sy * sz + sx * cy * cz, cx * cy);
}

}  // namespace submarine_client
}  // namespace

KX_ClientEntity_Submarine::KX_ClientEntity_Submarine() {
    m_usClassification = kClassification;
    InitialiseHealth(kStartHealth);
    KX_HUD_Radar::s_xRadarList.AddToList(this);
    KX_Weapon_HellCannon::s_xHellCannonTargetList.AddToList(this);
    AddToUpdateableList();
}

// The lists were given this pointer, so the entity must leave each of them before its memory goes.
KX_ClientEntity_Submarine::~KX_ClientEntity_Submarine() {
    RemoveFromUpdateableList(true);
    KX_Weapon_HellCannon::s_xHellCannonTargetList.Remove(this);
    KX_HUD_Radar::RemoveFromRadarList(this);
}

KX_ClientEntity_Submarine* KX_ClientEntity_Submarine::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<Tavik_Message_PhysicalObject_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_Submarine* const submarine = new (std::nothrow) KX_ClientEntity_Submarine();
    if (submarine != nullptr) {
        submarine->HandleMessage(message);
    }
    return submarine;
}

bool KX_ClientEntity_Submarine::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID != kMessageChangeAnimation) {
        return KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    // The base class handles the animation change first and its result is not used: the message
    // counts as handled even if the sinking check below cannot read it.
    KX_ClientEntity_PhysicalObject::HandleMessage(message);
    Tavik_Msg_ChangeAnimation change;
    if (Tavik_MessageData::Read(*message, change) &&
        change.m_uAnimationHash == KX_ServerEntity_Submarine::s_uHASHID_SUBMARINE_SINK_ANIM) {
        // The countdown has a random length, and another sinking message starts it afresh.
        m_fSinkEffectsTimer = kSinkEffectsMin + kSinkEffectsSpread * submarine_client::Draw();
    }
    return true;
}

void KX_ClientEntity_Submarine::Update() {
    Tavik_Entity::Update();
    if (m_fSinkEffectsTimer <= 0.0f) {
        return;
    }
    const float old = m_fSinkEffectsTimer;
    m_fSinkEffectsTimer -= Tavik_Timers::s_fGameTime;
    // Once per tenth of a second of the timer.
    if (Tavik_TruncateToInt32(10.0f * old + 0.5f) == Tavik_TruncateToInt32(10.0f * m_fSinkEffectsTimer + 0.5f)) {
        return;
    }
    if (submarine_client::Draw() < kSmallChance) {
        CreateExplosion(EXPLOSION_SMALL);
    }
    // Drawn separately from the small one, so both can go off in the same tick.
    if (submarine_client::Draw() < kLargeChance) {
        CreateExplosion(EXPLOSION_LARGE);
    }
}

Tavik_Vector_3 KX_ClientEntity_Submarine::ExplosionPoint(const Tavik_Vector_3& position,
                                                         const Tavik_Matrix_3x3& orientation, float width,
                                                         float length, float r1, float r2, float r3) {
    // With width 8, length 40 and draws of 0.25, 0.5 and 0.75 this gives x -2, y 2 and z 10. For
    // draws from 0 to 1, x and z span the hull about its centre, while y only runs from 0 to half
    // the width.
    const float x = -width / 2.0f + width * r1;
    const float y = (width / 2.0f) * r2;
    const float z = -length / 2.0f + length * r3;
    const auto& m = orientation.m;
    // The three offsets scale m[0], m[1] and m[2], taken as the hull's axes in the world, so the
    // point turns with the submarine.
    return Tavik_Vector_3(position.x + x * m[0][0] + y * m[1][0] + z * m[2][0],
                          position.y + x * m[0][1] + y * m[1][1] + z * m[2][1],
                          position.z + x * m[0][2] + y * m[1][2] + z * m[2][2]);
}

void KX_ClientEntity_Submarine::CreateExplosion(ExplosionType type) {
    Tavik_Vector_3 point = GetCurrentPosition();
    // Without the predefined box the explosion stays at the submarine's own position.
    if (const Tavik_Collision_Box* const box = KX_BoundingBox_System::GetPredefinedDynamicExtents(kBox)) {
        const Tavik_Bounding_Box& extents = box->GetBoundingBox();
        const float width = extents.maxX - extents.minX;
        const float length = extents.maxZ - extents.minZ;
        // Drawn into named values one by one because C++ does not fix the order in which arguments
        // are evaluated; this settles which draw goes to which axis.
        const float r1 = submarine_client::Draw();
        const float r2 = submarine_client::Draw();
        const float r3 = submarine_client::Draw();
        point = ExplosionPoint(point, GetCurrentOrientation(), width, length, r1, r2, r3);
    }
    const float pitch = submarine_client::kTwoPi * submarine_client::Draw();
    const float yaw = submarine_client::kTwoPi * submarine_client::Draw();
    const float roll = submarine_client::kTwoPi * submarine_client::Draw();
    // The comparison serves as the index: 1 for a large explosion, 0 for a small one.
    Tavik_PFX_Entity_Effect::Create(point, submarine_client::FromEuler(pitch, yaw, roll), kExplosionTemplates[type == EXPLOSION_LARGE],
                                    nullptr, kExplosionCameras);
}
