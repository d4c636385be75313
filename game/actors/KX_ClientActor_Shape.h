// What the creature and armour actors answer alike: how they are made from the create message, their
// predefined box, and the points they take from an animation marker or, without one, from a height.
#pragma once

#include <cstdint>
#include <new>

#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/actors/KX_Animation_Posable.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_Msg_Actor_Create.h"

namespace KX_ClientActor_Shape {

// Constructs the actor, places it from the message, starts its idle clip and gives it the message's skin.
// Null when memory runs out.
template <class T>
T* CreateIdle(const KX_Msg_Actor_Create& message, uint32_t idleAnim) {
    T* const actor = new (std::nothrow) T();
    if (actor == nullptr) {
        return nullptr;
    }
    actor->Initialise(message.m_xPosition, message.m_fYaw, message.m_fHealth, message.m_uSkin);
    actor->SetPrimaryAnim(idleAnim, true, false, 0.0f, false, false, true);
    actor->SetSkinTexture(Tavik_Texture_Management::GetIndexFromHashID(message.m_uSkinTextureHash));
    return actor;
}

// A draw of the shared generator as a fraction in [0, 1), for the actors' random timings and pitches.
inline float Fraction() {
    return static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) * (1.0f / 2147483648.0f);
}

// The orientation with its pitch taken out: the body stands level whatever way the actor leans.
inline Tavik_Matrix_3x3 LevelOrientation(const Tavik_Matrix_3x3& orientation) {
    Tavik_Euler_3 angles = KX_ClientEntity_Actor::ToEuler(orientation);
    angles.x = 0.0f;
    return KX_ClientEntity_Actor::FromEuler(angles);
}

// Whether the primary clip has played out; no animation or no clip counts as finished.
inline bool BodyFinished(const KX_Animation_Posable* animation) {
    const Tavik_AnimationStatus* const primary = animation != nullptr ? animation->GetPrimaryStatus() : nullptr;
    return primary == nullptr || primary->GetAnim() == nullptr || primary->HasFinished();
}

// The predefined dynamic extents of `kind`, moved to `position` for the world box. The table hands out
// no null today; should it, the box is left as it was rather than read through null.
inline void GetPredefinedBB(int32_t kind, const Tavik_Vector_3& position, Tavik_Bounding_Box& box, bool world) {
    const auto* const extents = KX_BoundingBox_System::GetPredefinedDynamicExtents(kind);
    if (extents == nullptr) {
        return;
    }
    box = extents->GetBoundingBox();
    if (world) {
        box.Translate(position);
    }
}

// The animation's marker turned by `orientation` from `position`; without the animation or the marker,
// the point `height` above `position` (y grows downward).
inline void MarkerOrHeight(KX_Animation_Posable* animation, uint32_t markerHash, const Tavik_Vector_3& position,
                           const Tavik_Matrix_3x3& orientation, float height, Tavik_Vector_3& out) {
    Tavik_Vector_3 marker;
    if (animation != nullptr && animation->GetMarkerLocationFromHash(markerHash, &marker, nullptr, false)) {
        out = position + orientation * marker;
        return;
    }
    out = position;
    out.y -= height;
}

}  // namespace KX_ClientActor_Shape
