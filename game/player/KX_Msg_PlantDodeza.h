// Message 0x8041, a local player to his server half: plant the rifle as a turret at a spot, facing a
// yaw. Sender, receiver and tests share this layout.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct KX_Msg_PlantDodeza {
    static constexpr uint16_t kMessageID = 0x8041;
    static constexpr uint32_t kDataSize = 16;

    Tavik_Vector_3 m_xSpot;
    float m_fYaw = 0.0f;

    // False, with the fields back at their defaults, when the data is short.
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
