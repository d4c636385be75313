// The launch report of the weapons that lob at a point (the Zovadaz and the mortar): a weapon-hit message
// (0x8049) of their own layout, the launch point and the target, 24 bytes. The server launches only from a
// whole report of finite numbers.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_DataReader;
class Tavik_DataWriter;
struct Tavik_Message;

struct KX_Msg_WeaponLaunch {
    static constexpr uint16_t kMessageID = 0x8049;
    static constexpr uint32_t kDataSize = 24;

    Tavik_Vector_3 m_xLaunchPoint;
    Tavik_Vector_3 m_xTargetPosition;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xLaunchPoint);
        archive(m_xTargetPosition);
    }
    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }
    // A reliable message from the pool with the report written in, or null when the pool is empty.
    static Tavik_Message* CreateMsgAndFillInData(const Tavik_Vector_3& launchPoint, const Tavik_Vector_3& target);
    // The report of a message: false for a short one or one carrying a number that is not finite.
    static bool ReadWhole(const Tavik_Message* message, KX_Msg_WeaponLaunch& launch);
};
