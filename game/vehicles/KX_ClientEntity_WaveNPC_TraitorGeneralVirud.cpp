/*
 * Hangs armour plates on the dropship's model at construction and takes them off one at a time
 * when a plate message arrives. The model's attachments are the only record of which plates
 * remain: the constructor adds them, and HasPlate and KnockPlateOff look them up by attachment ID,
 * with no separate count to keep in step. A plate that is thrown is replaced by a debris entity
 * before its attachment is deleted.
 */
#include "game/vehicles/KX_ClientEntity_WaveNPC_TraitorGeneralVirud.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Random.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/core/KX_Connection.h"
#include "game/entities/KX_ClientEntity_Ephemeron.h"
#include "game/vehicles/KX_AttachedModel.h"
#include "game/vehicles/KX_Msg_WaveNPC_ArmourPlateOff.h"

namespace {

using General = KX_ClientEntity_WaveNPC_TraitorGeneralVirud;

// A direction drawn evenly from the ball (three draws a try), away from its centre, made unit length.
Tavik_Vector_3 PlateThrowDirection() {
    Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
    Tavik_Vector_3 direction;
    float lengthSquared = 0.0f;
    // Points outside the unit ball are redrawn so that the cube's corners do not favour the
    // diagonals, and points near the centre so that Normalise has a usable length. (0.9, 0.9, 0.9)
    // gives 2.43 and is redrawn; (0.5, 0.5, 0) gives 0.5 and is kept.
    do {
        direction.x = 2.0f * random.GetUniformFloat() - 1.0f;
        direction.y = 2.0f * random.GetUniformFloat() - 1.0f;
        direction.z = 2.0f * random.GetUniformFloat() - 1.0f;
        lengthSquared = direction.LengthSquared();
    } while (lengthSquared < 0.01f || lengthSquared > 1.0f);
    direction.Normalise();
    return direction;
}

}  // namespace

KX_ClientEntity_WaveNPC_TraitorGeneralVirud::KX_ClientEntity_WaveNPC_TraitorGeneralVirud(
    const KX_Msg_WaveNPC_ClientUpdateStandard& update)
    : KX_ClientEntity_WaveNPC_AttackVirud(update) {
    for (uint32_t plate = 0; plate < kPlateCount; ++plate) {
        KX_AttachedModel::MakeAndHang(GetAnimation(), auTRAITOR_GENERAL_VIRUD_ARMOUR_SKINS[plate], kRestAnim, true,
                                      auTRAITOR_GENERAL_VIRUD_ARMOUR_MARKERS[plate],
                                      auTRAITOR_GENERAL_VIRUD_ARMOUR_ATTACH_IDS[plate]);
    }
}

bool KX_ClientEntity_WaveNPC_TraitorGeneralVirud::HasPlate(uint32_t index) const {
    // The range test comes first so that an index of 3 or more never reads past the ID table.
    return index < kPlateCount &&
           KX_AttachedModel::Find(GetAnimation(), auTRAITOR_GENERAL_VIRUD_ARMOUR_ATTACH_IDS[index]) != nullptr;
}

bool KX_ClientEntity_WaveNPC_TraitorGeneralVirud::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != KX_Msg_WaveNPC_ArmourPlateOff::kMessageID) {
        return KX_ClientEntity_WaveNPC_AttackVirud::HandleMessage(message);
    }
    KX_Msg_WaveNPC_ArmourPlateOff plate;
    // The message counts as handled whether or not it could be read; the base class does not see
    // it.
    if (Tavik_MessageData::Read(*message, plate)) {
        KnockPlateOff(plate);
    }
    return true;
}

void KX_ClientEntity_WaveNPC_TraitorGeneralVirud::KnockPlateOff(const KX_Msg_WaveNPC_ArmourPlateOff& plate) {
    Tavik_Animation* const model = GetAnimation();
    // Only the plates come off: an ID that names none of them (another of the model's attachments
    // included) does nothing.
    Tavik_AnimationAttachment* attachment = nullptr;
    // With ID 0 and the first plate gone, entry 0 finds nothing and entry 1 is tried. With entry
    // 1's own ID, entry 0 is passed over and the search ends at entry 1, found or not.
    for (uint32_t id : auTRAITOR_GENERAL_VIRUD_ARMOUR_ATTACH_IDS) {
        if (plate.m_uAttachmentID == 0 || plate.m_uAttachmentID == id) {
            attachment = KX_AttachedModel::Find(model, id);
        }
        // 0 takes the first plate still on; an ID takes its own plate or nothing.
        if (attachment != nullptr || plate.m_uAttachmentID == id) {
            break;
        }
    }
    // A repeated message for a plate already off ends here.
    if (attachment == nullptr) {
        return;
    }
    KX_Connection::Log(2, u"Wave NPC %d loses an armour plate", static_cast<int>(GetGuid()));

    Tavik_Vector_3 markerPosition;
    Tavik_Matrix_3x3 markerOrientation;
    // If the marker cannot be located the plate still comes off, only without debris or burst.
    if (plate.m_uThrow != 0 &&
        model->GetMarkerLocation(attachment->m_iMarker, &markerPosition, &markerOrientation, false)) {
        const Tavik_Matrix_3x3 body = GetCurrentOrientation();
        const Tavik_Vector_3 position = body * markerPosition + GetCurrentPosition();
        const Tavik_Matrix_3x3 orientation = body * markerOrientation;
        // The plate leaves along its marker's own facing (not turned by the hull), jittered, at the
        // dropship's speed.
        Tavik_Vector_3 velocity = PlateThrowDirection() * 0.5f + markerOrientation.GetColumn(2);
        // Normalising before the dropship's velocity is added fixes the throw at speed 1 relative
        // to the hull. The jitter has length 0.5 against the marker's unit axis, so the sum cannot
        // vanish.
        velocity.Normalise();
        Tavik_Vector_3 carried;
        GetCurrentVelocity(carried);
        velocity += carried;
        const Tavik_Animation* const plateModel = attachment->GetAttachedAnimation();
        const Tavik_Hierarchy_Skin* const skin = plateModel != nullptr ? plateModel->GetSkin() : nullptr;
        KX_ClientEntity_Ephemeron::Create(skin != nullptr ? skin->m_uNameHash : 0u, orientation, position, velocity,
                                          false, kPlateLifetime, kPlateSpin, KX_ClientEntity_Ephemeron::kDefaultBounce);
        Tavik_PFX_Entity_Effect::Create(position, orientation, kPlateBurstEffect, nullptr, kPlateBurstParameter);
    }
    // Unlinking deletes the attachment but leaves the model it carried to us.
    Tavik_Animation* const plateModel = attachment->GetAttachedAnimation();
    // The carried model is fetched above because the attachment cannot be read after this call.
    attachment->UnlinkAttachment(true);
    delete plateModel;
}
