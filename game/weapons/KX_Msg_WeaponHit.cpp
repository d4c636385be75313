/*
 * Builds and reads the messages for a hitscan hit and for its tracer. A hit is first gathered in a
 * local record whose flags decide which optional words follow, and only then is a message of the
 * matching size created and written. Both builders return null on failure, so the caller must test
 * the result before sending it.
 */
#include "game/weapons/KX_Msg_WeaponHit.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "engine/net/Tavik_Network.h"


Tavik_Message* KX_Msg_WeaponHit::CreateMsgAndFillInData(const KX_Weapon* /*weapon*/, const Tavik_Vector_3& hitPoint,
                                                        const Tavik_Vector_3& normal, uint32_t entityGuid,
                                                        uint32_t attachmentId, uint32_t bone, int16_t material,
                                                        bool tracer, uint32_t weaponId, uint32_t extra) {
    KX_Msg_WeaponHit hit;
    hit.m_xHitPoint = hitPoint;
    // Only the low 8 bits of the weapon and the bone travel: a value of 300 would arrive as 44.
    hit.m_ucWeapon = static_cast<uint8_t>(weaponId);
    hit.m_ucBone = static_cast<uint8_t>(bone);
    hit.m_sMaterial = material;
    Tavik_NetMsg_Data_CompressedNormal::To16Bits(normal, &hit.m_usNormal);
    // The attachment test is nested, so an attachment id passed with entity 0 is dropped.
    if (entityGuid != 0) {
        hit.m_usFlags |= FLAG_ENTITY;
        hit.m_uEntityGUID = entityGuid;
        if (attachmentId != 0) {
            hit.m_usFlags |= FLAG_ATTACHMENT;
            hit.m_uAttachmentID = attachmentId;
        }
    }
    // Zero is a real extra value here and is sent. On extraction it looks the same as an absent
    // word, which also reads as 0.
    if (extra != kNoExtra) {
        hit.m_usFlags |= FLAG_EXTRA;
        hit.m_uExtra = extra;
    }
    if (tracer) {
        // Sets all four top bits, since HasTracer accepts nothing less.
        hit.m_usFlags |= FLAGS_TRACER;
    }
    // The flags must be final before this line because the size follows from them: an entity and
    // an extra word without an attachment give 20 + 4 + 4 = 28 bytes.
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageID, hit.GetDataSize(), 0, nullptr);
    if (message == nullptr) {
        return nullptr;
    }
    if (!Tavik_MessageData::Write(hit, *message)) {
        Tavik_Network::DestroyMessage(message);
        return nullptr;
    }
    return message;
}

bool KX_Msg_WeaponHit::ExtractAdditionalData(const Tavik_Message& message, uint32_t* entityGuid,
                                             uint32_t* attachmentId, uint32_t* extra) {
    KX_Msg_WeaponHit hit;
    const bool whole = Tavik_MessageData::Read(message, hit);
    // The outputs are written even when the read failed, so the return value is what tells a real
    // 0 from a message that was not whole.
    if (entityGuid != nullptr) {
        *entityGuid = hit.m_uEntityGUID;
    }
    if (attachmentId != nullptr) {
        *attachmentId = hit.m_uAttachmentID;
    }
    if (extra != nullptr) {
        *extra = hit.m_uExtra;
    }
    return whole;
}

Tavik_Message* KX_Msg_CreateTracerFire::CreateMsgAndFillInData(const Tavik_Vector_3& endPoint, uint32_t weaponId) {
    // The size is fixed: 12 bytes of end point, 1 of weapon and 3 of padding make 16.
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageID, kDataSize, 0, nullptr);
    if (message == nullptr) {
        return nullptr;
    }
    KX_Msg_CreateTracerFire tracer;
    tracer.m_xEndPoint = endPoint;
    tracer.m_ucWeapon = static_cast<uint8_t>(weaponId);
    if (!Tavik_MessageData::Write(tracer, *message)) {
        // The caller receives only null, so the message has to be given back here or it would be
        // lost.
        Tavik_Network::DestroyMessage(message);
        return nullptr;
    }
    return message;
}
