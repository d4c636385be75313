// The drill probe's messages: the create message (0x8099, 68 bytes) that answers a client's request and
// makes the client half, and the 92-byte update (message 84) with both guns' aims and firing flags.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

struct KX_Msg_DrillProbe_Create : Tavik_Payload<KX_Msg_DrillProbe_Create, 0x8099, 68> {
    static constexpr uint32_t kSlots = 4;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition, m_uPackedOrientation, m_auSkinTextures, m_auSkins, m_auWeaponSkins);
        archive(m_ucOrderedExits, m_ucSurfaced);
        archive.Pad(2);
    }

    Tavik_Vector_3 m_xPosition;             // 0
    uint32_t m_uPackedOrientation = 0;      // 12: the packed quaternion of the emplacements
    uint32_t m_auSkinTextures[kSlots] = {}; // 16: per passenger slot; 0 for no passenger
    uint32_t m_auSkins[kSlots] = {};        // 32
    uint32_t m_auWeaponSkins[kSlots] = {};  // 48
    uint8_t m_ucOrderedExits = 0;           // 64
    uint8_t m_ucSurfaced = 0;               // 65
};

struct KX_Msg_DrillProbe_ClientUpdate : Tavik_Payload<KX_Msg_DrillProbe_ClientUpdate, 84, 92> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPhysical, m_xGun1Aim, m_xGun2Aim, m_ucGun1Firing, m_ucGun2Firing);
        archive.Pad(2);
    }

    static constexpr uint8_t kFieldCount = 15;
    static constexpr uint8_t kOffsetGun1Aim = 64;
    static constexpr uint8_t kOffsetGun2Aim = 76;
    static constexpr uint8_t kOffsetGun1Firing = 88;
    static constexpr uint8_t kOffsetGun2Firing = 89;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;  // 0 to 63
    Tavik_Vector_3 m_xGun1Aim;                              // 64
    Tavik_Vector_3 m_xGun2Aim;                              // 76
    uint8_t m_ucGun1Firing = 0;                             // 88
    uint8_t m_ucGun2Firing = 0;                             // 89

    // The physical object's eleven fields, the two aims and the two firing flags under (id, classification).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
