// The bounded view of a message's data, and the one place a message's data is read. Every message with a
// fixed layout has one small payload type (Tavik_Msg_* in the engine, KX_Msg_* in the game) whose field
// list the sender, the receiver and the tests share, so that a short message simply fails its Read.
//
// A message comes from another half, and on a second console from another machine: a float of it that is
// not a number or infinite is refused here, with the whole payload, whichever handler reads it. No message
// carries such a value on purpose (the markers for "none" are finite numbers), so every handler, including
// one written tomorrow, gets only finite floats or nothing. A quaternion of a payload is a rotation: it is
// taken at unit length, and one of no length is refused the same way.
#pragma once

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/net/Tavik_Message.h"

// The name of a kind of payload, for the report of a refused message. It is defined only for the kinds
// the engine's and the game's lists name (engine/net/Tavik_MessageKinds.h, game/core/KX_MessageKinds.h):
// a payload that some code reads from a message but that no list names fails to link, so the lists, and
// the test that sends every listed kind a float that is not finite, always hold every kind read.
template <class Payload>
const char* Tavik_MessageKindName();

// What reading a message's payload came to. It counts as true only when the payload was read. A refused
// message leaves its receiver as it was, unless the message's kind acts without its payload too (a death
// still takes the health away, a respawn still brings the actor back): such a handler takes that path
// for a refused payload, so that the two halves go on agreeing on what happened, and acts on none of
// its values. The message remembers its refusal (m_bRefused), so it is reported once however many
// handlers read it.
class [[nodiscard]] Tavik_MessageRead {
public:
    enum Outcome : uint8_t { READ, NOT_READ, REFUSED };

    constexpr Tavik_MessageRead(Outcome outcome) : m_eOutcome(outcome) {}

    constexpr operator bool() const { return m_eOutcome == READ; }
    // The data was there but a float of it was not finite (or a rotation of it had no length): nothing of
    // the message is to be acted on.
    constexpr bool IsRefused() const { return m_eOutcome == REFUSED; }
    constexpr Outcome GetOutcome() const { return m_eOutcome; }

private:
    Outcome m_eOutcome;
};

// One refused message or update entry, as the reading layer reports it.
struct Tavik_MessageRefusal {
    uint16_t m_usID = 0;
    uint16_t m_usClassification = 0;
    uint32_t m_uSource = Tavik_Message::kGuidNone;
    const char* m_pszKind = "";  // the payload kind, or what else was refused
};

class Tavik_MessageData {
public:
    // Told once of each refused message (the game logs it); none when no one listens.
    using RefusalReport = void (*)(const Tavik_MessageRefusal& refusal);
    static inline RefusalReport s_pfnReportRefusal = nullptr;

    static Tavik_DataWriter GetWriter(Tavik_Message& message) {
        return Tavik_DataWriter(message.m_pData, message.m_uSize);
    }

    // The payload read whole. Not read, with the payload back at its defaults (or as it was, for a payload
    // read over live state), when the message carries none or too little of it; refused the same way,
    // and reported, when a float of it is not finite.
    template <class Payload>
    static Tavik_MessageRead Read(const Tavik_Message& message, Payload& payload) {
        static_assert(Tavik_HasFieldList<Payload>, "a message payload states its fields in one list");
        Tavik_DataReader reader(message.m_pData, message.m_uSize, Tavik_FloatRule::FINITE_ONLY);
        const bool read = payload.Read(reader);
        if (reader.HasRefusedFloat()) {
            if (!message.m_bRefused) {
                message.m_bRefused = true;
                Report({message.m_usID, message.m_usClassification, message.m_uSource,
                        Tavik_MessageKindName<Payload>()});
            }
            return Tavik_MessageRead::REFUSED;
        }
        return read ? Tavik_MessageRead::READ : Tavik_MessageRead::NOT_READ;
    }

    // Whether the message's data, read as the payload, is refused: for a handler that acts on a message
    // before it reads it and must leave its receiver as it was when it is refused.
    template <class Payload>
    static bool IsRefused(const Tavik_Message& message) {
        Payload payload;
        return Read(message, payload).IsRefused();
    }

    // Whether the message (null: none) reads whole as the payload: what a create asks before it makes
    // anything, so that a message too short for its payload, or refused (and reported), makes nothing.
    template <class Payload>
    static bool ReadsWhole(const Tavik_Message* message) {
        Payload payload;
        return message != nullptr && Read(*message, payload);
    }

    // False when the message was made too small for the payload.
    template <class Payload>
    static bool Write(const Payload& payload, Tavik_Message& message) {
        Tavik_DataWriter writer = GetWriter(message);
        return payload.Write(writer);
    }

    static void Report(const Tavik_MessageRefusal& refusal) {
        if (s_pfnReportRefusal != nullptr) {
            s_pfnReportRefusal(refusal);
        }
    }
};
