// The bounded view of a message's data. Every message with a fixed layout has one small payload type
// (Tavik_Msg_* in the engine, KX_Msg_* in the game) with Read and Write over this view, so that the
// sender, the receiver and the tests share the layout and a short message simply fails its Read.
#pragma once

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/net/Tavik_Message.h"

class Tavik_MessageData {
public:
    static Tavik_DataReader GetReader(const Tavik_Message& message) {
        return Tavik_DataReader(message.m_pData, message.m_uSize);
    }
    static Tavik_DataWriter GetWriter(Tavik_Message& message) {
        return Tavik_DataWriter(message.m_pData, message.m_uSize);
    }

    // False, with the payload back at its defaults, when the message carries none or too little of it.
    template <class Payload>
    static bool Read(const Tavik_Message& message, Payload& payload) {
        Tavik_DataReader reader = GetReader(message);
        return payload.Read(reader);
    }

    // As Read, and false too (the payload back at its defaults) when a float of it is not finite: for
    // a payload that places, turns or sizes something, where one such value would spread to everything
    // worked out from it.
    template <class Payload>
    static bool ReadFinite(const Tavik_Message& message, Payload& payload) {
        if (!Read(message, payload)) {
            return false;
        }
        if (!Tavik_FieldList::AreFinite(payload)) {
            payload = Payload{};
            return false;
        }
        return true;
    }

    // False when the message was made too small for the payload.
    template <class Payload>
    static bool Write(const Payload& payload, Tavik_Message& message) {
        Tavik_DataWriter writer = GetWriter(message);
        return payload.Write(writer);
    }
};
