/*
 * Moves a grenade between two states, told apart by whether m_pxStuckAttachment is set. Loose, it
 * is drawn and tested against rays by the base class, and it hums. A stick message makes
 * AttachToEntity hang the grenade's own animation on a bone of the victim's skeleton, and from
 * then on the glow takes its position from that attachment. Update runs KeepAttachment first,
 * because it may let go of the attachment or swap it for the ragdoll's copy, and the tick, the
 * glow and the hum that follow depend on the result.
 */
#include "game/weapons/KX_ClientEntity_StickyGrenade.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_BoneRelativeAnimation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_Ragdoll.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"

namespace {
constexpr uint32_t kNoGuid = 999;
constexpr const char* kCoronaTexture = "\\specialfx\\corona_lensflare.bmp";
constexpr float kCoronaSize = 0.25f;
constexpr const char* kRestAnim = "standard_rest_anim";
// The top two bits of an attachment's flag word: who owns and deletes it.
constexpr uint32_t kAttachmentOwnershipBits = 0xC0000000u;
}  // namespace

KX_ClientEntity_StickyGrenade::KX_ClientEntity_StickyGrenade(const Tavik_Message& message)
    : KX_ClientEntity_Grenade(message, kClassification) {
    // The fuse starts at the loose life of 120 seconds; AttachToEntity later cuts it to 4 at most.
    m_fFuseLeft = kLooseLife;
}

KX_ClientEntity_StickyGrenade::~KX_ClientEntity_StickyGrenade() {
    // The attachment was built on this grenade's own animation, so it goes before the base
    // destructors run.
    DropAttachment();
    Tavik_Corona_System::s_xHandler.DestroyCorona(m_iCorona);
    if (m_iFlightSound != -1) {
        Tavik_Sound_System::DestroySound(m_iFlightSound);
        m_iFlightSound = -1;
    }
}

KX_ClientEntity_StickyGrenade* KX_ClientEntity_StickyGrenade::Create(const Tavik_Message* message) {
    // Made only from a message that reads whole as what it is (a flight's update, or where the grenade
    // sticks): one too short or refused makes nothing.
    const bool stuck = message != nullptr && message->m_usID == KX_Msg_StickyGrenade_Attach::kMessageID;
    const bool whole = stuck ? Tavik_MessageData::ReadsWhole<KX_Msg_StickyGrenade_Attach>(message)
                             : Tavik_MessageData::ReadsWhole<KX_Msg_Projectile_ClientUpdate>(message);
    if (!whole) {
        return nullptr;
    }
    KX_ClientEntity_StickyGrenade* const grenade = new (std::nothrow) KX_ClientEntity_StickyGrenade(*message);
    if (grenade == nullptr) {
        return nullptr;
    }
    if (message->m_usID == kMessageUpdate) {
        grenade->StartFromMessage(*message);
    } else if (message->m_usID == KX_Msg_StickyGrenade_Attach::kMessageID) {
        // Met first stuck (it was thrown before this machine joined): its model, then where it sticks.
        const float now = Tavik_Timers::s_fServerAbsoluteTime;
        // No flight update has given this grenade a model, so it is set here: as a plain shape
        // first and, if the hash names no shape, as a skin with the rest animation. This has to
        // come before HandleMessage, since AttachToEntity gives up when GetAnimation returns null.
        Tavik_Shape_Instance& model = grenade->GetShapeInstance();
        model.SetShape(kStuckModel);
        if (!model.IsShape()) {
            model.SetSkinAndAnimID(kStuckModel, Tavik_GetHashID(kRestAnim), TAVIK_ANIM_LOOPED, now);
        }
        grenade->HandleMessage(message);
        Tavik_Vector_3 position;
        // If the stick was refused there is no attachment to ask, and the grenade is still
        // returned, loose and without a new position.
        if (grenade->GetAttachmentPosition(position)) {
            grenade->ProcessNewPositionAndOrientationData(position, Tavik_Quat(), now);
        }
    }
    return grenade;
}

bool KX_ClientEntity_StickyGrenade::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != KX_Msg_StickyGrenade_Attach::kMessageID) {
        return KX_ClientEntity_Grenade::HandleMessage(message);
    }
    if (message->m_pData != nullptr) {
        AttachToEntity(*message);
    }
    return true;
}

void KX_ClientEntity_StickyGrenade::AttachToEntity(const Tavik_Message& message) {
    KX_Msg_StickyGrenade_Attach stick;
    // The first stick wins: while an attachment is held, a later stick message is dropped before
    // it is read.
    if (m_pxStuckAttachment != nullptr || !Tavik_MessageData::Read(message, stick)) {
        return;
    }
    // The bone comes from outside (a message, or a save through the server): it must be one of the
    // victim's, or nothing sticks.
    KX_ClientEntity_Actor* const victim = KX_ClientEntity_Actor::s_xList.FindObject(stick.m_uGuid);
    KX_Animation_Posable* const skeleton = victim != nullptr ? victim->GetPosableAnimation() : nullptr;
    const Tavik_Hierarchy_Skin* const skin = skeleton != nullptr ? skeleton->GetSkin() : nullptr;
    Tavik_Animation* const own = GetAnimation();
    // Valid bones run from 0 to GetNumBones() - 1: of 50 bones, 49 passes and 50 is refused. The
    // grenade needs an animation of its own too, as that is what gets attached.
    if (skin == nullptr || own == nullptr || stick.m_iBone < 0 || stick.m_iBone >= skin->GetNumBones()) {
        return;
    }
    Tavik_Vector_3 bonePosition;
    Tavik_Matrix_3x3 boneOrientation;
    // When the bone gives no location, the victim's origin stands in for it and the stick still
    // goes ahead.
    if (!skeleton->GetBoneLocation(stick.m_iBone, &bonePosition, &boneOrientation, false)) {
        bonePosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        boneOrientation = Tavik_Matrix_3x3();
    }
    // The hit point goes from world space into the bone's space, so that it can follow the bone.
    // Transposing a rotation inverts it, which gives worldToBone. With nothing rotated, a victim
    // at (10, 0, 5) and its bone at (0, 1.5, 0), the bone is at (10, 1.5, 5) in the world, and a
    // hit at (10.2, 1.5, 5) becomes the offset (0.2, 0, 0).
    const Tavik_Matrix_3x3 body = victim->GetCurrentOrientation();
    const Tavik_Vector_3 boneInWorld = body * bonePosition + victim->GetCurrentPosition();
    const Tavik_Matrix_3x3 boneToWorld = body * boneOrientation;
    const Tavik_Matrix_3x3 worldToBone = boneToWorld.Transposed();
    const Tavik_Vector_3 offset = worldToBone * (stick.m_xPoint - boneInWorld);
    Tavik_Quat rotation;
    // The grenade's present orientation, expressed relative to the bone, so it keeps the angle it
    // has at this moment.
    rotation.FromMatrix(worldToBone * GetCurrentOrientation());

    auto* const attachment = new (std::nothrow) Tavik_AnimationAttachment_BoneRelativeAnimation(own, false, false);
    if (attachment == nullptr) {
        return;
    }
    char name[24];
    // The ID is a hash of the grenade's GUID, which lets KeepAttachment find this grenade's copy
    // among the ragdoll's attachments. The longest name, six letters, eleven characters of number
    // and the terminator, takes 18 of the 24 bytes.
    std::snprintf(name, sizeof(name), "Sticky%d", static_cast<int>(GetGuid()));
    attachment->SetID(static_cast<int>(Tavik_GetHashID(name)));
    if (!attachment->LinkAttachment_BoneRelative(skeleton, offset, rotation, stick.m_iBone, false)) {
        // Not linked, the attachment is still this function's to free. No member has been set yet,
        // so the grenade simply stays loose.
        delete attachment;
        return;
    }
    own->m_uOwnerGUID = GetGuid();
    m_pxStuckAttachment = attachment;
    m_uStuckTo = stick.m_uGuid;
    m_iBone = stick.m_iBone;
    // Once stuck it goes within four seconds, as the server caps it.
    m_fFuseLeft = std::min(m_fFuseLeft, kStuckLife);
}

// An attachment with a parent is taken off through the unlink call; one without is deleted
// directly. m_uStuckTo and m_iBone keep their values, so a caller that means the grenade to be
// loose again resets what it needs.
void KX_ClientEntity_StickyGrenade::DropAttachment() {
    if (m_pxStuckAttachment == nullptr) {
        return;
    }
    if (m_pxStuckAttachment->m_pxParent != nullptr) {
        m_pxStuckAttachment->UnlinkAttachment(true);
    } else {
        delete m_pxStuckAttachment;
    }
    m_pxStuckAttachment = nullptr;
}

void KX_ClientEntity_StickyGrenade::KeepAttachment() {
    if (m_pxStuckAttachment == nullptr || m_pxStuckAttachment->GetAttachedAnimation() == nullptr) {
        return;
    }
    const Tavik_Animation* const parent = m_pxStuckAttachment->m_pxParent;
    if (parent == nullptr) {
        // The victim's skeleton went away: loose again.
        DropAttachment();
        // Back to the value m_uStuckTo starts with. The fuse is not raised again here, so a
        // grenade that comes loose keeps its shortened time.
        m_uStuckTo = kNoGuid;
        return;
    }
    // A dead victim's skeleton hands over to its ragdoll, which carries a copy of every attachment.
    const KX_ClientActor_Human* const human =
        dynamic_cast<const KX_ClientActor_Human*>(KX_ClientEntity_Actor::s_xList.FindObject(parent->m_uOwnerGUID));
    // Nothing changes while the victim lives or has no ragdoll yet. The test runs again on the
    // next update, so the handover waits until the ragdoll is there.
    if (human == nullptr || human->GetHealth() > 0.0f || human->GetRagdollID() < 0) {
        return;
    }
    Tavik_ClientEntity_Ragdoll* const ragdoll = Tavik_ClientEntity_Ragdoll::FindRagdollEntity(human->GetRagdollID());
    Tavik_Animation* const corpse = ragdoll != nullptr ? ragdoll->GetAnimation() : nullptr;
    Tavik_AnimationAttachment* const copy =
        corpse != nullptr ? corpse->GetAttachmentByID(m_pxStuckAttachment->GetID()) : nullptr;
    // The copy is looked up before the drop because its ID is read from the old attachment.
    // Dropping after the assignment would take off the copy instead.
    if (copy != nullptr && copy != m_pxStuckAttachment) {
        DropAttachment();
        // Clears the two ownership bits and leaves the other flags: 0xC0000005 becomes 0x00000005.
        copy->m_uFlags &= ~kAttachmentOwnershipBits;
        m_pxStuckAttachment = copy;
    }
}

bool KX_ClientEntity_StickyGrenade::GetAttachmentPosition(Tavik_Vector_3& position) const {
    if (m_pxStuckAttachment == nullptr || m_pxStuckAttachment->m_pxParent == nullptr) {
        return false;
    }
    Tavik_Vector_3 world;
    Tavik_Matrix_3x3 orientation;
    if (!m_pxStuckAttachment->GetWorldRelativePosition(&world, &orientation)) {
        return false;
    }
    position = world;
    return true;
}

Tavik_Vector_3 KX_ClientEntity_StickyGrenade::GetTrailEffectPosition() const {
    Tavik_Vector_3 position = GetCurrentPosition();
    // Writes only on success, so a loose grenade keeps the entity position read above.
    GetAttachmentPosition(position);
    return position;
}

void KX_ClientEntity_StickyGrenade::Render() {
    if (!IsStuck()) {
        KX_ClientEntity_Grenade::Render();
    }
}

bool KX_ClientEntity_StickyGrenade::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    return !IsStuck() && KX_ClientEntity_Grenade::LOSTest(input, output);
}

void KX_ClientEntity_StickyGrenade::UpdateCorona() {
    // -1 means no corona yet. Colour, size and flags are set once, at creation; later updates only
    // move it and mark it as updated.
    if (m_iCorona == -1) {
        m_iCorona = Tavik_Corona_System::s_xHandler.CreateCorona();
        if (Tavik_Corona* const created = Tavik_Corona_System::s_xHandler.GetCorona(m_iCorona)) {
            created->m_iTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup(kCoronaTexture, 1, nullptr);
            created->m_afColour[0] = 0.4f;
            created->m_afColour[1] = 0.6f;
            created->m_afColour[2] = 1.0f;
            created->m_fSize = kCoronaSize;
            created->m_uFlags &= ~(Tavik_Corona::FLAG_DIRECTIONAL | Tavik_Corona::FLAG_HIDDEN);
        }
    }
    Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(m_iCorona);
    if (corona == nullptr) {
        return;
    }
    // SetPosition recomputes the module list of a corona linked to modules when it moved.
    corona->SetPosition(GetTrailEffectPosition());
    corona->m_uFlags |= Tavik_Corona::FLAG_UPDATED_THIS_FRAME;
}

// The hum is made on the first loose update, moved by the later ones and destroyed once stuck.
// Setting the handle back to -1 lets it start anew if the grenade comes loose.
void KX_ClientEntity_StickyGrenade::UpdateFlightSound() {
    if (IsStuck()) {
        if (m_iFlightSound != -1) {
            Tavik_Sound_System::DestroySound(m_iFlightSound);
            m_iFlightSound = -1;
        }
        return;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    if (m_iFlightSound == -1) {
        m_iFlightSound = Tavik_Sound_System::Create3dSound(kFlightSound, &position, -1.0f, -1.0f);
        if (m_iFlightSound != -1) {
            // The pitch varies slightly around 1, so grenades in flight together do not all hum
            // alike: a random 0.25 gives 0.99, and 0.5 gives 1.0.
            Tavik_Sound_System::SetSoundPitch(m_iFlightSound,
                                              0.98f + 0.04f * Tavik_Random::s_xSharedGenerator.GetUniformFloat());
            Tavik_Sound_System::PlaySound(m_iFlightSound, false);
        }
        return;
    }
    Tavik_Sound_System::SetSoundPosition(m_iFlightSound, position, Tavik_Sound_System::s_b3dSoundEQDefault);
}

void KX_ClientEntity_StickyGrenade::Update() {
    KeepAttachment();
    // Worked out after KeepAttachment, which may just have let go, so that the base update runs
    // with this frame's state.
    m_bTickEnabled = IsStuck();
    KX_ClientEntity_Grenade::Update();
    UpdateCorona();
    UpdateFlightSound();
}
