// The player character's update record (message 0x8043 under classification 0x8000): the actor record
// with the network primary animation in the actor's species byte, the server player's flags, and one
// byte more: the type of the underslung weapon fitted to the rifle, so that every machine shows the same
// attachment. 56 bytes; its fields are stated once below.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/core/Tavik_FieldList.h"

class KX_ServerActor_Player;
class Tavik_DataReader;
class Tavik_DataWriter;
class Tavik_NetMsg;

struct KX_Message_Tolvo_ClientUpdate {
    static constexpr uint16_t kMessageID = 0x8043;
    static constexpr uint16_t kClassification = 0x8000;
    static constexpr uint8_t kDataSize = 56;
    static constexpr uint8_t kFieldCount = 15;
    static constexpr uint8_t kNumAnimWords = 4;
    static constexpr uint8_t kOffsetUnderslung = 52;
    static constexpr uint8_t kNoAnim = 0x99;

    // Flag word bits this record adds to the actor's.
    static constexpr uint16_t FLAG_DESTROY_PENDING = 0x4000;
    static constexpr uint16_t FLAG_IN_COVER = 0x1000;
    static constexpr uint16_t FLAG_UNDERSLUNG_FIRE = 0x0020;

    Tavik_Vector_3 m_xPosition;
    float m_fYaw = 0.0f;
    float m_fPitch = 0.0f;
    float m_fHealth = 0.0f;
    uint32_t m_auAnimFlags[kNumAnimWords] = {};
    uint32_t m_uSkin = 0;
    uint8_t m_ucWeapon = 0;
    uint8_t m_ucCharacterType = 0;
    uint16_t m_usActorValue = 0;
    uint8_t m_ucPrimaryAnim = kNoAnim;
    uint16_t m_usFlags = 0;
    uint8_t m_ucUnderslung = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition);
        archive(m_fYaw);
        archive(m_fPitch);
        archive(m_fHealth);
        archive(m_auAnimFlags);
        archive(m_uSkin);
        archive(m_ucWeapon);
        archive(m_ucCharacterType);
        archive(m_usActorValue);
        archive(m_ucPrimaryAnim);
        archive.Pad(1);
        archive(m_usFlags);
        archive(m_ucUnderslung);
        archive.Pad(3);
    }

    bool Read(Tavik_DataReader& reader) { return Tavik_FieldList::Read(reader, *this); }
    bool Write(Tavik_DataWriter& writer) const { return Tavik_FieldList::Write(writer, *this); }

    // The actor's part from the server player, then the rifle's underslung type and its fire flag; with
    // any weapon but the rifle both stay 0.
    void FillTolvo(const KX_ServerActor_Player& player);

    // The descriptor for (id, classification): the actor record's fields, then the underslung byte.
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
