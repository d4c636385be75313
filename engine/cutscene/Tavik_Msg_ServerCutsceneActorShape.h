// Message 106: the state of a shape actor of a cutscene that runs on the server, sent by the actor's
// server entity at its start and every frame. The first one for a GUID makes the actor's client twin.
// The sender, the client factory and the tests share this one layout of the message's 40 data bytes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_DataReader;
class Tavik_DataWriter;

struct Tavik_Msg_ServerCutsceneActorShape {
    static constexpr uint16_t kMessageID = 106;
    static constexpr uint32_t kDataSize = 40;

    uint32_t m_uCutsceneHash = 0;
    uint32_t m_uShapeHash = 0;
    Tavik_Vector_3 m_xPosition;
    Tavik_Quat m_xOrientation;
    float m_fCutsceneTime = 0.0f;

    // The whole layout from the reader; false when it is short (the fields are then their defaults).
    bool Read(Tavik_DataReader& reader);
    bool Write(Tavik_DataWriter& writer) const;
};
