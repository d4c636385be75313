/*
 * Reads and writes the fixed-layout payloads of physical object messages. Each Read goes through
 * ReadWhole, which changes the payload only after every field has been read. Each Write must emit
 * the same fields in the same order, since the bytes carry no field names.
 */
#include "engine/entities/Tavik_Msg_PhysicalObject.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

namespace {

// A short payload leaves the fields as they were: the reads go into a copy that is kept only whole.
template <class Payload, class ReadFields>
bool ReadWhole(Payload& payload, Tavik_DataReader& reader, ReadFields readFields) {
    // Only a shortage is refused: 20 bytes left for the 24-byte animation payload fails before any
    // field is read, while extra bytes stay in the reader.
    if (reader.IsInError() || reader.BytesLeft() < Payload::kDataSize) {
        reader.SetError();
        return false;
    }
    Payload copy = payload;
    // The callback must read into the copy it is given; reading into the payload itself would
    // defeat the rollback.
    readFields(copy);
    if (reader.IsInError()) {
        return false;
    }
    payload = copy;
    return true;
}

}  // namespace

bool Tavik_Msg_ChangeAnimation::Read(Tavik_DataReader& reader) {
    return ReadWhole(*this, reader, [&](Tavik_Msg_ChangeAnimation& out) {
        // Six 4-byte fields make up the 24 bytes declared for this payload, so adding one means
        // changing that size too.
        reader >> out.m_uAnimationHash >> out.m_uSecondWord >> out.m_iAnimationFlags >> out.m_fBlendTime >>
            out.m_fStartPosition >> out.m_fEndPosition;
    });
}

bool Tavik_Msg_ChangeAnimation::Write(Tavik_DataWriter& writer) const {
    writer << m_uAnimationHash << m_uSecondWord << m_iAnimationFlags << m_fBlendTime << m_fStartPosition
           << m_fEndPosition;
    return !writer.IsInError();
}

bool Tavik_Msg_HideForCutscene::Read(Tavik_DataReader& reader) {
    return ReadWhole(*this, reader, [&](Tavik_Msg_HideForCutscene& out) { reader >> out.m_bHidden; });
}

// Written as exactly 1 or 0, one byte, to match the declared size.
bool Tavik_Msg_HideForCutscene::Write(Tavik_DataWriter& writer) const { return writer.WriteU8(m_bHidden ? 1 : 0); }

bool Tavik_Msg_LinkToParent::Read(Tavik_DataReader& reader) {
    return ReadWhole(*this, reader, [&](Tavik_Msg_LinkToParent& out) { reader >> out.m_uParentGuid >> out.m_uBoneHash; });
}

bool Tavik_Msg_LinkToParent::Write(Tavik_DataWriter& writer) const {
    writer << m_uParentGuid << m_uBoneHash;
    return !writer.IsInError();
}

bool Tavik_Msg_LinkToParentBoneRelative::Read(Tavik_DataReader& reader) {
    return ReadWhole(*this, reader, [&](Tavik_Msg_LinkToParentBoneRelative& out) {
        // Two words, a three-float offset and a four-float rotation: 4 + 4 + 12 + 16 = 36 bytes.
        reader >> out.m_uParentGuid >> out.m_uBone >> out.m_xOffset >> out.m_xRotation;
    });
}

bool Tavik_Msg_LinkToParentBoneRelative::Write(Tavik_DataWriter& writer) const {
    writer << m_uParentGuid << m_uBone << m_xOffset << m_xRotation;
    return !writer.IsInError();
}

bool Tavik_Msg_LinkToParentSticky::Read(Tavik_DataReader& reader) {
    return ReadWhole(*this, reader, [&](Tavik_Msg_LinkToParentSticky& out) {
        // Three words and a three-float offset: 12 + 12 = 24 bytes.
        reader >> out.m_uParentGuid >> out.m_uBoneHash >> out.m_uStickyValue >> out.m_xOffset;
    });
}

bool Tavik_Msg_LinkToParentSticky::Write(Tavik_DataWriter& writer) const {
    writer << m_uParentGuid << m_uBoneHash << m_uStickyValue << m_xOffset;
    return !writer.IsInError();
}
