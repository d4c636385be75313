#include "game/entities/KX_ClientEntity_Door.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "engine/render/Tavik_Shape_System.h"

namespace {

// The collision a shape offers a body: its own box, or else one of its two meshes as bit 0 of its data
// word chooses. Null while the shape has none of them.
const Tavik_Collision_Object* ShapeCollision(const Tavik_Shape& shape) {
    if (shape.m_pxCollisionBox != nullptr) {
        return shape.m_pxCollisionBox;
    }
    if ((shape.m_uShapeData & Tavik_Shape::DATA_HAS_BOX) != 0) {
        return shape.m_pxSecondCollisionMesh;
    }
    return shape.m_pxCollisionMesh;
}

}  // namespace

KX_ClientEntity_Door::KX_ClientEntity_Door() {
    // With a server on this machine the server's door already collides; a client-only machine needs
    // a body of its own that the door moves.
    if (Tavik_Network::s_pfnProject_ServerMessageHandler == nullptr) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    }
}

// The game physical object's destructor gives the client body back.
KX_ClientEntity_Door::~KX_ClientEntity_Door() = default;

KX_ClientEntity_Door* KX_ClientEntity_Door::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<Tavik_Msg_DoorCreate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_Door* const door = new (std::nothrow) KX_ClientEntity_Door();
    if (door == nullptr) {
        return nullptr;
    }
    door->HandleMessage(message);
    // A skinned door starts its current animation again, so that a door seen late shows it from the start.
    Tavik_Shape_Instance& instance = door->GetShapeInstance();
    if (const Tavik_Animation* const animation = instance.GetAnimation()) {
        instance.ChangeAnimation(animation->GetPrimaryAnimHashID(), 0, 0.0f, 1.0f, 1.0f);
    }
    door->TakeShapeCollision();
    return door;
}

void KX_ClientEntity_Door::TakeShapeCollision() {
    if (m_pxClientBody == nullptr) {
        return;
    }
    const Tavik_Shape* const shape = GetShapeInstance().GetShape();
    if (shape == nullptr) {
        return;
    }
    if (const Tavik_Collision_Object* const collision = ShapeCollision(*shape)) {
        m_pxClientBody->SetCollisionObject(collision);
    }
}

bool KX_ClientEntity_Door::HandleMessage(const Tavik_Message* message) {
    return Tavik_ClientEntity_Door::HandleMessage(message) || KX_ClientEntity_PhysicalObject::HandleMessage(message);
}

void KX_ClientEntity_Door::Update() {
    Tavik_ClientEntity_Door::Update();
    Tavik_Entity::Update();
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->SetPosition(GetCurrentPosition());
        m_pxClientBody->SetOrientation(GetCurrentOrientation());
    }
}

bool KX_ClientEntity_Door::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    return Tavik_ClientEntity_PhysicalObject::LOSTest(input, output);
}
