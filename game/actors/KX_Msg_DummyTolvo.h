// The messages of the hologram decoy double: its create message (the actor create message lengthened
// to 56 bytes with the owner and the decoy mode) and the decoy mode message, which the double and its
// owner's player actor both receive. Sender, receivers and tests share these layouts.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Vector_3.h"

// Decoy modes: 0 the double is the owner's body left behind (the owner is the hologram), 1 the double is
// the hologram (the owner has returned to his body), 2 no decoy.
enum KX_DECOY_MODE : uint32_t {
    DECOY_MODE_BODY = 0,
    DECOY_MODE_HOLOGRAM = 1,
    DECOY_MODE_NONE = 2,
};

// Message 0x8044 for character type 29. Bytes 32 to 47 are not used: the double's server half leaves
// them zero and nobody reads them.
struct KX_Msg_DummyTolvo_Create : Tavik_Payload<KX_Msg_DummyTolvo_Create, 0x8044, 56> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPosition, m_fYaw, m_fHealth, m_uSkin, m_iCharacterType, m_uSkinTextureHash);
        archive.Pad(kUnusedBytes);
        archive(m_uOwnerGUID, m_uDecoyMode);
    }

    static constexpr int32_t kCharacterType = 29;
    static constexpr uint32_t kUnusedBytes = 16;

    Tavik_Vector_3 m_xPosition;
    float m_fYaw = 0.0f;
    float m_fHealth = 0.0f;
    uint32_t m_uSkin = 0;
    int32_t m_iCharacterType = kCharacterType;
    uint32_t m_uSkinTextureHash = 0;
    uint32_t m_uOwnerGUID = 999;
    uint32_t m_uDecoyMode = DECOY_MODE_NONE;
};

// Message 0x808F: the decoy mode, and the place and heading that go with it (words 1 and 8 carry
// nothing). Only the mode word is needed: a record that holds it is read, its place and yaw when they are
// there too; a record without it is no mode at all. Written whole.
struct KX_Msg_DummyTolvo_Mode : Tavik_Payload<KX_Msg_DummyTolvo_Mode, 0x808F, 36> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uMode);
        // Word 1, the place, the pitch, the yaw, the roll and word 8; only the place and the yaw are used.
        archive.Optional([this](auto& place) {
            place.Pad(4);
            place(m_xPosition);
            place.Pad(4);
            place(m_fYaw);
            place.Pad(8);
        });
    }

    uint32_t m_uMode = DECOY_MODE_NONE;
    Tavik_Vector_3 m_xPosition;
    float m_fYaw = 0.0f;
};
