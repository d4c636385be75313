#include "game/actors/KX_BoundingBox_System.h"

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

// Extents are (min x, max x, min y, max y, min z, max z) in the object's frame; y points down, so a
// character's box runs from the top of its head (negative y) to its feet at 0.
Tavik_Collision_Box KX_BoundingBox_System::s_axCollisionBoxes[kNumBoxes] = {
    {-0.3f, 0.3f, -2.15f, 0.0f, -0.3f, 0.3f},      // 0 humanoid standing
    {-0.3f, 0.3f, -1.5f, 0.0f, -0.3f, 0.3f},       // 1 humanoid crouched
    {-0.3f, 0.3f, -2.0f, 0.0f, -0.3f, 0.3f},       // 2 player character standing
    {-0.3f, 0.3f, -1.3f, 0.0f, -0.3f, 0.3f},       // 3 player character crouched, hologram decoy
    {-0.1f, 0.1f, -0.1f, 0.1f, -0.1f, 0.1f},       // 4 small projectiles
    {-0.15f, 0.15f, -0.2f, 0.02f, -0.15f, 0.15f},  // 5
    {-1.8f, 1.8f, -3.8f, 0.0f, -1.8f, 1.8f},       // 6 armoured support suit
    {-4.0f, 4.0f, -6.0f, 0.0f, -8.0f, 5.0f},       // 7 dropship
    {-3.0f, 3.0f, -2.0f, 2.0f, -7.0f, 7.0f},       // 8 patrol boat
    {-1.0f, 1.0f, -2.5f, 0.0f, -1.0f, 1.0f},       // 9 launcher, pill box
    {-0.5f, 0.5f, -3.0f, -1.5f, -0.5f, 0.5f},      // 10
    {-0.2f, 0.2f, -0.7f, 0.0f, -0.2f, 0.3f},       // 11 rat, spider
    {-0.6f, 0.6f, -3.0f, 0.0f, -0.6f, 0.6f},       // 12 armoured tactical suit
    {-1.0f, 1.0f, -3.0f, 0.0f, -1.0f, 1.0f},       // 13 large creature
    {-10.0f, 10.0f, -8.0f, 15.0f, -45.0f, 45.0f},  // 14 submarine
    {-7.0f, 7.0f, -2.0f, 2.0f, -7.0f, 7.0f},       // 15 attack craft
    {-20.0f, 20.0f, -20.0f, 0.0f, -20.0f, 20.0f},  // 16
    {-10.0f, 0.0f, -8.0f, -5.0f, 5.0f, 15.0f},     // 17 walker
    {0.0f, 10.0f, -8.0f, -5.0f, 5.0f, 15.0f},      // 18 row 17 mirrored in x
    {-2.5f, 2.5f, -5.0f, 0.5f, -3.0f, 6.0f},       // 19 drill probe
    {-0.1f, 0.1f, -0.1f, 0.025f, -0.1f, 0.1f},     // 20 micro mine
    {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f},       // 21 cannon bolt
    {-0.2f, 0.2f, -0.2f, 0.2f, -0.2f, 0.2f},       // 22 homing launcher round
    {-2.0f, 2.0f, -2.15f, 0.0f, -2.0f, 2.0f},      // 23 wide standing box of the player's client update
    {-0.3f, 0.3f, -1.5f, 0.0f, -0.3f, 0.3f},       // 24 standing twin of row 25
    {-0.3f, 0.3f, -0.5f, 0.0f, -0.3f, 0.3f},       // 25 turret character
    {-1.25f, 1.25f, -1.25f, 1.25f, -1.25f, 1.25f}, // 26 bolt
    {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f},       // 27 launcher leader
};

namespace {

const Tavik_Collision_Object* ShapeCollision(uint32_t shapeHash) {
    Tavik_Shape* const shape = Tavik_Shape_System::s_xHandler.GetDataByHash(shapeHash);
    if (shape == nullptr) {
        return nullptr;
    }
    if (shape->m_pxCollisionBox != nullptr) {
        return shape->m_pxCollisionBox;
    }
    // Bit 0 of the shape's word picks the second model's collision over the first's.
    if ((shape->m_uShapeData & 0x1u) != 0) {
        return shape->m_pxSecondCollisionMesh;
    }
    return shape->m_pxCollisionMesh;
}

const Tavik_Collision_Object* SkinCollision(uint32_t guid) {
    const KX_ServerEntity_PhysicalObject* const object = KX_ServerEntity_PhysicalObject::s_xList.FindObject(guid);
    if (object == nullptr || object->GetSkinHash() == 0) {
        return nullptr;
    }
    const Tavik_Hierarchy_Skin* const skin = Tavik_Animation_System::s_xHandler.GetSkinByHash(object->GetSkinHash());
    return skin != nullptr ? skin->GetCollisionObject() : nullptr;
}

}  // namespace

const Tavik_Collision_Object* KX_BoundingBox_System::GetDynamicBoundingBox(int32_t index, uint32_t shapeHash,
                                                                           uint32_t guid) {
    // Any other negative index is outside what callers pass; it falls through like -1 rather than
    // reading before the table.
    if (index >= 0 && index < kNumBoxes) {
        return &s_axCollisionBoxes[index];
    }
    if (shapeHash != 0) {
        if (const Tavik_Collision_Object* const collision = ShapeCollision(shapeHash)) {
            return collision;
        }
    }
    if (guid != Tavik_Entity::kGuidNone) {
        if (const Tavik_Collision_Object* const collision = SkinCollision(guid)) {
            return collision;
        }
    }
    return &s_axCollisionBoxes[0];
}

Tavik_Collision_Box* KX_BoundingBox_System::GetPredefinedDynamicExtents(int32_t index) {
    return &s_axCollisionBoxes[index];
}

int32_t KX_BoundingBox_System::GetStandingBBIdx(int32_t index) {
    switch (index) {
        case kHumanoidCrouched: return kHumanoidStanding;
        case kPlayerCrouched: return kPlayerStanding;
        case kSmallCrouched: return kSmallStanding;
        default: return index;
    }
}

int32_t KX_BoundingBox_System::GetCrouchedBBIdx(int32_t index) {
    switch (index) {
        case kHumanoidStanding: return kHumanoidCrouched;
        case kPlayerStanding: return kPlayerCrouched;
        case kSmallStanding: return kSmallCrouched;
        default: return index;
    }
}
