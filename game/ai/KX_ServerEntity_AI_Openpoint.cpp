/*
 * Stores a firing position with a facing and an arc, reads and writes it as a fixed-size record,
 * and answers whether another position falls inside the arc. The test uses a cosine kept beside
 * the arc, so it needs no trigonometry per query. Both loading paths share one parser, and a
 * static list filled by the constructor serves guid lookups.
 */
#include "game/ai/KX_ServerEntity_AI_Openpoint.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Connection.h"

Tavik_Hashed_List<KX_ServerEntity_AI_Openpoint> KX_ServerEntity_AI_Openpoint::s_xList(4);

KX_ServerEntity_AI_Openpoint::KX_ServerEntity_AI_Openpoint(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    // Server-only: nothing of it ever goes to the clients.
    SetNeverUpdateClient();
    s_xList.AddToList(this);
}

KX_ServerEntity_AI_Openpoint::~KX_ServerEntity_AI_Openpoint() { s_xList.Remove(this); }

KX_ServerEntity_AI_Openpoint* KX_ServerEntity_AI_Openpoint::CreateFromChunkBuffer(uint32_t uGuid,
                                                                                  Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_AI_Openpoint* const openpoint = new (std::nothrow) KX_ServerEntity_AI_Openpoint(uGuid);
    if (openpoint != nullptr) {
        // A failed read marks the stream, yet the object is still logged and returned with the
        // values it was constructed with.
        if (!openpoint->InitialiseFromChunkBuffer(xData)) {
            xData.SetError();
        }
        KX_Connection::Log(2, u"AI: openpoint %u", uGuid);
    }
    return openpoint;
}

template <class Source>
bool KX_ServerEntity_AI_Openpoint::ReadRecord(Source& source) {
    uint32_t version = 0;
    if (!source.ReadU32(version)) {
        return false;
    }
    if (version != kVersion) {
        return true;
    }
    Tavik_Vector_3 position;
    Tavik_Vector_3 facing;
    float arc = 0.0f;
    float arcCosine = 0.0f;
    if (!(source.ReadFloat(position.x) && source.ReadFloat(position.y) && source.ReadFloat(position.z) &&
          source.ReadFloat(facing.x) && source.ReadFloat(facing.y) && source.ReadFloat(facing.z) &&
          source.ReadFloat(arc) && source.ReadFloat(arcCosine))) {
        return false;
    }
    // Members change only after all eight floats have arrived, so a truncated record leaves the
    // previous values whole.
    m_xPosition = position;
    m_xFacing = facing;
    m_fArc = arc;
    m_fArcCosine = arcCosine;
    return true;
}

bool KX_ServerEntity_AI_Openpoint::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadRecord(reader); }

bool KX_ServerEntity_AI_Openpoint::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return ReadRecord(xData); }

bool KX_ServerEntity_AI_Openpoint::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // The arc is the full angle, so half of it is the limit to either side of the facing:
    // 1.5707964 gives cos(0.7853982), about 0.7071, which is also the default.
    m_fArcCosine = std::cos(0.5f * m_fArc);
    return writer.WriteU32(kVersion) && writer.WriteFloat(m_xPosition.x) && writer.WriteFloat(m_xPosition.y) &&
           writer.WriteFloat(m_xPosition.z) && writer.WriteFloat(m_xFacing.x) && writer.WriteFloat(m_xFacing.y) &&
           writer.WriteFloat(m_xFacing.z) && writer.WriteFloat(m_fArc) && writer.WriteFloat(m_fArcCosine);
}

bool KX_ServerEntity_AI_Openpoint::IsOpenFrom(const Tavik_Vector_3& position) const {
    Tavik_Vector_3 towards = position - m_xPosition;
    // Height is dropped before the length is taken, so the vector is normalised in the horizontal
    // plane.
    towards.y = 0.0f;
    const float length = towards.Length();
    // Avoids dividing by zero; the vector then stays zero and so does its dot product.
    if (length > 0.0f) {
        towards /= length;
    }
    // For a unit facing the dot product is the cosine of the angle off it. With facing (0, 0, 1)
    // and the default arc, an offset of (3, 0, 4) gives 0.8 and is open, while (4, 0, 3) gives 0.6
    // and is not.
    return towards.Dot(m_xFacing) >= m_fArcCosine;
}
