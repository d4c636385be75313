/*
 * Moves the usable object's create record to and from a byte stream, field by field. Both
 * directions test for the full 148 bytes first and must list the fields in the same order, since
 * the stream carries no names or tags.
 */
#include "game/entities/KX_Msg_UsableStaticObject_Create.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

bool KX_Msg_UsableStaticObject_Create::Read(Tavik_DataReader& reader) {
    // The whole layout is checked first, so a short payload leaves every field as it was.
    if (reader.IsInError() || reader.BytesLeft() < kDataSize) {
        reader.SetError();
        return false;
    }
    Tavik_Bounding_Box& box = m_xUseVolume.m_xBox;
    m_xPhysical.Read(reader);
    // The box travels as min/max pairs per axis: six floats fill bytes 68 to 91, the orientation
    // 92 to 107, and the use position starts at 108.
    reader >> m_uUsableFlags >> box.minX >> box.maxX >> box.minY >> box.maxY >> box.minZ >> box.maxZ >>
        m_xUseVolume.m_xOrientation >> m_xUsePosition >> m_xVolumeCentre >> m_fUseYaw >> m_uUseAnim >>
        m_uSwitchOffAnim >> m_uRefusedAnim;
    return !reader.IsInError();
}

bool KX_Msg_UsableStaticObject_Create::Write(Tavik_DataWriter& writer) const {
    if (writer.IsInError() || writer.BytesLeft() < kDataSize) {
        writer.SetError();
        return false;
    }
    const Tavik_Bounding_Box& box = m_xUseVolume.m_xBox;
    m_xPhysical.Write(writer);
    writer << m_uUsableFlags << box.minX << box.maxX << box.minY << box.maxY << box.minZ << box.maxZ
           << m_xUseVolume.m_xOrientation << m_xUsePosition << m_xVolumeCentre << m_fUseYaw << m_uUseAnim
           << m_uSwitchOffAnim << m_uRefusedAnim;
    return !writer.IsInError();
}
