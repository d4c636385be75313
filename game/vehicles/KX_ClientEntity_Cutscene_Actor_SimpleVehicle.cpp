/*
 * Shows a cutscene vehicle on the client as a set of shape instances that all share one pose.
 * Create accepts only a complete update and passes it to HandleMessage, which builds the parts
 * from the matching cutscene actor and from then on moves them and tracks health. Render draws the
 * parts and then drives the two engine effects from the distance moved since the previous update.
 * The collision mesh stays with the cutscene actor, so hit tests look that actor up by GUID. Part
 * count and part array belong together: a count of 0 means that no model has been set up.
 */
#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"

KX_ClientEntity_Cutscene_Actor_SimpleVehicle* KX_ClientEntity_Cutscene_Actor_SimpleVehicle::s_pxThis = nullptr;

namespace {

// The kind is compared before the cast, so a GUID that belongs to another sort of cutscene actor
// gives null instead of a wrongly typed pointer.
const KX_ServerCutscene_Actor_SimpleVehicle* FindVehicleActor(uint32_t guid) {
    Tavik_Cutscene_Actor* const actor = Tavik_Cutscene_System::s_xHandler.FindCutsceneActor(guid);
    return actor != nullptr && actor->GetKind() == KX_ServerCutscene_Actor_SimpleVehicle::kKind
               ? static_cast<const KX_ServerCutscene_Actor_SimpleVehicle*>(actor)
               : nullptr;
}

// Effects are kept as IDs, with 0 for none. The result can be null for an effect that has ended,
// so callers test it each time.
Tavik_PFX_Entity_Effect* Effect(uint32_t id) { return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr; }

// Recognises the dropship by the name hash of the skin in use. A part with no animation or no skin
// does not count.
bool IsDropshipSkinned(const Tavik_Shape_Instance& part) {
    const Tavik_Animation* const animation = part.GetAnimation();
    const Tavik_Hierarchy_Skin* const skin = animation != nullptr ? animation->GetSkin() : nullptr;
    return skin != nullptr && skin->m_uNameHash == KX_ClientEntity_Cutscene_Actor_SimpleVehicle::kDropshipModel;
}

}  // namespace

KX_ClientEntity_Cutscene_Actor_SimpleVehicle::KX_ClientEntity_Cutscene_Actor_SimpleVehicle(
    const Tavik_Message& message) {
    // A message without a classification falls back to the class's own.
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : kClassification;
    m_xCreationData.Keep(&message);
    // Every pose from the server is shown as it arrives.
    DeleteInterpolator();
    s_pxThis = this;
}

KX_ClientEntity_Cutscene_Actor_SimpleVehicle::~KX_ClientEntity_Cutscene_Actor_SimpleVehicle() {
    FreeParts();
    if (m_bEngineEffectsCreated) {
        // The effects live in the effect system and outlast this entity unless told to end, so
        // those that still exist are set to their ending state here.
        for (uint32_t id : m_auEngineEffects) {
            if (Tavik_PFX_Entity_Effect* const effect = Effect(id)) {
                effect->m_uState = Tavik_PFX_Effect::STATE_ENDING;
            }
        }
    }
    // The pointer names the vehicle constructed last. An older one destroyed after a newer one was
    // made must leave it alone.
    if (s_pxThis == this) {
        s_pxThis = nullptr;
    }
}

KX_ClientEntity_Cutscene_Actor_SimpleVehicle* KX_ClientEntity_Cutscene_Actor_SimpleVehicle::Create(
    const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_SimpleVehicle_ClientUpdate>(message)) {
        return nullptr;
    }
    auto* const vehicle = new (std::nothrow) KX_ClientEntity_Cutscene_Actor_SimpleVehicle(*message);
    if (vehicle != nullptr) {
        // The creating update goes through the normal handler, so pose and health are set before
        // the caller gets the vehicle. The vehicle is returned even when its parts could not be
        // set up yet.
        vehicle->HandleMessage(message);
    }
    return vehicle;
}

void KX_ClientEntity_Cutscene_Actor_SimpleVehicle::FreeParts() {
    delete[] m_pxParts;
    // Clearing pointer and count together keeps GetShapeInstance and the part loops from reaching
    // freed memory.
    m_pxParts = nullptr;
    m_uPartCount = 0;
}

Tavik_Shape_Instance* KX_ClientEntity_Cutscene_Actor_SimpleVehicle::GetShapeInstance(uint32_t index) const {
    return index < m_uPartCount ? &m_pxParts[index] : nullptr;
}

Tavik_Vector_3 KX_ClientEntity_Cutscene_Actor_SimpleVehicle::GetCurrentPosition() const {
    return Tavik_Entity_Renderable::GetCurrentPosition();
}

// There is one target point, the vehicle's position, whatever index is asked for.
void KX_ClientEntity_Cutscene_Actor_SimpleVehicle::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    out = GetCurrentPosition();
}

// ---- Parts ------------------------------------------------------------------------------------------------

void KX_ClientEntity_Cutscene_Actor_SimpleVehicle::SetupFromFirstUpdateMsg(const KX_Msg_SimpleVehicle_ClientUpdate& update) {
    // The update names the cutscene actor only by GUID; the shapes and skins are read from the
    // actor itself. If it is not found or has no parts, the part count stays 0 and the next update
    // tries again.
    const KX_ServerCutscene_Actor_SimpleVehicle* const actor = FindVehicleActor(update.m_uGuid);
    if (actor == nullptr || actor->GetPartCount() == 0) {
        return;
    }
    const uint32_t count = actor->GetPartCount();
    m_pxParts = new (std::nothrow) Tavik_Shape_Instance[count];
    if (m_pxParts == nullptr) {
        return;
    }
    // Set only once the array exists, because every loop over the parts trusts the count without
    // testing the pointer.
    m_uPartCount = count;
    const Tavik_Cutscene* const cutscene = actor->GetCutscene();
    const bool ignoreModules =
        cutscene != nullptr && (cutscene->GetFlags() & kCutsceneFlagPartsIgnoreModules) != 0;
    const uint32_t restClip = Tavik_GetHashID("standard_rest_anim");
    for (uint32_t index = 0; index < count; ++index) {
        Tavik_Shape_Instance& part = m_pxParts[index];
        const uint32_t shape = actor->GetPartShape(index);
        const uint32_t skin = actor->GetPartSkin(index);
        // A part is either a plain shape or, when its shape hash is 0, a skin that starts in the
        // rest clip.
        if (shape != 0) {
            part.SetShape(shape);
        } else {
            part.SetSkinAndAnimID(skin, restClip, 0, 0.0f);
            // One pair of effects serves the whole vehicle, so only the first part with the
            // dropship skin creates it.
            if (skin == kDropshipModel && !m_bEngineEffectsCreated) {
                for (uint32_t& id : m_auEngineEffects) {
                    // The effects start at the origin and are moved to their markers by
                    // UpdateEngineEffects when the vehicle is drawn. The pointer difference gives
                    // the index of the ID, which picks the matching template.
                    id = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Matrix_3x3(),
                                                         kEngineEffectTemplates[&id - m_auEngineEffects], nullptr,
                                                         kEngineEffectFlags);
                    if (Tavik_PFX_Entity_Effect* const effect = Effect(id)) {
                        effect->Start();
                    }
                }
                m_bEngineEffectsCreated = true;
                // Both start running, so a vehicle that never goes faster than 5 units a second stops
                // the second one at its first drawing.
                m_bEngineEffect2Running = true;
            }
        }
        // No part casts a shadow, and the cutscene's flag decides for all parts alike whether they
        // ignore modules.
        part.AddFlags(Tavik_Shape_Instance::FLAG_NO_SHADOW |
                      (ignoreModules ? Tavik_Shape_Instance::FLAG_IGNORE_MODULES : 0u));
    }
    m_uShapeHash = actor->GetModelHash();
    // Starting from the update's own position makes the first measured movement zero, so the
    // vehicle's jump to its first pose is not taken for speed.
    m_xLastPosition = update.m_xPosition;
}

// Reads bone 0 of the first part. It returns false, with both outputs untouched, when there is no
// part or the part has no animation.
bool KX_ClientEntity_Cutscene_Actor_SimpleVehicle::GetRootBoneLocation(Tavik_Vector_3& position,
                                                                       Tavik_Matrix_3x3& orientation) const {
    const Tavik_Shape_Instance* const part = GetShapeInstance(0);
    const Tavik_Animation* const animation = part != nullptr ? part->GetAnimation() : nullptr;
    return animation != nullptr && animation->GetBoneLocation(0, &position, &orientation, false);
}

// ---- Messages ---------------------------------------------------------------------------------------------

bool KX_ClientEntity_Cutscene_Actor_SimpleVehicle::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case KX_Msg_SimpleVehicle_ClientUpdate::kMessageID: {
            KX_Msg_SimpleVehicle_ClientUpdate update;
            // An update of the wrong size counts as handled but changes nothing, so pose, health
            // and parts keep their last good values.
            if (message->m_uSize != KX_Msg_SimpleVehicle_ClientUpdate::kDataSize || !Tavik_MessageData::Read(*message, update)) {
                return true;
            }
            // The engine effects measure the speed from one update to the next: the pose held until now.
            m_xLastPosition = GetCurrentPosition();
            float stamp = message->m_fTime;
            if (m_uPartCount == 0) {
                // The model is read once, from the actor the first update names; that pose is taken at once.
                SetupFromFirstUpdateMsg(update);
                stamp = 0.0001f;
            }
            ProcessNewPositionAndOrientationData(update.m_xPosition, update.m_xOrientation, stamp);
            const Tavik_Vector_3 position = GetCurrentPosition();
            const Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
            // All parts take the same position and orientation; they have no offsets of their own
            // here.
            for (uint32_t index = 0; index < m_uPartCount; ++index) {
                m_pxParts[index].SetNewPosAndOri(position, orientation);
            }
            // Compared before the new health is stored, since the old value is needed to see a
            // loss. A drop from 80 to 75 flashes the bar, while an equal or higher value does not.
            // Only players whose parent is this vehicle see it.
            if (update.m_fHealth < m_fHealth) {
                for (Tavik_Hashed_List_It<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList, false); !it.Done();
                     it.Next(false)) {
                    KX_ClientActor_Player* const player = it.GetCurrent();
                    if (player != nullptr && player->GetHUD() != nullptr && player->GetParentDynamicsGUID() == GetGuid()) {
                        player->GetHUD()->StartVehicleHealthBarFlash();
                    }
                }
            }
            m_fHealth = update.m_fHealth;
            m_fMaxHealth = update.m_fMaxHealth;
            // This is a fraction, not a percentage: 150 of 200 gives 0.75. A maximum of 0 gives 0
            // and avoids the division.
            m_fHealthPercent = m_fMaxHealth > 0.0f ? m_fHealth / m_fMaxHealth : 0.0f;
            return true;
        }
        case Tavik_Msg_CutsceneTwinChangeAnimation::kMessageID: {
            Tavik_Msg_CutsceneTwinChangeAnimation change;
            Tavik_Shape_Instance* const part = GetShapeInstance(0);
            // Animation changes apply to the first part alone. Without an animation there, the
            // message is taken and has no effect.
            if (part != nullptr && part->GetAnimation() != nullptr && Tavik_MessageData::Read(*message, change)) {
                part->ChangeAnimation(change.m_uNameHash, static_cast<int>(change.m_iMode), change.m_fTween);
            }
            return true;
        }
        // Claimed here without any action, so it does not go on to the base class.
        case KX_ServerEntity_Cutscene_Actor_SimpleVehicle::kMessagePlayAnimationToPos: return true;
        default: return Tavik_Entity_Renderable::HandleMessage(message);
    }
}

// ---- Hits -------------------------------------------------------------------------------------------------

bool KX_ClientEntity_Cutscene_Actor_SimpleVehicle::LOSTest(const Tavik_LOS_InputData* input,
                                                           Tavik_LOS_OutputData* output) {
    // The mesh belongs to the server actor, which may already be gone: it is looked up for every test.
    const KX_ServerCutscene_Actor_SimpleVehicle* const actor = FindVehicleActor(GetGuid());
    const Tavik_CollisionMesh* const mesh = actor != nullptr ? actor->GetCollisionMesh() : nullptr;
    // The pointers are tested before the mesh is asked, as the test takes both by reference. The
    // mesh is placed at the pose the client currently shows.
    if (mesh == nullptr || input == nullptr || output == nullptr ||
        !mesh->LOSTestPolygons(GetCurrentPosition(), GetCurrentOrientation(), *input, *output)) {
        return false;
    }
    // The hit is credited to this entity and marked as not being the environment, so that the
    // shooter's side can tell what was struck.
    output->m_uEntityGUID = GetGuid();
    output->m_bHitEnvironment = false;
    return true;
}

// Weapon, value and flag play no part: every hit leaves the same effect and decal, turned by the
// shot's direction and the surface normal.
void KX_ClientEntity_Cutscene_Actor_SimpleVehicle::MakeImpactEffect(KX_WEAPON_ID /*weapon*/,
                                                                    const Tavik_Vector_3& hitPosition,
                                                                    const Tavik_LOS_InputData& input,
                                                                    const Tavik_LOS_OutputData& output,
                                                                    uint32_t /*value*/, bool /*flag*/) {
    KX_SpecialFX_System::MakeLocalImpactPFX(kImpactEffect, hitPosition, input.m_xDirection, output.m_xNormal,
                                            kImpactDecal, kImpactFlags);
}

// ---- Drawing ----------------------------------------------------------------------------------------------

void KX_ClientEntity_Cutscene_Actor_SimpleVehicle::Render() {
    for (uint32_t index = 0; index < m_uPartCount; ++index) {
        m_pxParts[index].Render(0);
    }
    // The engine effects are driven from drawing, so a vehicle that is not rendered leaves them at
    // their last place and strength.
    UpdateEngineEffects();
}

void KX_ClientEntity_Cutscene_Actor_SimpleVehicle::UpdateEngineEffects() {
    if (!m_bEngineEffectsCreated) {
        return;
    }
    Tavik_PFX_Entity_Effect* const first = Effect(m_auEngineEffects[0]);
    Tavik_PFX_Entity_Effect* const second = Effect(m_auEngineEffects[1]);
    const float step = Tavik_Timers::s_fGameTime;
    // With no game time passed there is no speed to measure; the effects keep their state and the
    // division by zero is avoided.
    if (step > 0.0f) {
        const Tavik_Vector_3 moved = GetCurrentPosition() - m_xLastPosition;
        const float speed = moved.Length() / step;
        const float speedSquared = speed * speed;
        // Both sides are squares. A move of 0.2 units over a step of 0.02 seconds is a speed of
        // 10, compared as 100. A speed exactly at the limit matches neither branch and changes
        // nothing.
        if (speedSquared < kEngineBoostSpeedSquared) {
            // The flag limits Stop and Start to the moment the limit is crossed, while the first
            // effect's scale is written every time.
            if (m_bEngineEffect2Running) {
                if (second != nullptr) {
                    second->Stop(false);
                }
                m_bEngineEffect2Running = false;
            }
            if (first != nullptr) {
                first->m_fVelocityScale = kEngineIdleIntensity;
            }
        } else if (speedSquared > kEngineBoostSpeedSquared) {
            if (!m_bEngineEffect2Running) {
                if (second != nullptr) {
                    second->Start();
                }
                m_bEngineEffect2Running = true;
            }
            if (first != nullptr) {
                first->m_fVelocityScale = kEngineBoostIntensity;
            }
        }
    }
    for (uint32_t index = 0; index < m_uPartCount; ++index) {
        const Tavik_Shape_Instance& part = m_pxParts[index];
        if (!IsDropshipSkinned(part)) {
            continue;
        }
        // The order matches kEngineEffectMarkers, so each effect follows its own marker.
        Tavik_PFX_Entity_Effect* const effects[2] = {first, second};
        for (uint32_t which = 0; which < 2; ++which) {
            Tavik_Vector_3 position;
            Tavik_Matrix_3x3 orientation;
            // An effect that has ended is skipped, and one whose marker is not found stays where
            // it was.
            if (effects[which] != nullptr &&
                part.GetMarkerLocationFromHash(kEngineEffectMarkers[which], &position, &orientation)) {
                effects[which]->SetPosition(position, orientation, false);
            }
        }
    }
}
