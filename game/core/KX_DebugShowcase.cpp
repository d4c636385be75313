#include "game/core/KX_DebugShowcase.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Core.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/fx/KX_ElectricArc_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/vehicles/KX_ClientActor_Vehicle.h"

KX_DebugShowcase* KX_DebugShowcase::s_pxCurrent = nullptr;
const Tavik_Vector_3 KX_DebugShowcase::kArcStart(-2.0f, -1.6f, 5.0f);
const Tavik_Vector_3 KX_DebugShowcase::kArcEnd(-0.9f, -1.3f, 3.6f);

namespace {

// The hall's start position is at the origin; the models stand on its floor (y = 0) a few units along
// +z, around the level's enemy soldier, who stands in the middle facing back towards the start.
struct PropPlacement {
    const char* name;
    Tavik_Vector_3 position;
    float yaw;
};

Tavik_Matrix_3x3 Yaw(float angle) {
    Tavik_Matrix_3x3 orientation;
    orientation.SetColumn(0, {std::cos(angle), 0.0f, -std::sin(angle)});
    orientation.SetColumn(1, {0.0f, 1.0f, 0.0f});
    orientation.SetColumn(2, {std::sin(angle), 0.0f, std::cos(angle)});
    return orientation;
}

// The view from the start position at eye height, looking down a little at the soldier: a camera at
// floor level sees the floor edge on, and with it nothing painted on the floor.
const Tavik_Vector_3 kEyePosition(0.0f, -2.6f, 0.5f);
const Tavik_Vector_3 kLookAt(0.0f, -0.6f, 4.0f);

void PlaceCamera() {
    Tavik_Vector_3 forward = kLookAt - kEyePosition;
    forward.Normalise();
    Tavik_Vector_3 right = Tavik_Vector_3(0.0f, 1.0f, 0.0f).Cross(forward);
    right.Normalise();
    Tavik_Matrix_3x3 orientation;
    orientation.SetColumn(0, right);
    orientation.SetColumn(1, forward.Cross(right));
    orientation.SetColumn(2, forward);
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_Camera::SetPosition(kEyePosition);
    Tavik_Camera::SetOrientation(orientation);
}
// Half strength: the combiner doubles the light, so the textures show as they are.
constexpr unsigned char kAmbient = 128;

}  // namespace

void KX_DebugShowcase::StartLevel() {
    if (s_pxCurrent != nullptr || !Platform_IsRequested()) {
        return;
    }
    // A run-time GUID of its own: left to itself a client entity made outside a message takes 999, the
    // GUID that means "no entity".
    uint32_t guid = Tavik_Entity_System::NextGameCreatedGuid++;
    while (Tavik_Entity_System::IsGuidTaken(guid)) {
        guid = Tavik_Entity_System::NextGameCreatedGuid++;
    }
    Tavik_Entity_System::NextClientGuid = guid;
    s_pxCurrent = new (std::nothrow) KX_DebugShowcase();
}

KX_DebugShowcase::KX_DebugShowcase() {
    m_usClassification = kClassification;
    // It never moves and no server half feeds it poses.
    DeleteInterpolator();

    // Lit flat, so the models show their textures as they are whatever light the level gives.

    const PropPlacement props[kNumProps] = {
        {kCrate, {-2.0f, 0.0f, 5.0f}, 0.3f},
        {kSmallCrate, {-1.4f, 0.0f, 3.8f}, -0.5f},
        {kPillar, {2.2f, 0.0f, 5.5f}, 0.0f},
    };
    for (uint32_t prop = 0; prop < kNumProps; ++prop) {
        m_axProps[prop].SetFlags(Tavik_Shape_Instance::FLAG_FLAT_AMBIENT);
        m_axProps[prop].Platform_SetAmbientRGB(kAmbient, kAmbient, kAmbient, 255);
        m_axProps[prop].SetShape(Tavik_GetHashID(props[prop].name));
        m_axProps[prop].SetNewPosAndOri(props[prop].position, Yaw(props[prop].yaw));
    }
    StartEffects();
    // The view until the local player's game camera, placed behind the player, takes over.
    PlaceCamera();
}

void KX_DebugShowcase::StartEffects() {
    Tavik_Report("Particle templates: %u particle, %u source, %u effect\n", Tavik_PFX_System::GetNumParticleTemps(),
                 Tavik_PFX_System::GetNumSourceTemps(), Tavik_PFX_System::GetNumEffectTemps());
    // Dust rising by the soldier's feet, towards the crates, sparks from the top of the large crate, a fire on the floor
    // between the soldier and the pillar; all cameras see them.
    constexpr uint16_t kAllCameras = 0x000F;
    const struct {
        const char* name;
        Tavik_Vector_3 position;
    } effects[kNumEffects] = {
        {kDustEffect, {-0.8f, -0.05f, 3.5f}},
        {kSparksEffect, {-2.0f, -1.02f, 5.0f}},
        {kFireEffect, {1.2f, -0.02f, 4.3f}},
    };
    for (uint32_t effect = 0; effect < kNumEffects; ++effect) {
        m_auEffects[effect] = Tavik_PFX_Entity_Effect::Create(effects[effect].position, Tavik_Matrix_3x3(),
                                                              Tavik_GetHashID(effects[effect].name), nullptr, kAllCameras);
    }
    // Held until the showcase goes, with its flickering light and without the crackle (the level's sounds
    // stay as they are).
    constexpr float kHeld = -2.0f;
    m_iArc = KX_ElectricArc_System::CreateArc(kArcStart, kArcEnd, kHeld, true, false);
    // The sparks bounce off the hall's floor.
    if (Tavik_PFX_Entity_Effect* const sparks = Tavik_PFX_System::s_xHandler.GetEffect(m_auEffects[1])) {
        sparks->SetCollisionPlane(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Vector_3(0.0f, -1.0f, 0.0f));
    }
}

KX_DebugShowcase::~KX_DebugShowcase() {
    if (m_iArc != -1) {
        KX_ElectricArc_System::DestroyArc(m_iArc);
        m_iArc = -1;
    }
    for (const uint32_t id : m_auEffects) {
        if (Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(id)) {
            effect->Stop(true);
        }
    }
    if (Tavik_PFX_Effect* const fire = Tavik_PFX_System::s_xHandler.GetAnyEffect(m_uSoldierFire)) {
        fire->m_uState = Tavik_PFX_Effect::STATE_ENDING;
    }
    if (s_pxCurrent == this) {
        s_pxCurrent = nullptr;
    }
}

void KX_DebugShowcase::Render() {
    for (Tavik_Shape_Instance& prop : m_axProps) {
        prop.Render(0);
    }
    BurnSoldier();
}

void KX_DebugShowcase::BurnSoldier() {
    // The level's soldier: the first living actor that is not a player or a vehicle and has a skin. (A
    // vehicle's riders wait unseen until they are put down; a vehicle is no soldier.)
    KX_ClientEntity_Actor* soldier = nullptr;
    for (Tavik_Hashed_List_It<KX_ClientEntity_Actor> it(KX_ClientEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        KX_ClientEntity_Actor* const actor = it.GetCurrent();
        if (dynamic_cast<KX_ClientActor_Player*>(actor) == nullptr &&
            dynamic_cast<KX_ClientActor_Vehicle*>(actor) == nullptr && !actor->IsInvisible() &&
            actor->GetHealth() > 0.0f &&
            actor->GetPosableAnimation() != nullptr && actor->GetPosableAnimation()->GetSkin() != nullptr) {
            soldier = actor;
            break;
        }
    }
    if (soldier == nullptr) {
        return;
    }
    // The showcase keeps the fire itself: the soldier's server half does not burn, and its updates would
    // put out a fire handed to the actor.
    if (Tavik_PFX_System::s_xHandler.GetAnyEffect(m_uSoldierFire) == nullptr) {
        const uint32_t fire = Tavik_PFX_Entity_Fire::Create(soldier->GetCurrentPosition(), soldier->GetGuid());
        m_uSoldierFire = fire == Tavik_PFX_Entity_Fire::CREATE_REFUSED ? 0u : fire;
        if (m_uSoldierFire != 0) {
            Tavik_Report("Showcase: actor %u burns\n", soldier->GetGuid());
        }
    }
    Tavik_PFX_Entity_Fire* const fire =
        dynamic_cast<Tavik_PFX_Entity_Fire*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(m_uSoldierFire));
    if (fire == nullptr) {
        return;
    }
    // The flames rise from the soldier's bones as they stand now, in world space.
    const Tavik_Animation* const animation = soldier->GetPosableAnimation();
    const int32_t bones = animation->GetSkin()->GetNumBones() < Tavik_Hierarchy_System::kMaxBones
                              ? animation->GetSkin()->GetNumBones()
                              : Tavik_Hierarchy_System::kMaxBones;
    for (int32_t bone = 0; bone < bones; ++bone) {
        if (!animation->GetBoneLocation(bone, &Tavik_Hierarchy_System::s_axBonePos[bone],
                                        &Tavik_Hierarchy_System::s_axBoneOri[bone], true)) {
            Tavik_Hierarchy_System::s_axBonePos[bone] = soldier->GetCurrentPosition();
            Tavik_Hierarchy_System::s_axBoneOri[bone] = Tavik_Matrix_3x3();
        }
    }
    const bool worldspace = Tavik_Hierarchy_System::s_bBonesInWorldspace;
    Tavik_Hierarchy_System::s_bBonesInWorldspace = true;
    fire->UpdatePosition(animation, soldier->GetCurrentPosition());
    Tavik_Hierarchy_System::s_bBonesInWorldspace = worldspace;
}
