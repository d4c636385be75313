// The 72-byte client update (message 84) of a static object: the engine's 64-byte physical-object
// record followed by the two auto-target markers of the model. Corpses, shields and jigsaw objects send
// the same record; the server fills it from the object, the client reads it back.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"

class KX_ServerEntity_StaticObject;
class Tavik_NetMsg;

struct KX_Msg_StaticObject_ClientUpdate : Tavik_FieldRecord<KX_Msg_StaticObject_ClientUpdate, Tavik_ShortRead::KEEP> {
    template <class Archive> void Fields(Archive& archive) { archive(m_xPhysical, m_auMarkers); }

    static constexpr uint16_t kMessageID = 84;
    static constexpr uint8_t kDataSize = 72;
    static constexpr uint8_t kFieldCount = 13;

    Tavik_Message_PhysicalObject_ClientUpdate m_xPhysical;
    uint32_t m_auMarkers[2] = {0, 0};

    // The object's pose, health, model, animation, flags, texture animation and markers.
    void FillRTStatic(const KX_ServerEntity_StaticObject& object);

    // Builds and registers the descriptor for (id, classification): the engine's eleven fields and the
    // two markers. False when it could not be made (nothing is then left registered).
    static bool RegisterFields(uint16_t id, uint16_t classification);
    // Adds the two marker fields to a descriptor that already holds the engine's eleven.
    static bool RegisterMarkerFields(Tavik_NetMsg* descriptor);
};
