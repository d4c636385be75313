/*
 * Runs the client side of a drill probe that carries two guns, a second model and a set of
 * passengers. The constructor builds everything paused or inactive from the create message, and
 * the show message sets the models going. Updates give the guns their aims and firing states, and
 * Update turns the guns, carries the effect along and starts the passengers' exits when the
 * probe's animation raises the exit event. Render moves the passengers and switches the collision
 * blocks with visibility. A passenger's paused flag is shared state: it marks a figure that is
 * waiting or done, which Render does not draw.
 */
#include "game/machines/KX_ClientEntity_DrillProbe.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_PassToNamedGun.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ClientEntity_DrillProbe> KX_ClientEntity_DrillProbe::s_xList(2);

namespace {

constexpr uint32_t kProbeSkin = 0x8EB7D2CCu;
constexpr uint32_t kEmergeAnim = 0x97A0C7C6u;
constexpr uint32_t kFinalRetreatAnim = 0xFF55C754u;
constexpr uint32_t kSecondShape = 0xD4C26194u;
constexpr uint32_t kGun1Weapon = 27;
constexpr uint32_t kGun2Weapon = 28;
constexpr uint32_t kGun1Marker = 0x034E1FD9u;
constexpr uint32_t kGun2Marker = 0xAA6749A4u;
constexpr uint16_t kMessageChangeAnim = 8;
constexpr uint16_t kMessageUpdate = 84;
constexpr uint16_t kMessageShow = 28;
constexpr uint16_t kMessageTracerFire = 0x804B;
constexpr uint16_t kDynamicsInactive = 0x400;
constexpr uint32_t kUpdateInvisible = 0x40;
constexpr uint32_t kNoCulling = 0x20000000u;
constexpr int32_t kBodyBox = 19;
constexpr int32_t kAthleticBody = 1;
constexpr float kShakeAmplitude = 0.0125f;
constexpr float kShakeFrequency = 100.0f;
constexpr float kShakeDuration = 2.5f;
constexpr float kShakeRadius = 60.0f;

uint32_t RestAnim() { return Tavik_GetHashID("standard_rest_anim"); }

// An attached model playing the rest animation, hung on the parent at the bone; gone when the link fails.
void AttachModel(Tavik_Animation* parent, uint32_t skin, uint32_t bone) {
    Tavik_Animation* const model = new (std::nothrow) Tavik_Animation(skin);
    if (model == nullptr) {
        return;
    }
    model->StartAnim(RestAnim(), true, false, false);
    model->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
    // After a successful link nothing here keeps the pointer, so the model belongs to the parent
    // from then on.
    if (!parent->LinkAnimation(model, bone, true, 0)) {
        delete model;
    }
}

Tavik_Quat QuatOfDirection(const Tavik_Vector_3& direction) {
    Tavik_Matrix_3x3 orientation;
    Tavik_Maths::OrientationFromDirection(orientation, direction);
    return Tavik_Quat::FromRotationMatrix(orientation);
}

// The spherical step from now toward the target by the fraction t of the angle between them.
Tavik_Quat Slerp(const Tavik_Quat& now, Tavik_Quat target, float t) {
    float cosine = now.Dot(target);
    // A quaternion and its negative are the same rotation, so a negative cosine means the long way
    // round. With a dot product of -0.5 the target is negated and the cosine becomes 0.5.
    if (cosine < 0.0f) {
        cosine = -cosine;
        target = Tavik_Quat(-target.x, -target.y, -target.z, -target.w);
    }
    float weightNow = 1.0f - t;
    float weightTarget = t;
    // Near-equal rotations keep the plain linear weights, because the sine below would be close to
    // zero and the division unreliable. For a cosine of 0.5 and t of 0.5, the angle is 60 degrees
    // and both weights are sin 30 / sin 60, about 0.577.
    if (cosine < 0.999451f) {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        weightNow = std::sin((1.0f - t) * angle) / sine;
        weightTarget = std::sin(t * angle) / sine;
    }
    Tavik_Quat result(weightNow * now.x + weightTarget * target.x, weightNow * now.y + weightTarget * target.y,
                      weightNow * now.z + weightTarget * target.z, weightNow * now.w + weightTarget * target.w);
    // The linear weights give a result slightly shorter than one, so it is scaled back. The test
    // keeps a zero-length result from being divided by its own length.
    if (result.LengthSquared() > 1.0e-15f) {
        result.Normalise();
    }
    return result;
}

}  // namespace

// ---- Guns -----------------------------------------------------------------------------------------------

KX_ClientEntity_DrillProbe::Gun::Gun(uint32_t ownerGuid, uint32_t weaponId, uint32_t marker)
    : m_pxWeapon(KX_Weapon::CreateClientWeapon(weaponId, ownerGuid)), m_uMarker(marker), m_uOwner(ownerGuid) {}

KX_ClientEntity_DrillProbe::Gun::~Gun() { KX_Weapon::DestroyWeapon(m_pxWeapon); }

void KX_ClientEntity_DrillProbe::Gun::SetTargetAim(const Tavik_Vector_3& aim) {
    m_xTargetAim = aim;
    // The first aim is taken over at once, so a new gun does not swing in from its initial
    // direction. Later aims move the target alone, and Update turns toward it.
    if (m_bFirstUpdate) {
        m_xAim = aim;
        m_bFirstUpdate = false;
    }
}

void KX_ClientEntity_DrillProbe::Gun::Update() {
    const Tavik_Quat turned =
        Slerp(QuatOfDirection(m_xAim), QuatOfDirection(m_xTargetAim), kGunTurnRate * Tavik_Timers::s_fGameTime);
    // The new direction is stored further down, so a return before that point leaves the current
    // aim unchanged.
    KX_ClientEntity_DrillProbe* const probe = s_xList.FindObject(m_uOwner);
    if (probe == nullptr) {
        return;
    }
    Tavik_Vector_3 marker;
    Tavik_Animation* const animation = probe->GetAnimation();
    if (!probe->GetShapeInstance().GetMarkerLocationFromHash(m_uMarker, &marker, nullptr) || animation == nullptr) {
        return;
    }
    // The constructor gave the attachment its marker hash as ID, which is what lets the gun find
    // its own model here.
    Tavik_AnimationAttachment* const attachment = animation->GetAttachmentByID(static_cast<int>(m_uMarker));
    if (attachment == nullptr) {
        return;
    }
    attachment->SetWorldRelativeOrientation(turned);
    const Tavik_Matrix_3x3 orientation = turned.ToMatrix();
    // The third column of the turned orientation becomes the current aim, so the next update
    // starts from where the gun now points. Since each step covers a fraction of the angle left,
    // the turn slows as it closes in.
    m_xAim = Tavik_Vector_3(orientation.m[0][2], orientation.m[1][2], orientation.m[2][2]);
    // The weapon gets the same orientation as the visible gun model and the marker's position, so
    // shots and model agree.
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->SetPositionAndOrientation(marker, orientation);
        m_pxWeapon->Update();
    }
}

// ---- Life -----------------------------------------------------------------------------------------------

KX_ClientEntity_DrillProbe::KX_ClientEntity_DrillProbe(const KX_Msg_DrillProbe_Create& create, float time)
    : m_xGun1(GetGuid(), kGun1Weapon, kGun1Marker), m_xGun2(GetGuid(), kGun2Weapon, kGun2Marker) {
    m_pxSecondModel = new (std::nothrow) Tavik_Animation(kSecondSkin);
    m_bOrderedExits = create.m_ucOrderedExits != 0;
    m_usClassification = kClassification;
    InitialiseHealth(100.0f);
    // The emerge animation is set up and then paused below. It waits there until the show message
    // releases it.
    m_xShapeInstance.SetSkinAndAnimID(kProbeSkin, kEmergeAnim, 0, 0.0f);
    if (Tavik_Animation* const model = GetAnimation()) {
        model->SetPaused(true, 0);
    }
    if (m_pxSecondModel != nullptr) {
        // A probe that has already surfaced gets its second model played to position 1.0 of the
        // end animation. Otherwise the start animation is held paused until the show message.
        if (create.m_ucSurfaced == 1) {
            m_pxSecondModel->PlayAnimToPos(kSecondEndAnim, 1.0f, 1.0f, 0, 0.0f);
        } else {
            m_pxSecondModel->StartAnim(kSecondStartAnim, false, false, false);
            m_pxSecondModel->SetPaused(true, 0);
        }
        m_pxSecondModel->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
    }
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        MakePassenger(slot, create);
    }
    if (Tavik_Animation* const model = GetAnimation()) {
        const uint32_t markers[2] = {kGun1Marker, kGun2Marker};
        for (const uint32_t marker : markers) {
            Tavik_Animation* const gun = new (std::nothrow) Tavik_Animation(kGunSkin);
            if (gun == nullptr) {
                continue;
            }
            gun->StartAnim(RestAnim(), true, false, false);
            auto* const attachment = new (std::nothrow) Tavik_AnimationAttachment_Animation(gun, true);
            // Without an attachment nothing else refers to the gun model, so it is freed here and
            // the other marker still gets its turn.
            if (attachment == nullptr) {
                delete gun;
                continue;
            }
            // The marker hash doubles as the attachment's ID. If the two differed, Gun::Update
            // would find no attachment and stop before it turned the gun or updated its weapon.
            attachment->SetID(static_cast<int>(marker));
            // A failed link deletes the attachment but leaves the gun model to us.
            if (!attachment->LinkAttachment(model, marker, true)) {
                delete gun;
            }
        }
    }
    // The packed orientation is unpacked twice: as a matrix for the collision blocks and as a
    // quaternion for the base class.
    const Tavik_Matrix_3x3 orientation = KX_EmplacementOrientation::UnpackOrientation(create.m_uPackedOrientation);
    ProcessNewPositionAndOrientationData(create.m_xPosition, KX_EmplacementOrientation::UnpackQuaternion(create.m_uPackedOrientation),
                                         time);
    // A console that runs the server has the server half's collisions; only a pure client needs its own.
    if (Tavik_Network::s_pfnProject_ServerMessageHandler == nullptr) {
        const Tavik_Shape* const shape = Tavik_Shape_System::s_xHandler.GetDataByHash(kSecondShape);
        // A missing shape, or one without bounds, means no block for the second model. The body
        // block below does not depend on it.
        if (const Tavik_Collision_Object* const collision = shape != nullptr ? shape->GetBounds() : nullptr) {
            Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxSecondCollision, TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
            if (m_pxSecondCollision != nullptr) {
                m_pxSecondCollision->SetCollisionObject(collision);
                // Both blocks start inactive, and Render activates them when their part is to be
                // shown.
                m_pxSecondCollision->AddFlags(kDynamicsInactive);
                m_pxSecondCollision->SetUsePerPolyCollision(true);
                m_pxSecondCollision->SetPosition(create.m_xPosition);
                m_pxSecondCollision->SetOrientation(orientation);
            }
        }
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxBodyCollision, TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
        if (m_pxBodyCollision != nullptr) {
            m_pxBodyCollision->SetCollisionObject(KX_BoundingBox_System::GetDynamicBoundingBox(kBodyBox, 0, 999));
            m_pxBodyCollision->AddFlags(kDynamicsInactive);
            m_pxBodyCollision->SetPosition(create.m_xPosition);
            m_pxBodyCollision->SetOrientation(orientation);
        }
    }
    AddToUpdateableList();
    // The guns look up their owner in this list by GUID, so without this entry their updates
    // return early.
    s_xList.AddToList(this);
}

// The guns are members, so their weapons are destroyed after this body has run, when the probe has
// already left its list.
KX_ClientEntity_DrillProbe::~KX_ClientEntity_DrillProbe() {
    delete m_pxSecondModel;
    for (Tavik_Animation*& passenger : m_apxPassengers) {
        delete passenger;
        passenger = nullptr;
    }
    // The collision blocks stay null on a console that runs the server, and also when allocation
    // fails.
    if (m_pxSecondCollision != nullptr) {
        Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxSecondCollision);
    }
    if (m_pxBodyCollision != nullptr) {
        Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxBodyCollision);
    }
    RemoveFromUpdateableList();
    s_xList.Remove(this);
}

void KX_ClientEntity_DrillProbe::MakePassenger(uint32_t slot, const KX_Msg_DrillProbe_Create& create) {
    const uint32_t skin = create.m_auSkins[slot];
    // A skin of zero means that nobody sits in this slot, and the slot is left untouched.
    if (skin == 0) {
        return;
    }
    Tavik_Animation* const passenger = new (std::nothrow) Tavik_Animation(skin);
    if (passenger == nullptr) {
        return;
    }
    passenger->SetSkinTexture(Tavik_Texture_Management::GetIndexFromHashID(create.m_auSkinTextures[slot]));
    // The pause marks the figure as still aboard: StartPassengerExits picks paused figures, and
    // Render skips them.
    passenger->SetPaused(true, 0);
    AttachModel(passenger, create.m_auWeaponSkins[slot], Tavik_GetHashID("hand_right"));
    AttachModel(passenger, skin == kSergeantSkin ? kSergeantAccessorySkin : kAccessorySkin, kAccessoryBone);
    m_apxPassengers[slot] = passenger;
}

// True for the athletic exit or any entry of the table, which are the animations
// StartPassengerExits can choose.
bool KX_ClientEntity_DrillProbe::IsPassengerExitAnim(uint32_t hash) {
    if (hash == kAthleticExit) {
        return true;
    }
    for (const uint32_t exit : kExitAnims) {
        if (exit == hash) {
            return true;
        }
    }
    return false;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ClientEntity_DrillProbe::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageChangeAnim: {
            KX_ClientEntity_PhysicalObject::HandleMessage(message);
            Tavik_Msg_ChangeAnimation change;
            // The base has already changed the probe's own animation. The second model follows on
            // the final retreat alone, and the hash test keeps a repeated message from restarting
            // its end animation.
            if (Tavik_MessageData::Read(*message, change) && change.m_uAnimationHash == kFinalRetreatAnim &&
                m_pxSecondModel != nullptr && m_pxSecondModel->GetPrimaryAnimHashID() != kSecondEndAnim) {
                m_pxSecondModel->StartAnim(kSecondEndAnim, false, false, false);
            }
            return true;
        }
        case kMessageUpdate: {
            KX_Msg_DrillProbe_ClientUpdate update;
            // The physical part alone is the base's to apply; a short update is no update of the guns.
            const bool whole = Tavik_MessageData::Read(*message, update);
            KX_ClientEntity_PhysicalObject::HandleMessage(message);
            // A short update leaves the guns as they were. It is reported as handled only when it
            // carries this class's classification.
            if (!whole) {
                return message->m_usClassification == kClassification;
            }
            // A clear flag shows the probe again. A set flag changes nothing at this point.
            if ((update.m_xPhysical.m_uPhysicalObjectFlags & kUpdateInvisible) == 0) {
                SetInvisibleFlag(false);
            }
            // The gun fields are used only when the message is marked as this class's own,
            // although the base has seen it by now.
            if (message->m_usClassification != kClassification) {
                return false;
            }
            // These are targets, not current aims: the guns turn toward them over the following
            // updates.
            m_xGun1.SetTargetAim(update.m_xGun1Aim);
            m_xGun2.SetTargetAim(update.m_xGun2Aim);
            if (KX_Weapon* const weapon = m_xGun1.GetWeapon()) {
                weapon->SetRequestedState(update.m_ucGun1Firing != 0 ? 1 : 0);
            }
            if (KX_Weapon* const weapon = m_xGun2.GetWeapon()) {
                weapon->SetRequestedState(update.m_ucGun2Firing != 0 ? 1 : 0);
            }
            return true;
        }
        case kMessageShow: {
            KX_ClientEntity_PhysicalObject::HandleMessage(message);
            // Releases the two models that the constructor left paused, so both begin to move on
            // the same message.
            if (Tavik_Animation* const model = GetAnimation()) {
                model->SetPaused(false, 0);
            }
            if (m_pxSecondModel != nullptr) {
                m_pxSecondModel->SetPaused(false, 0);
            }
            const Tavik_Vector_3 position = GetCurrentPosition();
            // The effect starts at the probe's own position. Update then keeps it at the second
            // model's marker, using the handle stored here.
            m_uEffect = Tavik_PFX_Entity_Effect::Create(position, GetCurrentOrientation(), kEffectTemplate, nullptr, 15);
            // Each player in the list with a camera gets the shake, with the probe's position and
            // a radius passed along. A player without a camera is passed over.
            for (Tavik_Hashed_List_It<KX_ClientActor_Player> it(KX_ClientActor_Player::s_xList, false); !it.Done();
                 it.Next(false)) {
                if (KX_GameCamera* const camera = it.GetCurrent()->GetCamera()) {
                    camera->StartShake(kShakeAmplitude, kShakeFrequency, kShakeDuration, position, kShakeRadius);
                }
            }
            return true;
        }
        case kMessageTracerFire: {
            return KX_PassToNamedGun(*message, kGun1Weapon, m_xGun1.GetWeapon(), kGun2Weapon, m_xGun2.GetWeapon());
        }
        // The constructor has already used the create message, so it is acknowledged here and
        // changes nothing.
        case KX_Msg_DrillProbe_Create::kMessageID:
            return true;
        default:
            return KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }
}

// ---- Frame ----------------------------------------------------------------------------------------------

void KX_ClientEntity_DrillProbe::StartPassengerExits() {
    // The marks last for one call, so each exit event starts with all five exits free.
    bool used[5] = {};
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        Tavik_Animation* const passenger = m_apxPassengers[slot];
        // A figure already on its way out is not paused, so a further exit event does not start it
        // over. An empty slot or a figure without a skin is skipped too.
        if (passenger == nullptr || !passenger->GetPaused(0) || passenger->GetSkin() == nullptr) {
            continue;
        }
        const uint32_t skin = passenger->GetSkin()->m_uNameHash;
        uint32_t exit = 0;
        // Athletic bodies share one exit of their own and take no entry from the table, whichever
        // order is in force.
        if (KX_ClientEntity_Actor::GetBodyType(skin) == kAthleticBody) {
            exit = kAthleticExit;
        } else if (m_bOrderedExits) {
            exit = kExitAnims[slot];
        } else {
            // At most four of the five entries are ever taken, so the draw always ends.
            uint32_t index = 0;
            do {
                // A step value of 12 gives index 2. If 2 is already taken in this call, another
                // value is drawn, so no two figures leave by the same table entry.
                index = Tavik_Random::s_xSharedGenerator.Step() % 5;
            } while (used[index]);
            used[index] = true;
            exit = kExitAnims[index];
        }
        passenger->StartAnim(exit, false, false, false);
        // Releasing the pause is what makes Render move the figure from now on.
        passenger->SetPaused(false, 0);
    }
}

void KX_ClientEntity_DrillProbe::Update() {
    // This goes straight to Tavik_Entity's update and does not call that of
    // KX_ClientEntity_PhysicalObject.
    Tavik_Entity::Update();
    m_xGun1.Update();
    m_xGun2.Update();
    if (m_uEffect != 0 && m_pxSecondModel != nullptr) {
        Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(m_uEffect);
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        // The effect can end before the probe does. Clearing the handle then spares later updates
        // the lookup.
        if (effect == nullptr) {
            m_uEffect = 0;
        } else if (m_pxSecondModel->GetMarkerLocationFromHash(kEffectMarker, &position, &orientation, false)) {
            // The marker comes in the second model's own space, so it is turned by the probe's
            // orientation and then moved by its position. The matrix order matters: the marker's
            // rotation applies first and the probe's second.
            const Tavik_Matrix_3x3 probe = GetCurrentOrientation();
            effect->SetPosition(probe * position + GetCurrentPosition(), probe * orientation, false);
        }
    }
    const Tavik_Animation* const model = GetAnimation();
    // The exit moment is read from the animation's event flags, so it follows the probe's
    // animation and not a message or a timer.
    if (model != nullptr && (model->GetFlagsForLastFrame(0) & kExitEvent) != 0) {
        StartPassengerExits();
    }
}

void KX_ClientEntity_DrillProbe::Render() {
    Tavik_ClientEntity_PhysicalObject::Render();
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
    const bool visible = GetInvisibleFlags() == 0;
    if (m_pxSecondModel != nullptr) {
        // While its end animation is the current one, the second model is drawn and stays solid
        // even when the probe itself is hidden.
        if (visible || m_pxSecondModel->GetPrimaryAnimHashID() == kSecondEndAnim) {
            if (m_pxSecondCollision != nullptr) {
                m_pxSecondCollision->ClearFlags(kDynamicsInactive);
            }
            m_pxSecondModel->Update(position, orientation, -1.0f, kNoCulling);
        } else if (m_pxSecondCollision != nullptr) {
            m_pxSecondCollision->AddFlags(kDynamicsInactive);
        }
    }
    // A hidden probe stops here, so its guns are not rendered, its passengers do not advance and
    // its body block does not collide.
    if (!visible) {
        if (m_pxBodyCollision != nullptr) {
            m_pxBodyCollision->AddFlags(kDynamicsInactive);
        }
        return;
    }
    if (m_pxBodyCollision != nullptr) {
        m_pxBodyCollision->ClearFlags(kDynamicsInactive);
    }
    if (m_xGun1.GetWeapon() != nullptr) {
        m_xGun1.GetWeapon()->Render();
    }
    if (m_xGun2.GetWeapon() != nullptr) {
        m_xGun2.GetWeapon()->Render();
    }
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        Tavik_Animation* const passenger = m_apxPassengers[slot];
        if (passenger == nullptr) {
            continue;
        }
        const Tavik_AnimationStatus* const status = passenger->GetPrimaryStatus();
        // A figure without a status counts as ended, which also keeps the null status from being
        // used further down.
        const bool ended = status == nullptr || status->HasFinished();
        if (passenger->GetPaused(0) || ended) {
            if (ended) {
                // Out of the probe: the figure is rewound and hidden while the real NPC takes its place.
                passenger->StartAnim(passenger->GetPrimaryAnimHashID(), false, false, false);
                // Paused again after the rewind, the figure is skipped by later renders.
                passenger->SetPaused(true, 0);
            }
            continue;
        }
        Tavik_Vector_3 offset;
        Tavik_Quat rotation;
        // Without a movement offset the figure is not updated in this frame, and its stored
        // position and rotation keep their last values.
        if (!status->GetMovementOffset(passenger->GetSkin(), &offset, &rotation)) {
            continue;
        }
        // The offset is relative to the probe. With no rotation, an offset of (1, 0, 2) and a
        // probe at (10, 0, 5) put the figure at (11, 0, 7).
        const Tavik_Vector_3 worldPosition = orientation * offset + position;
        const Tavik_Matrix_3x3 worldOrientation = orientation * rotation.ToMatrix();
        passenger->Update(worldPosition, worldOrientation, -1.0f, 0);
        // Paused and finished figures do not get this far, so after an exit the slot still holds
        // the last place the figure was drawn.
        m_axPassengerPositions[slot] = worldPosition;
        m_axPassengerRotations[slot] = Tavik_Quat::FromRotationMatrix(worldOrientation);
    }
}

bool KX_ClientEntity_DrillProbe::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    // A line test that names this probe as the one to ignore misses all its parts, the second
    // model and passengers included.
    if (input == nullptr || output == nullptr || input->m_uIgnoreGUID == GetGuid()) {
        return false;
    }
    // The results are joined without short-circuit, so a hit on one part does not stop the tests
    // of the others, which share the same output.
    bool hit = Tavik_ClientEntity_PhysicalObject::LOSTest(input, output);
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
    // While paused, as before the show message, the second model does not take part in the test.
    if (m_pxSecondModel != nullptr && !m_pxSecondModel->GetPaused(0)) {
        hit |= m_pxSecondModel->LOSTest(position, orientation, input, output);
    }
    // Passengers of a hidden probe cannot be hit, whereas the second model above is tested
    // whatever the visibility.
    if (GetInvisibleFlags() == 0) {
        for (const Tavik_Animation* const passenger : m_apxPassengers) {
            if (passenger != nullptr) {
                hit |= passenger->LOSTest(position, orientation, input, output);
            }
        }
    }
    // The second model and the passengers are bare animations and not entities, so a hit on any
    // part is credited to the probe's GUID and marked as no hit on the environment.
    if (hit) {
        output->m_uEntityGUID = GetGuid();
        output->m_bHitEnvironment = false;
    }
    return hit;
}
