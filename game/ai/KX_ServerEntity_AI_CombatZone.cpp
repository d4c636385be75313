/*
 * Keeps a combat zone's sphere and moves it in and out of versioned binary records. Construction
 * enters the zone in a static list that guid lookups use, and destruction takes it out. Both
 * loading paths end in the same record parser; the level stream is first copied into the creation
 * data and parsed from that copy.
 */
#include "game/ai/KX_ServerEntity_AI_CombatZone.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Connection.h"

Tavik_Hashed_List<KX_ServerEntity_AI_CombatZone> KX_ServerEntity_AI_CombatZone::s_xList(4);

KX_ServerEntity_AI_CombatZone::KX_ServerEntity_AI_CombatZone(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    // Server-only: nothing of it ever goes to the clients.
    SetNeverUpdateClient();
    s_xList.AddToList(this);
}

KX_ServerEntity_AI_CombatZone::~KX_ServerEntity_AI_CombatZone() { s_xList.Remove(this); }

template <class Source>
bool KX_ServerEntity_AI_CombatZone::ReadRecord(Source& source) {
    uint32_t version = 0;
    if (!source.ReadU32(version)) {
        return false;
    }
    // An unknown version counts as success, so the centre and radius stay as they were before the
    // call.
    if (version != kVersion) {
        return true;
    }
    Tavik_Vector_3 centre;
    float radius = 0.0f;
    if (!(source.ReadFloat(centre.x) && source.ReadFloat(centre.y) && source.ReadFloat(centre.z) &&
          source.ReadFloat(radius))) {
        return false;
    }
    // Assigned only once all four floats have been read, so a short record cannot leave a new
    // centre with an old radius.
    m_xCentre = centre;
    m_fRadius = radius;
    return true;
}

bool KX_ServerEntity_AI_CombatZone::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadRecord(reader); }

bool KX_ServerEntity_AI_CombatZone::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) {
    // The record is kept whole as well, as every level entity's creation data is.
    if (!m_xCreationData.Keep(xData)) {
        return false;
    }
    Tavik_DataReader reader(m_xCreationData.GetData(), m_xCreationData.GetSize());
    const bool read = ReadRecord(reader);
    KX_Connection::Log(2, u"AI: combat zone %u, radius %.1f", GetGuid(), static_cast<double>(m_fRadius));
    return read;
}

bool KX_ServerEntity_AI_CombatZone::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The order must match ReadRecord. One version word and four floats make the 20 bytes that
    // GetChunkBufferSize reports.
    return writer.WriteU32(kVersion) && writer.WriteFloat(m_xCentre.x) && writer.WriteFloat(m_xCentre.y) &&
           writer.WriteFloat(m_xCentre.z) && writer.WriteFloat(m_fRadius);
}
