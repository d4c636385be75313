// What a light with a body tells its clients (message 84, 120 bytes): the 64-byte physical-object
// record, then the photon's range, colour, brightness and box, the corona's size and texture, the four
// light flags in one byte, and one byte that only the advanced light fills (its active bit).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

class Tavik_NetMsg;
class Tavik_ServerEntity_DestructibleLight;

struct Tavik_Message_DestructibleLight_ClientUpdate : Tavik_FieldRecord<Tavik_Message_DestructibleLight_ClientUpdate> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xPhysical, m_fRange, m_afColour, m_fBrightness, m_xPhotonBox, m_fCoronaSize, m_uCoronaTextureHash,
                m_ucLightFlags, m_ucAdvancedFlags);
        archive.Pad(2);
    }

    static constexpr uint16_t kMessageID = 84;
    static constexpr uint8_t kDataSize = 120;
    // The physical object's eleven and the light's fourteen.
    static constexpr uint8_t kFieldCount = 25;


    // The light-flags byte: the light's four flag bits (31 to 28) moved down by 24.
    static constexpr uint8_t kLightHasCorona = 0x80;
    static constexpr uint8_t kLightPhotonConfinedToBox = 0x40;
    static constexpr uint8_t kLightCoronaIgnoresDistance = 0x20;
    static constexpr uint8_t kLightNotOnLevelGeometry = 0x10;
    // The advanced byte.
    static constexpr uint8_t kAdvancedActive = 0x80;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;
    float m_fRange = 8.0f;
    float m_afColour[3] = {128.0f, 128.0f, 128.0f};
    float m_fBrightness = 1.0f;
    Tavik_Bounding_Box m_xPhotonBox;
    float m_fCoronaSize = 0.5f;
    uint32_t m_uCoronaTextureHash = 0;
    uint8_t m_ucLightFlags = 0;
    uint8_t m_ucAdvancedFlags = 0;

    // Bytes 0 to 63 from the light's physical object, 64 to 116 from the light; the advanced byte is
    // left as it is. Defined with the light, whose layer this record's cannot call.
    void FillDestructibleLight(const Tavik_ServerEntity_DestructibleLight* light);

    // Adds the physical object's eleven fields and the light's fourteen to a descriptor that a record of
    // at least 120 bytes made. False when it has no room.
    static bool RegisterFields(Tavik_NetMsg* descriptor);
    // Builds and registers the plain 120-byte record's descriptor for (id, classification), for the
    // game's lamps that send it. False when it could not be made (nothing is then left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
};
