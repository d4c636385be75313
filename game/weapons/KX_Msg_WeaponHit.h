// The report of one hitscan round (0x8049) from the copy that traced it to the owner's server half, and
// the tracer (0x804B) that a miss or a hit may leave. The hit's data is 20 bytes and one optional word
// for each of the entity, attachment and extra flags; a payload is taken only when all of it is there.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_Weapon;
class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

struct KX_Msg_WeaponHit {
    static constexpr uint16_t kMessageID = 0x8049;
    static constexpr uint32_t kFixedSize = 20;
    static constexpr uint16_t FLAG_ENTITY = 0x0001;
    static constexpr uint16_t FLAG_ATTACHMENT = 0x0002;
    static constexpr uint16_t FLAG_EXTRA = 0x0004;
    static constexpr uint16_t FLAGS_TRACER = 0xF000;
    // The extra word a sender passes when it has none.
    static constexpr uint32_t kNoExtra = 0xFFFFFFFFu;

    Tavik_Vector_3 m_xHitPoint;
    uint8_t m_ucWeapon = 0;
    uint8_t m_ucBone = 0;
    int16_t m_sMaterial = 0;
    uint16_t m_usNormal = 0;
    uint16_t m_usFlags = 0;
    // The optional words, present on the wire only under their flags.
    uint32_t m_uEntityGUID = 0;
    uint32_t m_uAttachmentID = 0;
    uint32_t m_uExtra = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xHitPoint);
        archive(m_ucWeapon);
        archive(m_ucBone);
        archive(m_sMaterial);
        archive(m_usNormal);
        archive(m_usFlags);
        // The optional words follow in this order, each only when the flags just visited announce it.
        if ((m_usFlags & FLAG_ENTITY) != 0) {
            archive(m_uEntityGUID);
        }
        if ((m_usFlags & FLAG_ATTACHMENT) != 0) {
            archive(m_uAttachmentID);
        }
        if ((m_usFlags & FLAG_EXTRA) != 0) {
            archive(m_uExtra);
        }
    }

    bool HasTracer() const { return (m_usFlags & FLAGS_TRACER) == FLAGS_TRACER; }
    // 20 plus 4 for each optional word the flags announce.
    uint32_t GetDataSize() const { return Tavik_FieldList::GetSize(*this); }
    // The fixed part, then the words its flags announce; false (payload at its defaults) when short.
    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }

    // A message from the pool (null when it is empty) with the hit written in. An attachment id counts only
    // with an entity; the extra word is sent unless it is kNoExtra.
    static Tavik_Message* CreateMsgAndFillInData(const KX_Weapon* weapon, const Tavik_Vector_3& hitPoint,
                                                 const Tavik_Vector_3& normal, uint32_t entityGuid,
                                                 uint32_t attachmentId, uint32_t bone, int16_t material, bool tracer,
                                                 uint32_t weaponId, uint32_t extra);
    // The optional words of a message in wire order; absent ones read as 0; any output may be null.
    // False when the message is not whole.
    static bool ExtractAdditionalData(const Tavik_Message& message, uint32_t* entityGuid, uint32_t* attachmentId,
                                      uint32_t* extra);
};

struct KX_Msg_CreateTracerFire {
    static constexpr uint16_t kMessageID = 0x804B;
    static constexpr uint32_t kDataSize = 16;

    Tavik_Vector_3 m_xEndPoint;
    uint8_t m_ucWeapon = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xEndPoint);
        archive(m_ucWeapon);
        archive.Pad(3);
    }
    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }

    static Tavik_Message* CreateMsgAndFillInData(const Tavik_Vector_3& endPoint, uint32_t weaponId);
};
